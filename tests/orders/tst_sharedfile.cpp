// One workstation and another program (a scanner station, the sqlite3 shell) on one database
// file. The workstation is a process of its own driving the real windows and the real file
// dialogs; this process is the other program, which opens and closes the file around each of
// the workstation's steps. SQLite's locks are the process's: any close of the database's files
// elsewhere in the workstation drops them, the other program then takes itself for the last
// user and deletes the WAL, and the workstation's later saves would go into the deleted file.
#include "ChildProcess.h"
#include "ChildWorkstation.h"
#include "Fixture.h"
#include "ReportWindows.h"
#include "OutsideProgram.h"
#include "QtBoxes.h"

#include "db/Database.h"
#include "inventory/frmInventoryAdjustment.h"
#include "inventory/frmItemEntry.h"
#include "platform/FileDialogs.h"
#include "platform/FormKit.h"
#include "platform/core/AppSettings.h"
#include "platform/Grid.h"
#include "purchasing/frmVendorEntry.h"
#include "reports/Viewer.h"
#include "shell/MDI.h"
#include "shell/core/MainMod.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

using Msg::Answer;

namespace {

const char *kFileVar = "VARNOCK_SHARED_FILE";
const QByteArray kReply = QByteArrayLiteral("@workstation ");

// The device and inode of a file as /proc/locks names it ("fd:01:56789"); empty when the
// file is not there.
QByteArray lockedFileName(const QString &file)
{
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':'
           + QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' + QByteArray::number(qulonglong(st.st_ino));
}

// This process's POSIX locks on the files, as the kernel lists them ("POSIX ADVISORY READ
// 1234 fd:01:56789 128 128"), each record once; with `start`, only those from that byte.
std::optional<QSet<QByteArray>> ownLocks(const QStringList &files, const QByteArray &start = {})
{
    QList<QByteArray> names;
    for (const QString &f : files)
        if (const QByteArray name = lockedFileName(f); !name.isEmpty())
            names << name;
    const QByteArray pid = QByteArray::number(::getpid());
    // The system writes /proc/locks a page per read, and the locks other processes take or
    // drop between two reads shift its lines, so that one may come twice or not at all, also
    // in two readings running. This process's own locks do not change while it reads: what
    // any reading saw is held, and the list is read until three readings running add nothing.
    // A process holds one record for one range of one file: the same record is counted once.
    auto reading = [&]() -> std::optional<QSet<QByteArray>> {
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly))
            return std::nullopt;
        QSet<QByteArray> held;
        for (const QByteArray &line : locks.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() >= 8 && f.at(1) == "POSIX" && f.at(4) == pid && (start.isEmpty() || f.at(6) == start))
                for (const QByteArray &name : names)
                    if (f.at(5).compare(name, Qt::CaseInsensitive) == 0)
                        held.insert(f.mid(1).join(' '));
        }
        return held;
    };
    std::optional<QSet<QByteArray>> held = reading();
    for (int i = 0, quiet = 0; i < 30 && held && quiet < 3; ++i) {
        const std::optional<QSet<QByteArray>> next = reading();
        if (!next)
            return std::nullopt;
        const qsizetype before = held->size();
        held->unite(*next);
        quiet = held->size() == before ? quiet + 1 : 0;
    }
    return held;
}

// The lock SQLite holds on its WAL index for as long as its connection is open (the shared
// lock on byte 128 of the -shm file): 1 while the connection's locks stand, 0 once a close of
// the file elsewhere in the process dropped them. The locks of a read or write in progress
// come and go, so they are not counted.
int locksHeld(const QString &database)
{
    const std::optional<QSet<QByteArray>> held = ownLocks({database + QLatin1String("-shm")}, "128");
    return held ? int(held->size()) : -1;
}

// Every lock this process holds on the database's files, the turn file's included, sorted: at
// rest they stay as they are until something closes one of the files in the process.
QStringList locksAtRest(const QString &database)
{
    QStringList out;
    if (const std::optional<QSet<QByteArray>> held = ownLocks(
            {database, database + QLatin1String("-wal"), database + QLatin1String("-shm"), database + QLatin1String("-turn")}))
        for (const QByteArray &record : *held)
            out << QString::fromLatin1(record);
    out.sort();
    return out;
}

