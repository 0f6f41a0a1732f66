#pragma once
// The file dialogs of the windows, through a replaceable handler so tests give the answer.

#include <QString>
#include <functional>

class QWidget;

class FileDialogs {
public:
    // The chosen file's full path, or empty when the user cancelled. `filter` is in Qt's form
    // ("All Image Files (*.bmp *.jpg);;PNG Files (*.png)"); `selectedFilter` the entry offered first.
    using OpenHandler = std::function<QString(
        QWidget *parent, const QString &caption, const QString &filter, const QString &selectedFilter)>;

    static QString getOpenFileName(
        QWidget *parent, const QString &caption, const QString &filter, const QString &selectedFilter = {});
    // Replaces the dialog (tests); an empty handler restores it. Returns the handler it replaced.
    static OpenHandler setOpenHandler(OpenHandler handler);

    // The file to write, or empty when the user cancelled; `suggested` is the name offered.
    using SaveHandler = std::function<QString(
        QWidget *parent, const QString &caption, const QString &suggested, const QString &filter)>;
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter);
    static SaveHandler setSaveHandler(SaveHandler handler);
};
