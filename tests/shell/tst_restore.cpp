// A copy of the database renamed into its place while workstations run, as an administrator
// restores one: workstations that are real start-ups of the program (config.txt, the login
// window, the main window, their own event loops), each a process of its own, busy saving or
// left idle; and the built program itself started at once beside them. The copy is not written
// by the new start (or is opened as it is), every idle workstation says so by the files' timer,
// also with a box of that timer's own left up, and nothing reported done is lost: what was
// saved before the copy came is in the replaced file with its WAL set aside, what was saved
// after is in the copy. Every wait is for an event, up to a watchdog far beyond a healthy run:
// how soon an idle workstation notices is measured in bench/bench_filewatch.
#include "ChildProcess.h"
#include "Fixture.h"
#include "OutsideProgram.h"

#include "db/Database.h"
#include "db/FileWatch.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "shell/core/MainMod.h"
#include "shell/MDI.h"
#include "shell/Startup.h"
#include "shell/frmLogin.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *kDirVar = "VARNOCK_RESTORE_DIR";
const char *kNameVar = "VARNOCK_RESTORE_NAME";
const QByteArray kMark = QByteArrayLiteral("@ws ");
// How long anything a workstation does may take before the test gives up on it: far beyond a
// healthy run on a busy machine.
constexpr int kWatchdogMs = 60000;

void say(const QJsonObject &event)
{
    std::fprintf(stdout, "%s%s\n", kMark.constData(), QJsonDocument(event).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

QString sha256(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("(no file)");
    QProcess sum;
    sum.start(QStringLiteral("sha256sum"), {path});
    sum.waitForFinished();
    return QString::fromLatin1(sum.readAllStandardOutput().left(64));
}

ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Whether the process has a descriptor open on the file of that inode (in the test's folder).
bool holds(qint64 pid, ino_t inode)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
        if (inodeOf(fds.filePath(fd)) == inode)
            return true;
    return false;
}

// Waits, as the machine takes its time, until `done`; false once the watchdog is up.
bool waitUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(kWatchdogMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The test's handle on one workstation: its events, as they come.
class Station {
public:
    Station(const QString &programDir, const QString &name) : m_name(name)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QLatin1String(kDirVar), programDir);
        e.insert(QLatin1String(kNameVar), name);
        e.remove(QStringLiteral("VARNOCK_TEST_LOG_DIR"));
        m_process.setProcessEnvironment(e);
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("workstation")});
    }
    ~Station()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWatchdogMs);
        }
    }
    void send(const QString &line)
    {
        m_process.write((line + QLatin1Char('\n')).toUtf8());
        m_process.waitForBytesWritten(kWatchdogMs);
    }
    // Reads what came; the events so far.
    const QList<QJsonObject> &events()
    {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine();
            m_output += line;
            if (line.startsWith(kMark)) {
                QJsonObject e = QJsonDocument::fromJson(line.mid(kMark.size())).object();
                e[QStringLiteral("ms")] = double(m_clock.elapsed());
                m_events << e;
            }
        }
        return m_events;
    }
    // The first event of the kind from the `from`th on, waited for; an empty one when none came.
    QJsonObject waitFor(const QString &kind, int timeoutMs = kWatchdogMs, qsizetype from = 0)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            const QList<QJsonObject> &all = events();
            for (qsizetype i = from; i < all.size(); ++i)
                if (all.at(i)[QStringLiteral("event")].toString() == kind)
                    return all.at(i);
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return {};
            m_process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 50)));
        }
    }
    QList<QJsonObject> all(const QString &kind)
    {
        QList<QJsonObject> out;
        for (const QJsonObject &e : events())
            if (e[QStringLiteral("event")].toString() == kind)
                out << e;
        return out;
    }
    // The names of the saves it reported done.
    QStringList saved()
    {
        QStringList out;
        for (const QJsonObject &e : all(QStringLiteral("saved")))
            out << e[QStringLiteral("name")].toString();
        return out;
    }
    void startClock() { m_clock.start(); }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    qint64 pid() const { return m_process.processId(); }
    // Ends it (its input closed); its exit status, -1 when it had to be killed.
    int quit(int waitMs = kWatchdogMs)
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(waitMs))
            return -1;
        events();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    bool waitForEnd(int ms) { return m_process.waitForFinished(ms); }
    int exitCode() const { return m_process.exitCode(); }
    QString output()
    {
        events();
        return m_name + QStringLiteral(":\n") + QString::fromUtf8(m_output + m_process.readAll() + m_process.readAllStandardError());
    }

private:
    QString m_name;
    QProcess m_process;
    QByteArray m_output;
    QList<QJsonObject> m_events;
    QElapsedTimer m_clock;
};

// After the step "hold": every message box stays up until the step "answer", as a user who is
// away leaves it (a real box, in its own loop).
bool g_holdBoxes = false;

// A workstation's stop inside SQLite's own close, once armed: in WAL mode SQLite asks for the
// database file's exclusive lock only there, to learn whether it is the last user before it
// would checkpoint and delete the WAL and the index by their names. The workstation's files are
// opened through a VFS over the default one whose database files lock through this.
bool g_stopInSqliteClose = false;
int (*g_lockFile)(sqlite3_file *, int) = nullptr;
sqlite3_io_methods g_stoppingMethods;
int (*g_openFile)(sqlite3_vfs *, sqlite3_filename, sqlite3_file *, int, int *) = nullptr;
sqlite3_vfs g_stoppingVfs;

