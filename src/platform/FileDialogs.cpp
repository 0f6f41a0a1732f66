#include "platform/FileDialogs.h"

#include <QFileDialog>

namespace {
FileDialogs::OpenHandler &openHandler()
{
    static FileDialogs::OpenHandler handler;
    return handler;
}
FileDialogs::SaveHandler &saveHandler()
{
    static FileDialogs::SaveHandler handler;
    return handler;
}
} // namespace

QString FileDialogs::getSaveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter)
{
    if (saveHandler())
        return saveHandler()(parent, caption, suggested, filter);
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

FileDialogs::SaveHandler FileDialogs::setSaveHandler(SaveHandler handler)
{
    return std::exchange(saveHandler(), std::move(handler));
}

QString FileDialogs::getOpenFileName(QWidget *parent, const QString &caption, const QString &filter, const QString &selectedFilter)
{
    if (openHandler())
        return openHandler()(parent, caption, filter, selectedFilter);
    QString chosenFilter = selectedFilter;
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter, selectedFilter.isEmpty() ? nullptr : &chosenFilter);
}

FileDialogs::OpenHandler FileDialogs::setOpenHandler(OpenHandler handler)
{
    return std::exchange(openHandler(), std::move(handler));
}
