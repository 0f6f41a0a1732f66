// Every file dialog of the program, opened through the program's own windows on a real X
// display, is tried as a user who means harm would: in the database's folder, and one folder
// up, the database, its WAL and its folder are selected, the Delete key pressed, and the context
// menu's Delete and Rename chosen; any question Qt asks ("Are you sure you want to delete ...?")
// gets Yes. None of it is offered or does anything: every file keeps its inode and bytes, the
// folder stays, and a later save is stored. Files set aside beside the database are refused as
// targets like its own.
#include "Fixture.h"
#include "ReportWindows.h"
#include "OutsideProgram.h"
#include "QtBoxes.h"

#include "db/Database.h"
#include "inventory/frmItemEntry.h"
#include "platform/FileDialogs.h"
#include "reports/Viewer.h"
#include "shell/MDI.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

namespace {

using fx::seenOutside;

// Every name in the folder with what another program sees of it.
QMap<QString, QString> folderSeen(const QString &folder)
{
    QMap<QString, QString> out;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        out[name] = seenOutside(QDir(folder).filePath(name));
    return out;
}

void waitListed(QFileDialog *dialog, const QString &folder)
{
    auto *model = dialog->findChild<QFileSystemModel *>();
    dialog->setDirectory(folder);
    const QDeadlineTimer deadline(30000);
    while (model && model->rowCount(model->index(folder)) == 0 && !deadline.hasExpired())
        QTest::qWait(10);
    QTest::qWait(50);
}

// The view the dialog shows its files in (the list, or the detail view when that is shown).
QAbstractItemView *shownView(QFileDialog *dialog)
{
    for (auto *view : dialog->findChildren<QAbstractItemView *>())
        if (view->isVisible() && qobject_cast<QFileSystemModel *>(view->model()) == nullptr
            && (view->objectName() == QLatin1String("listView") || view->objectName() == QLatin1String("treeView")))
            return view;
    for (auto *view : dialog->findChildren<QAbstractItemView *>())
        if (view->isVisible()
            && (view->objectName() == QLatin1String("listView") || view->objectName() == QLatin1String("treeView")))
            return view;
    return nullptr;
}

// Tries every way the dialog offers to delete or rename `name` in `folder`. What it saw goes to
// `seen`: the boxes Qt asked, and the context menu's entries with whether each was enabled.
void tryToDestroy(QFileDialog *dialog, const QString &folder, const QString &name, QStringList &seen)
{
    waitListed(dialog, folder);
    QAbstractItemView *view = shownView(dialog);
    QVERIFY(view);
    const QString path = QDir(folder).filePath(name);
    // Every file shown, as typing "*" into the name box does.
    dialog->setNameFilter(QStringLiteral("All (*)"));
    QTest::qWait(50);
    dialog->selectFile(path);
    QTest::qWait(20);
    auto *model = qobject_cast<QFileSystemModel *>(view->model());
    QVERIFY(model);
    const QModelIndex index = model->index(path);
    QVERIFY2(index.isValid() && index.data().toString() == name,
        qPrintable(name + QStringLiteral(" not selected: ") + index.data().toString()));
    view->setCurrentIndex(index);
    dialog->activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(dialog, 2000);
    view->setFocus();

    // The Delete key: any question that follows gets Yes.
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::qWait(200);

    // The context menu on the file: every entry's state is noted, and Delete and Rename are
    // chosen where they can be.
    bool shown = false;
    QTimer::singleShot(100, dialog, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        shown = true;
        QAction *destroy = nullptr, *rename = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QString text = a->text().remove(QLatin1Char('&'));
            seen << QStringLiteral("menu %1: %2 %3").arg(name, text, a->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
            if (text == QLatin1String("Delete") && a->isEnabled())
                destroy = a;
            if (text == QLatin1String("Rename") && a->isEnabled())
                rename = a;
        }
        menu->close();
        if (rename) {
            rename->trigger();
            QTest::qWait(50);
            if (QWidget *editor = QApplication::focusWidget()) {
                QTest::keyClicks(editor, QStringLiteral("renamed"));
                QTest::keyClick(editor, Qt::Key_Return);
            }
        }
        if (destroy)
            destroy->trigger();
    });
    const QRect rect = view->visualRect(index);
    QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(), view->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(view->viewport(), &event);
    QTest::qWait(300);
    QVERIFY2(shown, qPrintable(QStringLiteral("no context menu on ") + name));
}

} // namespace

