#include "platform/FileDialogs.h"
#include "db/Database.h"
#include "platform/MessageBox.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStandardPaths>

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

// Icons and types told from the name alone. Qt's own provider reads a file's first bytes to
// tell its type, and that open and close of the database file, anywhere in the process,
// drops every lock SQLite holds on it.
class NameOnlyIcons : public QAbstractFileIconProvider {
public:
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QStringLiteral("Folder");
        return info.suffix().isEmpty() ? QStringLiteral("File") : QStringLiteral("%1 File").arg(info.suffix());
    }
};

NameOnlyIcons *nameOnlyIcons()
{
    static NameOnlyIcons provider;
    return &provider;
}

void giveNameOnlyIcons(QFileSystemModel *model)
{
    if (model->iconProvider() != nameOnlyIcons())
        model->setIconProvider(nameOnlyIcons());
}

// Every file dialog of the process, also those Qt opens itself (the print dialog's), is
// Qt's own and tells types by name only. A native one would read files in this process too.
// The same for every file system model Qt builds, such as the print dialog's completer: a
// model lists in a thread of its own, which only looks files up, and takes what it found as
// events, reading each file's type as it takes them; so it gets the provider by its first
// event at the latest. (Asked for one path, a model reads that file at once, so a file
// dialog's model gets it as soon as it is made.)
class DialogWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // A file dialog makes its model first: by its next child, before it names a
            // folder, the model is whole.
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                for (QFileSystemModel *model : dialog->findChildren<QFileSystemModel *>(Qt::FindDirectChildrenOnly)) {
                    giveNameOnlyIcons(model);
                    // Lists only, from the start: no file or folder is renamed or deleted through it.
                    model->setReadOnly(true);
                }
            break;
        case QEvent::Polish:
        case QEvent::Show:
            // Again as it shows: one of Qt's own dialogs may be polished while it is made, and
            // then given its caller's options, which would undo these.
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                FileDialogs::prepare(dialog);
            break;
        default:
            if (auto *model = qobject_cast<QFileSystemModel *>(watched))
                giveNameOnlyIcons(model);
            break;
        }
        return false;
    }
};

// The user's documents folder, else the home folder: never the program's or the database's.
QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

// The database's own files are refused, however the user reached them.
QString refuseDatabaseFiles(const QString &chosen, const QString &caption)
{
    return FileDialogs::refuseDatabaseFile(chosen, caption) ? QString() : chosen;
}
} // namespace

bool FileDialogs::refuseDatabaseFile(const QString &path, const QString &caption)
{
    if (path.isEmpty() || !db::isDatabaseFile(path))
        return false;
    Msg::show(QStringLiteral("\"%1\" is a file of Varnock's database: it cannot be used here. Choose another file.")
                  .arg(QDir::toNativeSeparators(path)),
        caption, Msg::Buttons::OK, Msg::Icon::Exclamation);
    return true;
}

void FileDialogs::install()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    qApp->installEventFilter(new DialogWatch(qApp));
}

void FileDialogs::tellTypesByName(QObject *owner)
{
    for (QFileSystemModel *model : owner->findChildren<QFileSystemModel *>())
        giveNameOnlyIcons(model);
}

void FileDialogs::prepare(QFileDialog *dialog)
{
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // A file dialog chooses a file and nothing more: read-only, it offers no Delete (key or
    // context menu), no Rename and no New Folder, for files and folders alike. Qt's own offers
    // them, and would delete or rename the database's files and its folder.
    dialog->setOption(QFileDialog::ReadOnly);
    if (dialog->iconProvider() != nameOnlyIcons())
        dialog->setIconProvider(nameOnlyIcons());
}

QString FileDialogs::getSaveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter)
{
    QString chosen;
    if (saveHandler()) {
        chosen = saveHandler()(parent, caption, suggested, filter);
    } else {
        QFileDialog dialog(parent, caption, startFolder(), filter);
        prepare(&dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(suggested);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    return refuseDatabaseFiles(chosen, caption);
}

FileDialogs::SaveHandler FileDialogs::setSaveHandler(SaveHandler handler)
{
    return std::exchange(saveHandler(), std::move(handler));
}

QString FileDialogs::getOpenFileName(QWidget *parent, const QString &caption, const QString &filter, const QString &selectedFilter)
{
    QString chosen;
    if (openHandler()) {
        chosen = openHandler()(parent, caption, filter, selectedFilter);
    } else {
        QFileDialog dialog(parent, caption, startFolder(), filter);
        prepare(&dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!selectedFilter.isEmpty())
            dialog.selectNameFilter(selectedFilter);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    return refuseDatabaseFiles(chosen, caption);
}

FileDialogs::OpenHandler FileDialogs::setOpenHandler(OpenHandler handler)
{
    return std::exchange(openHandler(), std::move(handler));
}