// The file dialog opened next is taken to `folder` as a user would browse there, kept open
// until it has listed the folder and shown its files with their types and icons, then saved
// under the name it offers, or cancelled.
void answerNextFileDialog(const QString &folder, bool save)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        auto *model = dialog->findChild<QFileSystemModel *>();
        bool listed = false;
        if (model)
            QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                [&listed, folder](const QString &path) { listed = listed || QDir(path) == QDir(folder); });
        // A dialog opened on the folder may have listed it already.
        const bool there = QDir(dialog->directory()) == QDir(folder);
        dialog->setDirectory(folder);
        const QDeadlineTimer deadline(30000);
        while (model && !listed && !(there && model->rowCount(model->index(folder)) > 0) && !deadline.hasExpired())
            QTest::qWait(10);
        if (model) {
            const QModelIndex parent = model->index(folder);
            for (int r = 0; r < model->rowCount(parent); ++r) {
                model->type(model->index(r, 0, parent));
                model->fileIcon(model->index(r, 0, parent));
            }
        }
        dialog->grab();
        QTest::qWait(100);
        if (!save) {
            dialog->reject();
        } else {
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        }
    });
    poll->start();
}

// While it lives, the print dialog opened first is had by `use`, after `atDialog` ran as it
// showed, and cancelled when still open; one opened again is cancelled at once.
class PrintDialogAnswers {
public:
    PrintDialogAnswers(std::function<void()> atDialog, std::function<void(QPrintDialog *)> use)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, atDialog, use] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (m_shown++ > 0) {
                dialog->reject();
                return;
            }
            QPointer<QPrintDialog> open(dialog);
            atDialog();
            auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
            printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
            use(dialog);
            if (open && open->isVisible())
                open->reject();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
    int m_shown = 0;
};

// Print to File into `file`, typed into the Output file box or chosen with its "...", and
// Print pressed.
void printToFile(QPrintDialog *dialog, const QString &file, bool browse)
{
    auto *output = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    QVERIFY(output && output->isEnabled());
    if (browse)
        dialog->findChild<QToolButton *>(QStringLiteral("fileBrowser"))->click();
    else
        output->setText(file);
    QCOMPARE(output->text(), file);
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

// The workstation: the program's database opened from config.txt's text, its windows driven
// as the other program asks, one line a step.
class Workstation : public fx::ChildWorkstation {
public:
    Workstation()
        : ChildWorkstation(QStringLiteral("Data Source=%1").arg(qEnvironmentVariable(kFileVar)), QStringLiteral("office")),
          m_file(qEnvironmentVariable(kFileVar))
    {
    }

    QJsonObject run(const QString &step, const QString &arg)
    {
        nextStep();
        const QString folder = QFileInfo(m_file).absolutePath();
        QJsonObject out;
        if (step == QLatin1String("export")) {
            // Box labels in the Report Viewer, exported to PDF in the database's folder.
            fx::previewBoxLabels(m_mdi);
            for (QAction *a : Viewer::instance()->actions())
                if (a->text() == QLatin1String("Export PDF...")) {
                    answerNextFileDialog(folder, arg == QLatin1String("save"));
                    a->trigger();
                }
            Viewer::instance()->closeForm();
        } else if (step == QLatin1String("picture")) {
            // Item Entry's Select Image, browsed to the database's folder and cancelled.
            m_mdi->runCommand(QStringLiteral("ItemEntry"));
            auto *w = qobject_cast<frmItemEntry *>(m_mdi->findWindow(QStringLiteral("frmItemEntry")));
            answerNextFileDialog(folder, false);
            w->btnSelect->click();
            w->closeForm();
        } else if (step == QLatin1String("qtdialog")) {
            // A file dialog Qt opens by itself, as the print dialog's "Print to file" does.
            answerNextFileDialog(folder, false);
            QFileDialog::getSaveFileName(m_mdi, QStringLiteral("Print To File ..."), folder);
        } else if (step == QLatin1String("stray")) {
            // Any other open and close of the files in this process.
            for (const char *suffix : {"", "-wal", "-shm"}) {
                QFile file(m_file + QLatin1String(suffix));
                file.open(QIODevice::ReadOnly);
                file.close();
            }
        } else if (step == QLatin1String("vendor")) {
            m_mdi->runCommand(QStringLiteral("VendorEntry"));
            auto *v = qobject_cast<frmVendorEntry *>(m_mdi->findWindow(QStringLiteral("frmVendorEntry")));
            v->cmbName->lineEdit()->clear();
            QTest::keyClicks(v->cmbName->lineEdit(), arg);
            v->btnSave->click();
            v->closeForm();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        out[QStringLiteral("locks")] = locksHeld(m_file);
        out[QStringLiteral("open")] = db::isOpen() && !db::inTransaction();
        QJsonArray seen;
        for (const Msg::Request &r : m_msgs.seen())
            seen << QStringLiteral("%1: %2").arg(r.title, r.text);
        out[QStringLiteral("messages")] = seen;
        return out;
    }

private:
    QString m_file;
};

// This process's handle on the workstation.
class WorkstationProcess : public fx::ChildProcess {
public:
    explicit WorkstationProcess(const QString &file)
        : ChildProcess(
            QStringLiteral("the workstation"), QStringLiteral("workstation"), kReply, {{QLatin1String(kFileVar), file}}, true)
    {
    }
};

// The other program: opens the file, reads the vendors' names, and closes it again.
QStringList vendorsSeenOutside(const QString &file)
{
    return fx::rowsOutside(file, "SELECT Name FROM Vendor ORDER BY ID");
}

QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &e : v.toArray())
        out << e.toString();
    return out;
}

} // namespace

