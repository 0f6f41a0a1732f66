#pragma once
// The file dialogs of the windows, through a replaceable handler so tests give the answer.
// They open in the user's documents folder, never read the files they list (a type is told
// by its name), are read-only (nothing in them deletes, renames or makes a file or folder), and
// refuse the database's own files and the files set aside beside it.

#include <QString>
#include <functional>

class QFileDialog;
class QObject;
class QWidget;

class FileDialogs {
public:
    // Makes every file dialog of the process, also those Qt opens itself (the print
    // dialog's), and every file system model Qt builds (the print dialog's Output file
    // completer), tell types by name only before they list anything (once; needs the application).
    static void install();
    // Makes the dialog tell types by name only and read-only; it is never the platform's native one.
    static void prepare(QFileDialog *dialog);
    // Makes every file system model within `owner` (a dialog Qt built) tell types by name.
    static void tellTypesByName(QObject *owner);

    // True, with the message shown under `caption`, when `path` is a file of the database
    // (by any name, also one not made yet): the caller then leaves it alone.
    static bool refuseDatabaseFile(const QString &path, const QString &caption);

    // The chosen file's full path, or empty when the user cancelled or chose a file of the
    // database (refused with a message). `filter` is in Qt's form
    // ("All Image Files (*.bmp *.jpg);;PNG Files (*.png)"); `selectedFilter` the entry offered first.
    using OpenHandler = std::function<QString(
        QWidget *parent, const QString &caption, const QString &filter, const QString &selectedFilter)>;

    static QString getOpenFileName(
        QWidget *parent, const QString &caption, const QString &filter, const QString &selectedFilter = {});
    // Replaces the dialog (tests); an empty handler restores it. Returns the handler it replaced.
    static OpenHandler setOpenHandler(OpenHandler handler);

    // The file to write, or empty when the user cancelled or chose a file of the database;
    // `suggested` is the name offered, in the user's documents folder.
    using SaveHandler = std::function<QString(
        QWidget *parent, const QString &caption, const QString &suggested, const QString &filter)>;
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter);
    static SaveHandler setSaveHandler(SaveHandler handler);
};