int lockStopping(sqlite3_file *file, int level)
{
    if (g_stopInSqliteClose && level == SQLITE_LOCK_EXCLUSIVE) {
        g_stopInSqliteClose = false;
        ::raise(SIGSTOP);
    }
    return g_lockFile(file, level);
}

int openStopping(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = g_openFile(vfs, name, file, flags, outFlags);
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) && file->pMethods) {
        if (!g_lockFile) {
            g_stoppingMethods = *file->pMethods;
            g_lockFile = g_stoppingMethods.xLock;
            g_stoppingMethods.xLock = lockStopping;
        }
        file->pMethods = &g_stoppingMethods;
    }
    return rc;
}

void openThroughStoppingVfs()
{
    sqlite3_vfs *standard = sqlite3_vfs_find(nullptr);
    g_stoppingVfs = *standard;
    g_stoppingVfs.zName = "varnock-test-stopping";
    g_openFile = standard->xOpen;
    g_stoppingVfs.xOpen = openStopping;
    sqlite3_vfs_register(&g_stoppingVfs, 1);
}

// The workstation's own side, in the child process: the program's start-up, then its event loop
// with steps read from standard input as they come. Every message box is said as an event and
// answered OK (after "hold", left up until answered).
class Workstation : public QObject {
public:
    Workstation() : m_stdin(STDIN_FILENO, QSocketNotifier::Read)
    {
        m_name = qEnvironmentVariable(kNameVar);
        connect(&m_stdin, &QSocketNotifier::activated, this, &Workstation::readStep);
        connect(&m_busy, &QTimer::timeout, this, [this] { save(QStringLiteral("%1 busy %2").arg(m_name).arg(++m_count)); });
    }

    void run()
    {
        Msg::setHandler([](const Msg::Request &r) {
            say({{QStringLiteral("event"), QStringLiteral("box")}, {QStringLiteral("title"), r.title},
                {QStringLiteral("text"), r.text}});
            if (g_holdBoxes) {
                QMessageBox box(QMessageBox::Critical, r.title, r.text, QMessageBox::Ok);
                box.exec();
            }
            return Msg::Answer::OK;
        });
        const QString dir = qEnvironmentVariable(kDirVar);
        openThroughStoppingVfs();
        const int status = Startup::Main(dir, QDir(dir).filePath(m_name + QStringLiteral(".lock")));
        if (status >= 0) {
            say({{QStringLiteral("event"), QStringLiteral("ended")}, {QStringLiteral("status"), status}});
            return;
        }
        say({{QStringLiteral("event"), QStringLiteral("ready")}});
        // The program's own loop: it ends when the program closes itself, or when the input ends.
        const int exitStatus = QCoreApplication::exec();
        say({{QStringLiteral("event"), QStringLiteral("exited")}, {QStringLiteral("status"), exitStatus}});
        m_busy.stop();
        fx::tearDownStartup();
        std::fflush(stdout);
        ::_exit(exitStatus);
    }

private:
    void readStep()
    {
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            m_stdin.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        m_pending += QByteArray(buffer, n);
        while (m_pending.contains('\n')) {
            const qsizetype at = m_pending.indexOf('\n');
            const QString line = QString::fromUtf8(m_pending.left(at));
            m_pending.remove(0, at + 1);
            step(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
        }
    }

    void step(const QString &what, const QString &arg)
    {
        if (what == QLatin1String("login")) {
            // At the login window, as a user logs in.
            auto *login = qobject_cast<frmLogin *>(MDI::instance()->findWindow(QStringLiteral("frmLogin")));
            if (login) {
                login->txtUsername->setText(QStringLiteral("boss"));
                login->txtPassword->setText(QStringLiteral("pw"));
                login->btnLogin->click();
            }
            say({{QStringLiteral("event"), QStringLiteral("loggedIn")},
                {QStringLiteral("atLogin"), MDI::instance()->findWindow(QStringLiteral("frmLogin")) != nullptr}});
        } else if (what == QLatin1String("away")) {
            // The user went away (to another window): nothing here has the focus, no cursor
            // blinks, no event comes.
            if (QWidget *focus = QApplication::focusWidget())
                focus->clearFocus();
            say({{QStringLiteral("event"), QStringLiteral("away")}});
        } else if (what == QLatin1String("modal")) {
            // A box up and waiting for the user: the program runs in the box's own loop.
            say({{QStringLiteral("event"), QStringLiteral("modal")}});
            QMessageBox box(QMessageBox::Information, QStringLiteral("Varnock"), QStringLiteral("Waiting"), QMessageBox::Ok);
            box.exec();
            say({{QStringLiteral("event"), QStringLiteral("modalClosed")}});
        } else if (what == QLatin1String("hold")) {
            g_holdBoxes = true;
            say({{QStringLiteral("event"), QStringLiteral("holding")}});
        } else if (what == QLatin1String("drop")) {
            // A descriptor of the database file opened and closed elsewhere in the program: the
            // process's locks on it go. It stops itself at once, before its next look.
            QFile stray(db::fileName());
            stray.open(QIODevice::ReadOnly);
            stray.close();
            say({{QStringLiteral("event"), QStringLiteral("dropped")}});
            ::raise(SIGSTOP);
        } else if (what == QLatin1String("exit")) {
            // File > Exit, the process stopped in the database's close at its last step before
            // anything is written or deleted: the close's own look at the files done, or, where
            // SQLite settles the files itself, inside SQLite's close as it asks whether it is the
            // last user. It goes on when the test lets it.
            db::filewatch::setCloseHookForTests([] { ::raise(SIGSTOP); });
            g_stopInSqliteClose = true;
            say({{QStringLiteral("event"), QStringLiteral("exiting")}});
            MainMod::ExitApplication();
        } else if (what == QLatin1String("answer")) {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->accept();
        } else if (what == QLatin1String("save")) {
            save(arg);
        } else if (what == QLatin1String("busy")) {
            m_busy.start(5);
        } else if (what == QLatin1String("stop")) {
            m_busy.stop();
            say({{QStringLiteral("event"), QStringLiteral("stopped")}});
        }
    }

    // A save as a window makes one: reported done only once committed; a failure is shown (and a
    // cut-off mended) as every command's is.
    void save(const QString &name)
    {
        const bool done = guarded([&] {
            db::Transaction tx;
            db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES (?)"), {name});
            tx.commit();
        });
        if (done)
            say({{QStringLiteral("event"), QStringLiteral("saved")}, {QStringLiteral("name"), name}});
        else
            say({{QStringLiteral("event"), QStringLiteral("refused")}, {QStringLiteral("name"), name}});
    }

    QString m_name;
    QSocketNotifier m_stdin;
    QByteArray m_pending;
    QTimer m_busy;
    int m_count = 0;
};

} // namespace