class tst_sharedfile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fx::initTestCase(); }

    void savesAfterAFileDialogReachTheFile_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("arg");
        // A step the program itself takes keeps SQLite's locks; a stray close is noticed.
        QTest::addColumn<bool>("byTheProgram");
        QTest::newRow("Export PDF, saved beside the database") << "export"
                                                               << "save" << true;
        QTest::newRow("Export PDF, cancelled") << "export" << QString() << true;
        QTest::newRow("Select Image, cancelled") << "picture" << QString() << true;
        QTest::newRow("a dialog Qt opens itself") << "qtdialog" << QString() << true;
        QTest::newRow("the file opened and closed by other code") << "stray" << QString() << false;
    }

    // The workstation holds the file; it takes the step; the other program opens and closes
    // the file; the workstation saves a vendor. The other program sees the vendor, also once
    // the workstation has been killed.
    void savesAfterAFileDialogReachTheFile()
    {
        if (fx::onServer())
            QSKIP("the embedded file only: a server's files are the server's");
        QFETCH(QString, step);
        QFETCH(QString, arg);
        QFETCH(bool, byTheProgram);
        fx::TestDb made(false);
        db::exec(QStringLiteral("INSERT INTO Item (Name, Inactive) VALUES ('Bed', 0)"));
        db::close();
        const QString file = made.file();

        WorkstationProcess w(file);
        const int before = w.ask(QStringLiteral("locks"))[QStringLiteral("locks")].toInt();
        QVERIFY2(before == 1, qPrintable(w.output()));
        QJsonObject reply = w.ask(step, arg);
        QVERIFY2(strings(reply[QStringLiteral("messages")]).isEmpty(),
            qPrintable(strings(reply[QStringLiteral("messages")]).join('\n')));
        if (byTheProgram)
            QVERIFY2(reply[QStringLiteral("locks")].toInt() == before,
                qPrintable(QStringLiteral("the workstation held %1 locks on the database before and %2 after")
                               .arg(before)
                               .arg(reply[QStringLiteral("locks")].toInt())));
        if (arg == QLatin1String("save"))
            QCOMPARE(
                QDir(made.dir()).entryList({QStringLiteral("*.pdf")}), QStringList{QStringLiteral("Shipment Box Labels.pdf")});

        QCOMPARE(vendorsSeenOutside(file), QStringList());
        reply = w.ask(QStringLiteral("vendor"), QStringLiteral("Zed Furniture"));
        QStringList expected{QStringLiteral("Zed Furniture")};
        if (!byTheProgram) {
            // Cut off: the save stores nothing and says why (the locks went with the close, and
            // the other program then took itself for the last user); the file is opened again by
            // its name, and the next save reaches it.
            const QStringList said = strings(reply[QStringLiteral("messages")]);
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.first().startsWith(QLatin1String("Database Error: ")), qPrintable(said.first()));
            QVERIFY2(said.first().contains(QLatin1String("lost its locks on the database file")), qPrintable(said.first()));
            QVERIFY2(said.first().contains(QLatin1String("opened the database again")), qPrintable(said.first()));
            QCOMPARE(vendorsSeenOutside(file), QStringList());
            reply = w.ask(QStringLiteral("vendor"), QStringLiteral("Ash Woodworks"));
            expected = QStringList{QStringLiteral("Ash Woodworks")};
        }
        QVERIFY2(strings(reply[QStringLiteral("messages")]).isEmpty(),
            qPrintable(strings(reply[QStringLiteral("messages")]).join('\n')));
        QVERIFY(reply[QStringLiteral("open")].toBool());
        QCOMPARE(vendorsSeenOutside(file), expected);

        w.killNow();
        QCOMPARE(vendorsSeenOutside(file), expected);
    }

    void theDatabaseFilesAreRefusedByWhatTheyAre_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("reach"); // how the chosen path reaches the file
        QTest::newRow("Export PDF over the database") << "export"
                                                      << "varnock.db";
        QTest::newRow("Export PDF over its WAL") << "export"
                                                 << "varnock.db-wal";
        QTest::newRow("Export PDF over a hard link to it") << "export"
                                                           << "link";
        QTest::newRow("Export PDF over the turn file") << "export"
                                                       << "varnock.db-turn";
        QTest::newRow("Select Image of the database") << "picture"
                                                      << "varnock.db";
        QTest::newRow("Select Image through a symbolic link") << "picture"
                                                              << "symlink";
        // The report viewer's Print... and a grid's print (Inventory Adjustment's), through
        // the print dialog's Print to File.
        for (const char *window : {"print", "grid print"}) {
            QTest::addRow("%s to the database", window) << window << "varnock.db";
            QTest::addRow("%s to its WAL", window) << window << "varnock.db-wal";
            QTest::addRow("%s to the turn file", window) << window << "varnock.db-turn";
            QTest::addRow("%s through a symbolic link", window) << window << "symlink";
        }
        QTest::newRow("print to the database chosen with ...") << "print"
                                                               << "browsed";
        // A file of the database not made yet is not made by anyone else either.
        QTest::newRow("print to its rollback journal, not there") << "print"
                                                                  << "varnock.db-journal";
    }

    // However the chosen name reaches the database's files, the window says so and neither
    // reads nor writes them: SQLite keeps its locks and the file its inode and bytes.
    void theDatabaseFilesAreRefusedByWhatTheyAre()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        QFETCH(QString, window);
        QFETCH(QString, reach);
        fx::TestDb made;
        made.mdi()->show();
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 bed = db::lastInsertId(db::exec(QStringLiteral("INSERT INTO Item (Name, Inactive) VALUES ('Bed', 0)")));
        QString chosen = QDir(made.dir()).filePath(reach);
        if (reach == QLatin1String("link")) {
            QVERIFY(::link(QFile::encodeName(made.file()).constData(), QFile::encodeName(chosen).constData()) == 0);
        } else if (reach == QLatin1String("symlink")) {
            chosen = QDir(made.dir()).filePath(window == QLatin1String("picture") ? "picture.png" : "report.pdf");
            QVERIFY(QFile::link(made.file(), chosen));
        } else if (reach == QLatin1String("browsed")) {
            chosen = made.file();
        }

        // What the file and the locks are just before the user names it.
        QStringList locks;
        QString seen;
        auto before = [&] {
            locks = locksAtRest(made.file());
            seen = fx::seenOutside(chosen);
        };
        fx::ScriptedMessages msgs;
        const QString refused = QStringLiteral(
            "\"%1\" is a file of Varnock's database: it cannot be used here. Choose another file.")
                                    .arg(chosen);
        fx::QtBoxAnswers qtBoxes(chosen);
        if (window == QLatin1String("export") || window == QLatin1String("print")) {
            const bool print = window == QLatin1String("print");
            auto previous = FileDialogs::setSaveHandler(
                [&](QWidget *, const QString &, const QString &, const QString &) { return chosen; });
            QVERIFY(fx::previewBoxLabels(made.mdi()));
            msgs.expect(Answer::OK, refused, print ? QStringLiteral("Print") : QStringLiteral("Export PDF"));
            std::optional<PrintDialogAnswers> printDialog;
            if (print)
                printDialog.emplace(before, [&](QPrintDialog *d) { printToFile(d, chosen, reach == QLatin1String("browsed")); });
            else
                before();
            for (QAction *a : Viewer::instance()->actions())
                if (a->text() == (print ? QLatin1String("Print...") : QLatin1String("Export PDF...")))
                    a->trigger();
            FileDialogs::setSaveHandler(previous);
        } else if (window == QLatin1String("grid print")) {
            // Inventory Adjustment prints its grid after the save.
            db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main')"));
            db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity) VALUES (?, 'Main', 3)"), {bed});
            made.mdi()->runCommand(QStringLiteral("AdjustInventory"));
            auto *w = qobject_cast<frmInventoryAdjustment *>(made.mdi()->findWindow(QStringLiteral("frmInventoryAdjustment")));
            w->chkPrint->setChecked(true);
            w->cmbLocation->setCurrentIndex(w->cmbLocation->findText(QStringLiteral("Main")));
            w->txtAdjDesc->setPlainText(QStringLiteral("Damaged"));
            QAbstractItemModel *m = w->vsfgItems->model();
            QVERIFY(m->setData(m->index(0, frmInventoryAdjustment::ColAdjustment), QStringLiteral("-1"), Qt::EditRole));
            msgs.expect(Answer::OK, refused, QStringLiteral("Print"));
            PrintDialogAnswers printDialog(before, [&](QPrintDialog *d) { printToFile(d, chosen, false); });
            w->btnSave->click();
            QCOMPARE(db::scalar(QStringLiteral("SELECT Quantity FROM ItemLocation WHERE Item = ?"), {bed}).toInt(), 2);
        } else {
            auto previous = FileDialogs::setOpenHandler(
                [&](QWidget *, const QString &, const QString &, const QString &) { return chosen; });
            made.mdi()->runCommand(QStringLiteral("ItemEntry"));
            auto *w = qobject_cast<frmItemEntry *>(made.mdi()->findWindow(QStringLiteral("frmItemEntry")));
            msgs.expect(Answer::OK, refused, QStringLiteral("Select Image"));
            before();
            w->btnSelect->click();
            FileDialogs::setOpenHandler(previous);
            QCOMPARE(w->txtImage->text(), QString());
        }
        QCOMPARE(fx::seenOutside(chosen), seen);
        QVERIFY(!locks.isEmpty());
        QCOMPARE(locksAtRest(made.file()), locks);
        QCOMPARE(qtBoxes.texts(), QStringList());
        QVERIFY2(!msgs.pendingExpectations(), qPrintable(msgs.texts().join('\n')));
        QVERIFY(db::filesInPlace());
    }

    // The print dialog's Output file box completes from the user's home folder, and from the
    // folder typed into it; its "..." lists it too. With the database there, nothing of the
    // dialog reads the files it lists or names: SQLite keeps its locks.
    void thePrintDialogReadsNoFileItLists()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        fx::TestDb made;
        made.mdi()->show();
        fx::loginAs(QStringLiteral("Admin"));
        db::exec(QStringLiteral("INSERT INTO Item (Name, Inactive) VALUES ('Bed', 0)"));
        const QString folder = made.dir();
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(folder));
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
        const QStringList locks = locksAtRest(made.file());
        QCOMPARE(locksHeld(made.file()), 1);

        QVERIFY(fx::previewBoxLabels(made.mdi()));
        fx::ScriptedMessages msgs;
        int listed = 0;
        PrintDialogAnswers printDialog([] {},
            [&](QPrintDialog *dialog) {
                auto *output = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
                auto *model = qobject_cast<QFileSystemModel *>(output->completer()->model());
                QVERIFY(model);
                // The home folder as listed, with its files' types and icons asked for.
                auto list = [&] {
                    const QDeadlineTimer deadline(30000);
                    while (model->rowCount(model->index(folder)) < 4 && !deadline.hasExpired()) {
                        model->fetchMore(model->index(folder));
                        QTest::qWait(10);
                    }
                    const QModelIndex parent = model->index(folder);
                    for (int r = 0; r < model->rowCount(parent); ++r) {
                        model->type(model->index(r, 0, parent));
                        model->fileIcon(model->index(r, 0, parent));
                    }
                    listed = model->rowCount(parent);
                };
                list();
                // The folder typed into the box, its completions shown.
                output->setFocus();
                output->clear();
                QTest::keyClicks(output, folder + QStringLiteral("/varnock"));
                list();
                if (QWidget *popup = output->completer()->popup())
                    popup->grab();
                QTest::qWait(100);
                output->completer()->popup()->hide();
                // "..." pressed with the database named in the box (its dialog starts on that
                // file), browsed to the folder and cancelled.
                output->setText(made.file());
                answerNextFileDialog(folder, false);
                dialog->findChild<QToolButton *>(QStringLiteral("fileBrowser"))->click();
            });
        for (QAction *a : Viewer::instance()->actions())
            if (a->text() == QLatin1String("Print..."))
                a->trigger();
        QVERIFY2(listed >= 4, qPrintable(QString::number(listed)));
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(locksAtRest(made.file()), locks);
        QVERIFY(db::filesInPlace());
    }

    // settings.ini is read again at every value asked for; one that is a link to the database
    // is never opened (its close would drop SQLite's locks): its values are the defaults.
    void aSettingsFileThatIsTheDatabaseIsNotRead()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        fx::TestDb made;
        const QString link = QDir(made.dir()).filePath(QStringLiteral("settings.ini"));
        QVERIFY(QFile::link(made.file(), link));
        const QString previous = AppSettings::file();
        AppSettings::setFile(link);
        const auto restore = qScopeGuard([&] { AppSettings::setFile(previous); });
        const QStringList locks = locksAtRest(made.file());
        QVERIFY(!locks.isEmpty());
        QCOMPARE(AppSettings::hiddenUserName(), QStringLiteral("Tovrane"));
        fx::loginAs(QStringLiteral("Admin"));
        QCOMPARE(locksAtRest(made.file()), locks);
        QVERIFY(db::filesInPlace());
    }

    // A database moved away while open is not made again, empty, under its name: the save
    // says that Varnock cannot go on, and the connection is closed.
    void aDatabaseMovedAwayIsNotMadeAgain()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        fx::TestDb made;
        made.mdi()->show();
        fx::loginAs(QStringLiteral("Admin"));
        for (const char *suffix : {"", "-wal", "-shm"})
            QVERIFY(QFile::rename(made.file() + QLatin1String(suffix),
                QDir(made.dir()).filePath(QStringLiteral("moved.db")) + QLatin1String(suffix)));
        made.mdi()->runCommand(QStringLiteral("VendorEntry"));
        auto *v = qobject_cast<frmVendorEntry *>(made.mdi()->findWindow(QStringLiteral("frmVendorEntry")));
        QTest::keyClicks(v->cmbName->lineEdit(), QStringLiteral("Zed Furniture"));
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        v->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(msgs.seen().first().title, QStringLiteral("Database Error"));
        QVERIFY2(msgs.seen().first().text.endsWith(QLatin1String("It cannot be opened again, so Varnock will close.")),
            qPrintable(msgs.seen().first().text));
        QVERIFY(!db::isOpen());
        QVERIFY(!QFileInfo::exists(made.file()));
    }

    // The workstation, run by the test above in a process of its own.
    void workstation()
    {
        if (!qEnvironmentVariableIsSet(kFileVar))
            QSKIP("run by savesAfterAFileDialogReachTheFile as the workstation");
        Workstation w;
        fx::answerSteps(kReply, [&](const QString &step, const QString &arg) { return w.run(step, arg); });
    }
};

QTEST_MAIN(tst_sharedfile)
#include "tst_sharedfile.moc"