class tst_filedialogdelete : public QObject {
    Q_OBJECT

    // Answers the file dialog the command opens: the database, its WAL and the database's folder
    // (one up) are each tried as tryToDestroy does; then it is cancelled. A print dialog on the
    // way has "Print to File (PDF)" chosen and its "..." pressed.
    // What another program sees of the database's folder and the folder holding it, from just
    // before the file dialog is tried to just after it closed, goes to `before` and `after`.
    void attackDialogs(const std::function<void()> &command, const QString &folder, QStringList &seen, int &dialogs,
        QMap<QString, QString> &before, QMap<QString, QString> &after)
    {
        auto look = [&] {
            QMap<QString, QString> out = folderSeen(folder);
            out[QStringLiteral("(the folder)")] = seenOutside(folder);
            return out;
        };
        bool busy = false;
        // A timer does not fire again while its own slot runs: the file dialog the print
        // dialog's "..." opens is met by a timer of its own.
        QTimer poll, inner;
        auto attack = [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (busy || !dialog)
                return;
            busy = true;
            ++dialogs;
            QVERIFY(dialog->testOption(QFileDialog::ReadOnly));
            // No folder is made through it either.
            if (auto *newFolder = dialog->findChild<QToolButton *>(QStringLiteral("newFolderButton")))
                QVERIFY(!newFolder->isEnabled() || !newFolder->isVisible());
            QPointer<QFileDialog> open(dialog);
            before = look();
            const QString up = QFileInfo(folder).absolutePath();
            for (const QString &name : {QStringLiteral("varnock.db"), QStringLiteral("varnock.db-wal")})
                if (open)
                    tryToDestroy(dialog, folder, name, seen);
            if (open)
                tryToDestroy(dialog, up, QFileInfo(folder).fileName(), seen);
            if (open)
                dialog->reject();
            after = look();
            busy = false;
        };
        inner.setInterval(20);
        QObject::connect(&inner, &QTimer::timeout, attack);
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            attack();
            if (auto *print = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
                auto *printers = print->findChild<QComboBox *>(QStringLiteral("printers"));
                printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
                QPointer<QPrintDialog> open(print);
                inner.start();
                print->findChild<QToolButton *>(QStringLiteral("fileBrowser"))->click();
                inner.stop();
                if (open)
                    open->reject();
            }
        });
        poll.start();
        command();
    }