class tst_restore : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    struct Place {
        QString dir, file, backup, program;
    };
    // A folder with config.txt naming its database, the program beside it, the database (an
    // administrator "boss", password "pw") and a backup of it with 300 rows of its own.
    Place makePlace(const QString &name)
    {
        Place p;
        p.dir = m_dir.filePath(name);
        QDir().mkpath(p.dir);
        p.file = p.dir + QStringLiteral("/varnock.db");
        p.backup = p.dir + QStringLiteral("/backup.db");
        QFile config(p.dir + QStringLiteral("/config.txt"));
        config.open(QIODevice::WriteOnly);
        config.write("Varnock\nDesktop\nData Source=" + QFile::encodeName(p.file) + "\n");
        config.close();
        db::open(p.file);
        MainMod::CreateAdministrator(QStringLiteral("Boss"), QStringLiteral("boss"), QStringLiteral("pw"));
        db::exec(QStringLiteral("INSERT INTO Company (Name) VALUES ('Firm')"));
        db::close();
        QFile::copy(p.file, p.backup);
        const QString error = fx::execOutside(p.backup,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
            "INSERT INTO UserType (Name) SELECT 'copy ' || i || ' ' || printf('%.200c', 'x') FROM n");
        if (!error.isEmpty())
            QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        p.program = p.dir + QStringLiteral("/varnock");
        if (::link(VARNOCK_PROGRAM, QFile::encodeName(p.program).constData()) != 0)
            QFile::copy(QStringLiteral(VARNOCK_PROGRAM), p.program);
        return p;
    }

    struct Run {
        int status = -1;
        QString err;
    };
    // The built program started as at a workstation without a display: it opens the database
    // config.txt names, says what it found, and ends.
    static void startProgram(const Place &p, QProcess &run)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
            env.remove(QString::fromLatin1(name));
        run.setProcessEnvironment(env);
        run.start(p.program, {});
        run.closeWriteChannel();
    }
    static Run ended(QProcess &run)
    {
        run.waitForFinished(kWatchdogMs);
        return {run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1, QString::fromUtf8(run.readAllStandardError())};
    }
    static Run startProgram(const Place &p)
    {
        QProcess run;
        startProgram(p, run);
        return ended(run);
    }

    // A copy renamed into the database's place as an administrator does it
    // (cp backup.db new.db && mv -f new.db varnock.db); the file replaced is kept reachable as
    // `keptAs`, to read what was saved into it.
    static void renameCopyIn(const Place &p, const QString &copy = {}, const QString &keptAs = QStringLiteral("replaced.db"))
    {
        const QString fresh = p.dir + QStringLiteral("/new.db");
        QVERIFY(::link(QFile::encodeName(p.file).constData(), QFile::encodeName(p.dir + QLatin1Char('/') + keptAs).constData()) == 0);
        QVERIFY(QFile::copy(copy.isEmpty() ? p.backup : copy, fresh));
        QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(p.file).constData()) == 0);
    }

    // The inodes of the WALs set aside beside the database.
    static QList<ino_t> setAside(const Place &p)
    {
        QList<ino_t> out;
        for (const QString &name : QDir(p.dir).entryList({QStringLiteral("varnock.db-wal-set-aside-*")}))
            out << inodeOf(QDir(p.dir).filePath(name));
        return out;
    }

    // What was saved into a replaced file: read with its WAL set aside beside the database (the
    // one of that inode; the first there is where none is named), from copies of both.
    static QStringList savedIntoReplaced(const Place &p, const QString &keptAs = QStringLiteral("replaced.db"), ino_t wal = 0)
    {
        QStringList aside = QDir(p.dir).entryList({QStringLiteral("varnock.db-wal-set-aside-*")});
        if (wal != 0)
            aside.removeIf([&](const QString &name) { return inodeOf(QDir(p.dir).filePath(name)) != wal; });
        const QString read = p.dir + QStringLiteral("/replaced-read.db");
        QFile::remove(read);
        QFile::remove(read + QStringLiteral("-wal"));
        QFile::remove(read + QStringLiteral("-shm"));
        QFile::copy(p.dir + QLatin1Char('/') + keptAs, read);
        if (!aside.isEmpty())
            QFile::copy(QDir(p.dir).filePath(aside.first()), read + QStringLiteral("-wal"));
        return fx::rowsOutside(read, "SELECT Name FROM UserType");
    }

