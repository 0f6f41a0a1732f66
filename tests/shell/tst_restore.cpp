// A copy of the database renamed into its place while workstations run, as an administrator
// restores one: workstations that are real start-ups of the program (config.txt, the login
// window, the main window, their own event loops), each a process of its own, busy saving or
// left idle; and the built program itself started at once beside them. The copy is not written
// by the new start (or is opened as it is), every idle workstation says so within the files'
// timer, and nothing reported done is lost: what was saved before the copy came is in the
// replaced file with its WAL set aside, what was saved after is in the copy.
#include "Fixture.h"
#include "OutsideProgram.h"

#include "db/Database.h"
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
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *kDirVar = "VARNOCK_RESTORE_DIR";
const char *kNameVar = "VARNOCK_RESTORE_NAME";
const QByteArray kMark = QByteArrayLiteral("@ws ");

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
            m_process.waitForFinished(10000);
        }
    }
    void send(const QString &line)
    {
        m_process.write((line + QLatin1Char('\n')).toUtf8());
        m_process.waitForBytesWritten(10000);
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
    QJsonObject waitFor(const QString &kind, int timeoutMs, qsizetype from = 0)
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
    // Ends it (its input closed); its exit status, -1 when it had to be killed.
    int quit(int waitMs = 30000)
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

// The workstation's own side, in the child process: the program's start-up, then its event loop
// with steps read from standard input as they come. Every message box is said as an event and
// answered OK.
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
            return Msg::Answer::OK;
        });
        const QString dir = qEnvironmentVariable(kDirVar);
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
    static Run startProgram(const Place &p)
    {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
            env.remove(QString::fromLatin1(name));
        run.setProcessEnvironment(env);
        run.start(p.program, {});
        run.closeWriteChannel();
        run.waitForFinished(60000);
        return {run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1, QString::fromUtf8(run.readAllStandardError())};
    }

    // The copy renamed into the database's place as an administrator does it
    // (cp backup.db new.db && mv -f new.db varnock.db); the file replaced is kept reachable as
    // replaced.db, to read what was saved into it.
    static void renameCopyIn(const Place &p)
    {
        const QString fresh = p.dir + QStringLiteral("/new.db");
        QVERIFY(::link(QFile::encodeName(p.file).constData(), QFile::encodeName(p.dir + QStringLiteral("/replaced.db")).constData()) == 0);
        QVERIFY(QFile::copy(p.backup, fresh));
        QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(p.file).constData()) == 0);
    }

    // What was saved into the replaced file: read with the WAL set aside beside the database,
    // from copies of both.
    static QStringList savedIntoReplaced(const Place &p)
    {
        const QStringList aside = QDir(p.dir).entryList({QStringLiteral("varnock.db-wal-set-aside-*")});
        const QString read = p.dir + QStringLiteral("/replaced-read.db");
        QFile::remove(read);
        QFile::remove(read + QStringLiteral("-wal"));
        QFile::copy(p.dir + QStringLiteral("/replaced.db"), read);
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
            QVERIFY2(!ws.back()->waitFor(QStringLiteral("ready"), 30000).isEmpty(), qPrintable(ws.back()->output()));
        }
        for (auto &w : ws) {
            if (state != QLatin1String("login")) {
                w->send(QStringLiteral("login"));
                const QJsonObject in = w->waitFor(QStringLiteral("loggedIn"), 10000);
                QVERIFY2(!in.isEmpty() && !in[QStringLiteral("atLogin")].toBool(), qPrintable(w->output()));
            }
            // A save before the copy comes, made through a step (idle after it).
            const qsizetype from = w->events().size();
            w->send(QStringLiteral("save ") + QStringLiteral("before %1").arg(&w - &ws.front()));
            QVERIFY2(!w->waitFor(QStringLiteral("saved"), 10000, from).isEmpty(), qPrintable(w->output()));
        }
        for (auto &w : ws) {
            const qsizetype from = w->events().size();
            w->send(state == QLatin1String("busy") ? QStringLiteral("busy") : QStringLiteral("away"));
            if (state == QLatin1String("modal")) {
                QVERIFY2(!w->waitFor(QStringLiteral("away"), 10000, from).isEmpty(), qPrintable(w->output()));
                w->send(QStringLiteral("modal"));
                QVERIFY2(!w->waitFor(QStringLiteral("modal"), 10000, from).isEmpty(), qPrintable(w->output()));
            }
        }
        QTest::qWait(state == QLatin1String("busy") ? 500 : 2500);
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

        // Each workstation says so; an idle one by its timer, within 2 seconds (and a margin).
        for (size_t i = 0; i < ws.size(); ++i) {
            const QJsonObject box = ws[i]->waitFor(QStringLiteral("box"), 10000, before[i]);
            QVERIFY2(!box.isEmpty(), qPrintable(ws[i]->output()));
            const QString text = box[QStringLiteral("text")].toString();
            QVERIFY2(text.contains(QLatin1String("Varnock has opened the database again by its name")), qPrintable(text));
            if (state != QLatin1String("busy"))
                QVERIFY2(box[QStringLiteral("ms")].toDouble() < 3000, qPrintable(QString::number(box[QStringLiteral("ms")].toDouble())));
        }
        if (state == QLatin1String("busy")) {
            // None stuck: each saves again into the copy.
            QTest::qWait(700);
            for (auto &w : ws)
                w->send(QStringLiteral("stop"));
            for (size_t i = 0; i < ws.size(); ++i) {
                QVERIFY2(!ws[i]->waitFor(QStringLiteral("stopped"), 10000, before[i]).isEmpty(), qPrintable(ws[i]->output()));
                const QList<QJsonObject> &all = ws[i]->events();
                qsizetype afterBox = -1;
                for (qsizetype k = before[i]; k < all.size(); ++k)
                    if (all[k][QStringLiteral("event")].toString() == QLatin1String("box") && afterBox < 0)
                        afterBox = k;
                int savedAfter = 0;
                for (qsizetype k = afterBox; k < all.size(); ++k)
                    savedAfter += all[k][QStringLiteral("event")].toString() == QLatin1String("saved");
                QVERIFY2(savedAfter > 0, qPrintable(ws[i]->output()));
            }
        } else {
            // A save after it goes into the copy (the box answered first).
            for (size_t i = 0; i < ws.size(); ++i) {
                const qsizetype from = ws[i]->events().size();
                if (state == QLatin1String("modal")) {
                    ws[i]->send(QStringLiteral("answer"));
                    QVERIFY2(!ws[i]->waitFor(QStringLiteral("modalClosed"), 10000, from).isEmpty(), qPrintable(ws[i]->output()));
                }
                ws[i]->send(QStringLiteral("save after %1").arg(i));
                QVERIFY2(!ws[i]->waitFor(QStringLiteral("saved"), 10000, from).isEmpty(), qPrintable(ws[i]->output()));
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
            QVERIFY2(!w->waitFor(QStringLiteral("ready"), 30000).isEmpty(), qPrintable(w->output()));
            w->send(QStringLiteral("login"));
            QVERIFY(!w->waitFor(QStringLiteral("loggedIn"), 10000).isEmpty());
            const qsizetype from = w->events().size();
            w->send(QStringLiteral("save before %1").arg(i));
            QVERIFY2(!w->waitFor(QStringLiteral("saved"), 10000, from).isEmpty(), qPrintable(w->output()));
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
            QVERIFY2(!ws[i]->waitFor(QStringLiteral("box"), 10000, before[i]).isEmpty(), qPrintable(ws[i]->output()));
        const Run opened = startProgram(p);
        QVERIFY2(opened.status == 0, qPrintable(opened.err));
        for (auto &w : ws)
            QVERIFY2(w->quit() == 0, qPrintable(w->output()));
        QCOMPARE(fx::rowsOutside(p.file, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
        QCOMPARE(fx::rowsOutside(p.file, "SELECT COUNT(*) FROM UserType WHERE Name LIKE 'copy %'"),
            QStringList{QStringLiteral("300")});
    }

    // The database moved away from under an idle workstation: "Varnock will close" is said once,
    // and the program ends.
    void theClosingBoxComesOnceAndTheProgramEnds()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        const Place p = makePlace(QStringLiteral("gone"));
        Station w(p.dir, QStringLiteral("ws0"));
        QVERIFY2(!w.waitFor(QStringLiteral("ready"), 30000).isEmpty(), qPrintable(w.output()));
        w.send(QStringLiteral("login"));
        QVERIFY(!w.waitFor(QStringLiteral("loggedIn"), 10000).isEmpty());
        QVERIFY(QFile::rename(p.file, p.dir + QStringLiteral("/moved.db")));
        QVERIFY2(w.waitForEnd(10000), qPrintable(w.output()));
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