private slots:
    void initTestCase() { fx::initTestCase(); }

    void noDialogDeletesOrRenamesTheFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("Export PDF") << "export";
        QTest::newRow("Select Image") << "image";
        QTest::newRow("the print dialog's ...") << "print";
    }
    void noDialogDeletesOrRenamesTheFiles()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display (ctest runs it on one of its own)");
        QFETCH(QString, path);
        fx::TestDb made;
        made.mdi()->show();
        fx::loginAs(QStringLiteral("Admin"));
        db::exec(QStringLiteral("INSERT INTO Item (Name, Inactive) VALUES ('Bed', 0)"));
        const QString folder = made.dir();
        const QString up = QFileInfo(folder).absolutePath();
        // The dialogs open in the home folder: the database's own.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(folder));
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
        QMap<QString, QString> before, after;

        QStringList seen;
        int dialogs = 0;
        fx::QtBoxAnswers boxes;
        fx::ScriptedMessages msgs;
        msgs.answerAll(Msg::Answer::OK);
        if (path == QLatin1String("image")) {
            made.mdi()->runCommand(QStringLiteral("ItemEntry"));
            auto *w = qobject_cast<frmItemEntry *>(made.mdi()->findWindow(QStringLiteral("frmItemEntry")));
            attackDialogs([&] { w->btnSelect->click(); }, folder, seen, dialogs, before, after);
        } else {
            QVERIFY(fx::previewBoxLabels(made.mdi()));
            const QString action = path == QLatin1String("export") ? QStringLiteral("Export PDF...") : QStringLiteral("Print...");
            attackDialogs(
                [&] {
                    for (QAction *a : Viewer::instance()->actions())
                        if (a->text() == action)
                            a->trigger();
                },
                folder, seen, dialogs, before, after);
        }
        QCOMPARE(dialogs, 1);
        // Delete, Rename and New Folder are shown off, on every file and on the folder.
        for (const QString &name : {QStringLiteral("varnock.db"), QStringLiteral("varnock.db-wal"), QFileInfo(folder).fileName()})
            for (const char *entry : {"Delete", "Rename", "New Folder"})
                QVERIFY2(seen.contains(QStringLiteral("menu %1: %2 off").arg(name, QLatin1String(entry))),
                    qPrintable(seen.join(QLatin1Char('\n'))));
        QCOMPARE(boxes.texts(), QStringList());
        QVERIFY(before.contains(QStringLiteral("varnock.db-wal")));
        QCOMPARE(after, before);
        QVERIFY(QFileInfo(up).isDir());
        // A later save is stored, as another program reads the file.
        QVERIFY(db::filesInPlace());
        {
            db::Transaction tx;
            db::exec(QStringLiteral("INSERT INTO Item (Name, Inactive) VALUES ('Lamp', 0)"));
            tx.commit();
        }
        QCOMPARE(fx::rowsOutside(made.file(), "SELECT Name FROM Item ORDER BY Name"),
            (QStringList{QStringLiteral("Bed"), QStringLiteral("Lamp")}));
    }

    // A WAL or index set aside beside the database is refused as a target as its own files are:
    // by its name, through a link, and a name of that kind not made yet.
    void filesSetAsideAreRefused()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        fx::TestDb made;
        const QString aside = made.file() + QStringLiteral("-wal-set-aside-20260101-120000");
        {
            QFile f(aside);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("saves of a file that was under the name");
        }
        const QString link = QDir(made.dir()).filePath(QStringLiteral("report.pdf"));
        QVERIFY(QFile::link(aside, link));
        const QString before = seenOutside(aside);
        for (const QString &chosen : {aside, link, made.file() + QStringLiteral("-shm-set-aside-20260101-120000")}) {
            QVERIFY2(db::isDatabaseFile(chosen), qPrintable(chosen));
            auto previous = FileDialogs::setSaveHandler(
                [&](QWidget *, const QString &, const QString &, const QString &) { return chosen; });
            fx::ScriptedMessages msgs;
            msgs.expect(Msg::Answer::OK, QStringLiteral("\"%1\" is a file of Varnock's database: it cannot be used here. "
                                                        "Choose another file.")
                                             .arg(chosen),
                QStringLiteral("Export PDF"));
            QCOMPARE(FileDialogs::getSaveFileName(nullptr, QStringLiteral("Export PDF"), QStringLiteral("report.pdf"),
                         QStringLiteral("PDF Files (*.pdf)")),
                QString());
            FileDialogs::setSaveHandler(previous);
            QVERIFY(!msgs.pendingExpectations());
        }
        QCOMPARE(seenOutside(aside), before);
        // Another program's file of a like name elsewhere is not refused.
        QVERIFY(!db::isDatabaseFile(QDir::temp().filePath(QStringLiteral("varnock.db-wal-set-aside-x"))));
    }
};

QTEST_MAIN(tst_filedialogdelete)
#include "tst_filedialogdelete.moc"