private slots:
    void initTestCase()
    {
        fx::initTestCase();
        QVERIFY(m_dir.isValid());
    }

    void aCopyRenamedIntoPlace_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("count");
        QTest::newRow("workstations busy") << "busy" << 3;
        QTest::newRow("idle at the main window") << "main" << 2;
        QTest::newRow("idle at the login window") << "login" << 2;
        QTest::newRow("idle under a message box") << "modal" << 2;
    }
    void aCopyRenamedIntoPlace()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        QFETCH(QString, state);
        QFETCH(int, count);
        const Place p = makePlace(state);
        const QStringList copyRows = fx::rowsOutside(p.backup, "SELECT Name FROM UserType WHERE Name LIKE 'copy %'");
        QCOMPARE(copyRows.size(), 300);

        std::vector<std::unique_ptr<Station>> ws;
        for (int i = 0; i < count; ++i) {
            ws.push_back(std::make_unique<Station>(p.dir, QStringLiteral("ws%1").arg(i)));
            QVERIFY2(!ws.back()->waitFor(QStringLiteral("ready"), kWatchdogMs).isEmpty(), qPrintable(ws.back()->output()));
        }
        for (auto &w : ws) {
            if (state != QLatin1String("login")) {
                w->send(QStringLiteral("login"));
                const QJsonObject in = w->waitFor(QStringLiteral("loggedIn"), kWatchdogMs);
                QVERIFY2(!in.isEmpty() && !in[QStringLiteral("atLogin")].toBool(), qPrintable(w->output()));
            }
            // A save before the copy comes, made through a step (idle after it).
            const qsizetype from = w->events().size();
            w->send(QStringLiteral("save ") + QStringLiteral("before %1").arg(&w - &ws.front()));
            QVERIFY2(!w->waitFor(QStringLiteral("saved"), kWatchdogMs, from).isEmpty(), qPrintable(w->output()));
        }
        for (auto &w : ws) {
            const qsizetype from = w->events().size();
            w->send(state == QLatin1String("busy") ? QStringLiteral("busy") : QStringLiteral("away"));
            if (state == QLatin1String("modal")) {
                QVERIFY2(!w->waitFor(QStringLiteral("away"), kWatchdogMs, from).isEmpty(), qPrintable(w->output()));
                w->send(QStringLiteral("modal"));
                QVERIFY2(!w->waitFor(QStringLiteral("modal"), kWatchdogMs, from).isEmpty(), qPrintable(w->output()));
            }
        }
        if (state == QLatin1String("busy")) {
            // Each saving when the copy comes.
            for (auto &w : ws)
                QVERIFY2(waitUntil([&] { return w->saved().size() >= 5; }), qPrintable(w->output()));
        } else {
            // Idle a while: nothing comes but the files' timer.
            QTest::qWait(2500);
        }
        const ino_t oldWal = inodeOf(p.file + QStringLiteral("-wal"));
        QVERIFY(oldWal != 0);

        std::vector<qsizetype> before;
        for (auto &w : ws) {
            before.push_back(w->events().size());
            w->startClock();
        }
        renameCopyIn(p);
        const QString copyBytes = sha256(p.file);
        // A new Varnock started at once.
        const Run started = startProgram(p);
        QVERIFY2(started.status == 0
                     || (started.status == 1 && started.err.contains(QLatin1String("belong to another database file"))),
            qPrintable(started.err));
        if (state != QLatin1String("busy"))
            QCOMPARE(sha256(p.file), copyBytes);

        // Each workstation says so; an idle one by its timer (how soon: bench_filewatch).
        std::vector<qsizetype> boxAt;
        for (size_t i = 0; i < ws.size(); ++i) {
            const QJsonObject box = ws[i]->waitFor(QStringLiteral("box"), kWatchdogMs, before[i]);
            QVERIFY2(!box.isEmpty(), qPrintable(ws[i]->output()));
            const QString text = box[QStringLiteral("text")].toString();
            QVERIFY2(text.contains(QLatin1String("Varnock has opened the database again by its name")), qPrintable(text));
            boxAt.push_back(ws[i]->events().indexOf(box));
        }
        if (state == QLatin1String("busy")) {
            // None stuck: each saves again into the copy.
            auto savedAfterBox = [&](size_t i) {
                const QList<QJsonObject> &all = ws[i]->events();
                qsizetype n = 0;
                for (qsizetype k = boxAt[i] + 1; k < all.size(); ++k)
                    n += all[k][QStringLiteral("event")].toString() == QLatin1String("saved");
                return n;
            };
            for (size_t i = 0; i < ws.size(); ++i)
                QVERIFY2(waitUntil([&] { return savedAfterBox(i) > 0; }), qPrintable(ws[i]->output()));
            for (auto &w : ws)
                w->send(QStringLiteral("stop"));
            for (size_t i = 0; i < ws.size(); ++i)
                QVERIFY2(!ws[i]->waitFor(QStringLiteral("stopped"), kWatchdogMs, before[i]).isEmpty(), qPrintable(ws[i]->output()));
        } else {
            // A save after it goes into the copy (the box answered first).
            for (size_t i = 0; i < ws.size(); ++i) {
                const qsizetype from = ws[i]->events().size();
                if (state == QLatin1String("modal")) {
                    ws[i]->send(QStringLiteral("answer"));
                    QVERIFY2(!ws[i]->waitFor(QStringLiteral("modalClosed"), kWatchdogMs, from).isEmpty(), qPrintable(ws[i]->output()));
                }
                ws[i]->send(QStringLiteral("save after %1").arg(i));
                QVERIFY2(!ws[i]->waitFor(QStringLiteral("saved"), kWatchdogMs, from).isEmpty(), qPrintable(ws[i]->output()));
            }
        }
        for (auto &w : ws)
            QVERIFY2(w->quit() == 0, qPrintable(w->output()));

        // No WAL but the stale one was renamed: one set aside, the replaced file's.
        const QStringList aside = QDir(p.dir).entryList({QStringLiteral("varnock.db-wal-set-aside-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(inodeOf(QDir(p.dir).filePath(aside.first())), oldWal);
        // The copy whole, with its rows; nothing reported done lost.
        QCOMPARE(fx::rowsOutside(p.file, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
        const QStringList inCopy = fx::rowsOutside(p.file, "SELECT Name FROM UserType");
        for (const QString &row : copyRows)
            QVERIFY(inCopy.contains(row));
        const QStringList inReplaced = savedIntoReplaced(p);
        QStringList lost;
        int done = 0;
        for (auto &w : ws)
            for (const QString &name : w->saved()) {
                ++done;
                if (!inCopy.contains(name) && !inReplaced.contains(name))
                    lost << name;
            }
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 of %2 saves reported done are in neither file: %3")
                                                .arg(lost.size())
                                                .arg(done)
                                                .arg(lost.mid(0, 10).join(QLatin1String(", ")))));
    }

    void aSecondCopyWhileTheFirstBoxIsUp_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("idle at the main window") << "main";
        QTest::newRow("idle at the login window") << "login";
        QTest::newRow("idle under a message box") << "modal";
    }
    // A copy renamed in, and nobody answers the box each idle workstation's look raised; another
    // workstation saves into that copy and quits; a second copy is renamed in. Under its own box
    // every idle workstation goes on looking: it takes up the second copy and sets the first
    // copy's WAL aside, a start then opens, and the second replacement is said when the first
    // box closes. No save reported done is lost.
    void aSecondCopyWhileTheFirstBoxIsUp()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        QFETCH(QString, state);
        const Place p = makePlace(QStringLiteral("second-") + state);
        const QString second = p.dir + QStringLiteral("/second.db");
        QVERIFY(QFile::copy(p.backup, second));
        const QString error = fx::execOutside(second, "INSERT INTO UserType (Name) VALUES ('second copy')");
        QVERIFY2(error.isEmpty(), qPrintable(error));

        std::vector<std::unique_ptr<Station>> ws;
        for (int i = 0; i < 2; ++i) {
            ws.push_back(std::make_unique<Station>(p.dir, QStringLiteral("ws%1").arg(i)));
            auto &w = ws.back();
            QVERIFY2(!w->waitFor(QStringLiteral("ready")).isEmpty(), qPrintable(w->output()));
            if (state != QLatin1String("login")) {
                w->send(QStringLiteral("login"));
                QVERIFY2(!w->waitFor(QStringLiteral("loggedIn")).isEmpty(), qPrintable(w->output()));
            }
            const qsizetype from = w->events().size();
            w->send(QStringLiteral("save before %1").arg(i));
            QVERIFY2(!w->waitFor(QStringLiteral("saved"), kWatchdogMs, from).isEmpty(), qPrintable(w->output()));
            w->send(QStringLiteral("hold"));
            QVERIFY2(!w->waitFor(QStringLiteral("holding"), kWatchdogMs, from).isEmpty(), qPrintable(w->output()));
            w->send(QStringLiteral("away"));
            QVERIFY2(!w->waitFor(QStringLiteral("away"), kWatchdogMs, from).isEmpty(), qPrintable(w->output()));
            if (state == QLatin1String("modal")) {
                w->send(QStringLiteral("modal"));
                QVERIFY2(!w->waitFor(QStringLiteral("modal"), kWatchdogMs, from).isEmpty(), qPrintable(w->output()));
            }
        }
        // The other workstation, whose user answers every box at once.
        Station writer(p.dir, QStringLiteral("writer"));
        QVERIFY2(!writer.waitFor(QStringLiteral("ready")).isEmpty(), qPrintable(writer.output()));
        writer.send(QStringLiteral("login"));
        QVERIFY2(!writer.waitFor(QStringLiteral("loggedIn")).isEmpty(), qPrintable(writer.output()));
        const ino_t firstWal = inodeOf(p.file + QStringLiteral("-wal"));
        QVERIFY(firstWal != 0);

        std::vector<qsizetype> before;
        for (auto &w : ws)
            before.push_back(w->events().size());
        qsizetype writerFrom = writer.events().size();
        renameCopyIn(p, p.backup, QStringLiteral("replaced1.db"));
        for (size_t i = 0; i < ws.size(); ++i) {
            const QJsonObject box = ws[i]->waitFor(QStringLiteral("box"), kWatchdogMs, before[i]);
            QVERIFY2(!box.isEmpty(), qPrintable(ws[i]->output()));
            QVERIFY2(box[QStringLiteral("text")].toString().contains(QLatin1String("opened the database again by its name")),
                qPrintable(box[QStringLiteral("text")].toString()));
        }
        QVERIFY2(!writer.waitFor(QStringLiteral("box"), kWatchdogMs, writerFrom).isEmpty(), qPrintable(writer.output()));
        // Saves into the first copy, then the writer quits.
        const int writerSaves = 30;
        for (int k = 1; k <= writerSaves; ++k)
            writer.send(QStringLiteral("save into the first copy %1").arg(k));
        QVERIFY2(waitUntil([&] { return writer.saved().size() == writerSaves; }), qPrintable(writer.output()));
        QCOMPARE(writer.quit(), 0);

        const ino_t firstCopy = inodeOf(p.file);
        const ino_t secondWal = inodeOf(p.file + QStringLiteral("-wal"));
        QVERIFY(secondWal != 0 && secondWal != firstWal);
        for (size_t i = 0; i < ws.size(); ++i)
            before[i] = ws[i]->events().size();
        renameCopyIn(p, second, QStringLiteral("replaced2.db"));
        const ino_t secondCopy = inodeOf(p.file);
        // Every idle workstation, its box still up, holds the second copy and no longer the
        // first, and the first copy's WAL is set aside.
        QVERIFY2(waitUntil([&] {
            if (!setAside(p).contains(secondWal))
                return false;
            for (auto &w : ws)
                if (!holds(w->pid(), secondCopy) || holds(w->pid(), firstCopy))
                    return false;
            return true;
        }),
            qPrintable(ws[0]->output() + ws[1]->output()));
        for (size_t i = 0; i < ws.size(); ++i)
            QCOMPARE(ws[i]->all(QStringLiteral("box")).size(), 1);
        const Run started = startProgram(p);
        QVERIFY2(started.status == 0, qPrintable(started.err));

        // The first box closes: the second replacement is said then, once.
        for (size_t i = 0; i < ws.size(); ++i) {
            ws[i]->send(QStringLiteral("answer"));
            const QJsonObject box = ws[i]->waitFor(QStringLiteral("box"), kWatchdogMs, before[i]);
            QVERIFY2(!box.isEmpty(), qPrintable(ws[i]->output()));
            QVERIFY2(box[QStringLiteral("text")].toString().contains(QLatin1String("opened the database again by its name")),
                qPrintable(box[QStringLiteral("text")].toString()));
            const qsizetype from = ws[i]->events().size();
            ws[i]->send(QStringLiteral("answer"));
            if (state == QLatin1String("modal")) {
                ws[i]->send(QStringLiteral("answer"));
                QVERIFY2(!ws[i]->waitFor(QStringLiteral("modalClosed"), kWatchdogMs, from).isEmpty(), qPrintable(ws[i]->output()));
            }
            ws[i]->send(QStringLiteral("save after %1").arg(i));
            QVERIFY2(!ws[i]->waitFor(QStringLiteral("saved"), kWatchdogMs, from).isEmpty(), qPrintable(ws[i]->output()));
        }
        for (auto &w : ws) {
            QVERIFY2(w->quit() == 0, qPrintable(w->output()));
            QCOMPARE(w->all(QStringLiteral("box")).size(), 2);
        }

        // Only the two stale WALs were set aside: the original's and the first copy's.
        QList<ino_t> aside = setAside(p);
        std::sort(aside.begin(), aside.end());
        QList<ino_t> expected{firstWal, secondWal};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(aside, expected);
        QCOMPARE(fx::rowsOutside(p.file, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
        const QStringList inSecond = fx::rowsOutside(p.file, "SELECT Name FROM UserType");
        QVERIFY(inSecond.contains(QStringLiteral("second copy")));
        const QStringList inFirst = savedIntoReplaced(p, QStringLiteral("replaced2.db"), secondWal);
        const QStringList inOriginal = savedIntoReplaced(p, QStringLiteral("replaced1.db"), firstWal);
        QStringList lost;
        QStringList done = writer.saved();
        for (auto &w : ws)
            done << w->saved();
        for (const QString &name : done)
            if (!inSecond.contains(name) && !inFirst.contains(name) && !inOriginal.contains(name))
                lost << name;
        QCOMPARE(done.size(), writerSaves + 2 * 2);
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 of %2 saves reported done are in no file: %3")
                                                .arg(lost.size())
                                                .arg(done.size())
                                                .arg(lost.mid(0, 10).join(QLatin1String(", ")))));
        // Each where it was saved.
        for (int k = 1; k <= writerSaves; ++k)
            QVERIFY(inFirst.contains(QStringLiteral("into the first copy %1").arg(k)));
        QVERIFY(inOriginal.contains(QStringLiteral("before 0")) && inOriginal.contains(QStringLiteral("before 1")));
        QVERIFY(inSecond.contains(QStringLiteral("after 0")) && inSecond.contains(QStringLiteral("after 1")));
    }

    // A workstation that lost its locks on the file (a descriptor of it closed elsewhere in the
    // program) still holds the index, but not the file, until its next look: a start in that
    // moment waits for it and opens, rather than taking the index for another file's.
    void aStartInAWorkstationsLockLostMomentOpens()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        const Place p = makePlace(QStringLiteral("lockslost"));
        Station w(p.dir, QStringLiteral("ws0"));
        QVERIFY2(!w.waitFor(QStringLiteral("ready")).isEmpty(), qPrintable(w.output()));
        w.send(QStringLiteral("login"));
        QVERIFY2(!w.waitFor(QStringLiteral("loggedIn")).isEmpty(), qPrintable(w.output()));
        qsizetype from = w.events().size();
        w.send(QStringLiteral("save before"));
        QVERIFY2(!w.waitFor(QStringLiteral("saved"), kWatchdogMs, from).isEmpty(), qPrintable(w.output()));
        // It drops its locks and stops at once: its next look comes only once it goes on.
        w.send(QStringLiteral("drop"));
        QVERIFY2(!w.waitFor(QStringLiteral("dropped")).isEmpty(), qPrintable(w.output()));
        QVERIFY2(waitUntil([&] { return fx::processStopped(w.pid()); }), qPrintable(w.output()));

        // The start has looked at the index (or ended) before the workstation goes on.
        QProcess start;
        startProgram(p, start);
        const ino_t index = inodeOf(p.file + QStringLiteral("-shm"));
        QVERIFY(waitUntil([&] { return start.state() == QProcess::NotRunning || holds(start.processId(), index); }));
        w.signal(SIGCONT);
        const Run started = ended(start);
        QVERIFY2(started.status == 0, qPrintable(started.err));
        from = w.events().size();
        w.send(QStringLiteral("save after"));
        QVERIFY2(!w.waitFor(QStringLiteral("saved"), kWatchdogMs, from).isEmpty(), qPrintable(w.output()));
        QVERIFY2(w.quit() == 0, qPrintable(w.output()));
        QVERIFY(w.all(QStringLiteral("box")).isEmpty());
        QCOMPARE(fx::rowsOutside(p.file, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
        QCOMPARE(fx::rowsOutside(p.file, "SELECT Name FROM UserType WHERE Name IN ('before', 'after') ORDER BY Name"),
            (QStringList{QStringLiteral("after"), QStringLiteral("before")}));
    }

    // Workstations stopped (a suspended session) keep the replaced file's WAL and index under
    // the names: a start beside them is refused in words, and no file changes. Let go, they set
    // those aside, and the next start opens the copy as it is.
    void aStartBesideAnotherFilesWalIsRefused()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        const Place p = makePlace(QStringLiteral("stopped"));
        std::vector<std::unique_ptr<Station>> ws;
        for (int i = 0; i < 2; ++i) {
            ws.push_back(std::make_unique<Station>(p.dir, QStringLiteral("ws%1").arg(i)));
            auto &w = ws.back();
            QVERIFY2(!w->waitFor(QStringLiteral("ready"), kWatchdogMs).isEmpty(), qPrintable(w->output()));
            w->send(QStringLiteral("login"));
            QVERIFY(!w->waitFor(QStringLiteral("loggedIn"), kWatchdogMs).isEmpty());
            const qsizetype from = w->events().size();
            w->send(QStringLiteral("save before %1").arg(i));
            QVERIFY2(!w->waitFor(QStringLiteral("saved"), kWatchdogMs, from).isEmpty(), qPrintable(w->output()));
        }
        for (auto &w : ws)
            w->signal(SIGSTOP);
        renameCopyIn(p);
        QMap<QString, QString> files;
        for (const char *suffix : {"", "-wal", "-shm"})
            files[QLatin1String(suffix)] = sha256(p.file + QLatin1String(suffix));
        QVERIFY(files[QStringLiteral("-wal")] != QLatin1String("(no file)"));

        const Run refused = startProgram(p);
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QLatin1String("belong to another database file")), qPrintable(refused.err));
        QVERIFY2(refused.err.contains(QLatin1String("wrote nothing")), qPrintable(refused.err));
        for (const char *suffix : {"", "-wal", "-shm"})
            QCOMPARE(sha256(p.file + QLatin1String(suffix)), files[QLatin1String(suffix)]);

        std::vector<qsizetype> before;
        for (auto &w : ws) {
            before.push_back(w->events().size());
            w->signal(SIGCONT);
        }
        for (size_t i = 0; i < ws.size(); ++i)
            QVERIFY2(!ws[i]->waitFor(QStringLiteral("box"), kWatchdogMs, before[i]).isEmpty(), qPrintable(ws[i]->output()));
        const Run opened = startProgram(p);
        QVERIFY2(opened.status == 0, qPrintable(opened.err));
        for (auto &w : ws)
            QVERIFY2(w->quit() == 0, qPrintable(w->output()));
        QCOMPARE(fx::rowsOutside(p.file, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
        QCOMPARE(fx::rowsOutside(p.file, "SELECT COUNT(*) FROM UserType WHERE Name LIKE 'copy %'"),
            QStringList{QStringLiteral("300")});
    }

    // A workstation that ends (File > Exit) is stopped in its close, once it has looked at the
    // files (and SQLite has made its own check that the file was not moved); a copy is renamed
    // in, and another workstation opens it and saves into it. Let go, the close deletes and
    // overwrites nothing of the copy's: every save the other was told was done is in the copy,
    // and what was saved before the copy came is in the file replaced.
    void aCloseStoppedWhileACopyIsRenamedIn()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        const Place p = makePlace(QStringLiteral("closing"));
        Station closing(p.dir, QStringLiteral("ws0"));
        Station other(p.dir, QStringLiteral("ws1"));
        int n = 0;
        for (Station *w : {&closing, &other}) {
            QVERIFY2(!w->waitFor(QStringLiteral("ready")).isEmpty(), qPrintable(w->output()));
            w->send(QStringLiteral("login"));
            QVERIFY2(!w->waitFor(QStringLiteral("loggedIn")).isEmpty(), qPrintable(w->output()));
            const qsizetype from = w->events().size();
            w->send(QStringLiteral("save before %1").arg(n++));
            QVERIFY2(!w->waitFor(QStringLiteral("saved"), kWatchdogMs, from).isEmpty(), qPrintable(w->output()));
        }
        closing.send(QStringLiteral("exit"));
        QVERIFY2(waitUntil([&] { return fx::processStopped(closing.pid()); }), qPrintable(closing.output()));

        qsizetype from = other.events().size();
        renameCopyIn(p);
        const QJsonObject box = other.waitFor(QStringLiteral("box"), kWatchdogMs, from);
        QVERIFY2(box[QStringLiteral("text")].toString().contains(QLatin1String("opened the database again by its name")),
            qPrintable(other.output()));
        const int saves = 30;
        for (int k = 1; k <= saves; ++k)
            other.send(QStringLiteral("save into the copy %1").arg(k));
        QVERIFY2(waitUntil([&] { return other.saved().size() == 1 + saves; }), qPrintable(other.output()));

        closing.signal(SIGCONT);
        QVERIFY2(closing.quit() == 0, qPrintable(closing.output()));
        const QStringList inCopy = fx::rowsOutside(p.file, "SELECT Name FROM UserType");
        QStringList lost;
        const QStringList done = other.saved().mid(1);
        for (const QString &name : done)
            if (!inCopy.contains(name))
                lost << name;
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 of %2 saves reported done are not in the copy: %3")
                                                .arg(lost.size())
                                                .arg(done.size())
                                                .arg(lost.mid(0, 10).join(QLatin1String(", ")))));
        // The other workstation goes on as it was.
        from = other.events().size();
        other.send(QStringLiteral("save after the close"));
        QVERIFY2(!other.waitFor(QStringLiteral("saved"), kWatchdogMs, from).isEmpty(), qPrintable(other.output()));
        QVERIFY2(other.quit() == 0, qPrintable(other.output()));
        QCOMPARE(other.all(QStringLiteral("box")).size(), 1);
        QCOMPARE(fx::rowsOutside(p.file, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
        QVERIFY(fx::rowsOutside(p.file, "SELECT Name FROM UserType").contains(QStringLiteral("after the close")));
        const QStringList inReplaced = savedIntoReplaced(p);
        QVERIFY(inReplaced.contains(QStringLiteral("before 0")) && inReplaced.contains(QStringLiteral("before 1")));
    }

    // The database moved away from under an idle workstation: "Varnock will close" is said once,
    // and the program ends.
    void theClosingBoxComesOnceAndTheProgramEnds()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        const Place p = makePlace(QStringLiteral("gone"));
        Station w(p.dir, QStringLiteral("ws0"));
        QVERIFY2(!w.waitFor(QStringLiteral("ready"), kWatchdogMs).isEmpty(), qPrintable(w.output()));
        w.send(QStringLiteral("login"));
        QVERIFY(!w.waitFor(QStringLiteral("loggedIn"), kWatchdogMs).isEmpty());
        QVERIFY(QFile::rename(p.file, p.dir + QStringLiteral("/moved.db")));
        QVERIFY2(w.waitForEnd(kWatchdogMs), qPrintable(w.output()));
        QCOMPARE(w.exitCode(), 1);
        const QList<QJsonObject> boxes = w.all(QStringLiteral("box"));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first()[QStringLiteral("text")].toString().endsWith(QLatin1String("so Varnock will close.")),
            qPrintable(boxes.first()[QStringLiteral("text")].toString()));
        QVERIFY(!QFileInfo::exists(p.file));
    }

    // A workstation, run by the tests above in a process of its own.
    void workstation()
    {
        if (!qEnvironmentVariableIsSet(kDirVar))
            QSKIP("run by the tests above as a workstation");
        Workstation w;
        w.run();
    }
};

QTEST_MAIN(tst_restore)
#include "tst_restore.moc"
