// The program ended otherwise than by File > Exit closes the database as File > Exit does: sent
// SIGTERM (a logout, a shutdown), SIGHUP (its session gone) or SIGINT, or its display gone (an X
// server of its own killed, as a lost remote session leaves it). The built program starts on a
// database of an older step, which it brings up to date into the WAL, and waits at its login
// window; once ended, the WAL is empty and the database file alone (a copy of it) is whole and at
// the latest step. So does the set-up in a terminal (no display) ended as it waits for an answer.
#include "Fixture.h"
#include "OldDatabase.h"
#include "OutsideProgram.h"

#include "db/Schema.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {
enum class End { Terminate, HangUp, Interrupt, DisplayGone };

// An X server of the test's own, on a display number it picks itself.
class OwnDisplay {
public:
    OwnDisplay()
    {
        m_server.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        const QDeadlineTimer watchdog(30000);
        while (!m_server.canReadLine() && m_server.state() != QProcess::NotRunning && !watchdog.hasExpired())
            m_server.waitForReadyRead(100);
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_name = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~OwnDisplay() { kill(); }
    OwnDisplay(const OwnDisplay &) = delete;
    OwnDisplay &operator=(const OwnDisplay &) = delete;
    QString name() const { return m_name; }
    // Gone at once, as a crash of the display or a lost remote session leaves it.
    void kill()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.kill();
        m_server.waitForFinished(30000);
    }
    // A top-level window of that title is on the display.
    bool shows(const QString &title) const
    {
        QProcess look;
        look.start(QStringLiteral("xwininfo"),
            {QStringLiteral("-display"), m_name, QStringLiteral("-root"), QStringLiteral("-children")});
        look.waitForFinished(30000);
        return QString::fromUtf8(look.readAllStandardOutput()).contains(QLatin1Char('"') + title + QLatin1Char('"'));
    }

private:
    QProcess m_server;
    QString m_name;
};

// The program in a folder of its own, config.txt beside it naming the database there
// (varnock.db); empty when it cannot be put there.
QString programIn(const QString &folder)
{
    const QString program = folder + QStringLiteral("/varnock");
    if (::link(VARNOCK_PROGRAM, QFile::encodeName(program).constData()) != 0
        && !QFile::copy(QStringLiteral(VARNOCK_PROGRAM), program))
        return {};
    QFile config(folder + QStringLiteral("/config.txt"));
    if (!config.open(QIODevice::WriteOnly) || config.write("Varnock\nDesktop\nData Source=varnock.db\n") < 0)
        return {};
    return program;
}
} // namespace

class tst_endings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { fx::initTestCase(); }

    void endedWhileTheWalHoldsWork_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("status"); // the program's
        // A signal's end says so: 128 and its number, as a shell gives.
        QTest::newRow("SIGTERM") << int(End::Terminate) << 128 + SIGTERM;
        QTest::newRow("SIGHUP") << int(End::HangUp) << 128 + SIGHUP;
        QTest::newRow("SIGINT") << int(End::Interrupt) << 128 + SIGINT;
        // Qt's X11 platform ends the process with exit(1) when its display goes.
        QTest::newRow("its display gone") << int(End::DisplayGone) << 1;
    }
    void endedWhileTheWalHoldsWork()
    {
        QFETCH(int, end);
        QFETCH(int, status);
        const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/run")));
        QVERIFY(QFile::setPermissions(folder + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString program = programIn(folder);
        QVERIFY(!program.isEmpty());
        // At step 13, with its company and a user who can log in: the program starts at the login
        // window, once it has brought the database up to date.
        const QString file = folder + QStringLiteral("/varnock.db");
        QVERIFY(fx::makeDatabaseAtStep(file, 13, [](QSqlQuery &q) {
            return q.exec(QStringLiteral("INSERT INTO Company (Name) VALUES ('Acme Supply')"))
                   && q.exec(QStringLiteral(
                       "INSERT INTO \"User\" (Name, Username, Password, Type, Inactive) VALUES ('Boss', 'boss', 'x', 'Admin', 0)"));
        }));

        std::unique_ptr<OwnDisplay> display;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/run")); // its single-instance lock
        if (End(end) == End::DisplayGone) {
            display = std::make_unique<OwnDisplay>();
            QVERIFY2(!display->name().isEmpty(), "Xvfb did not start");
            env.insert(QStringLiteral("DISPLAY"), display->name());
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, {});
        QVERIFY(p.waitForStarted(30000));

        // The update is committed into the WAL (as another workstation reads the database); on a
        // display, the main window is up.
        const QString wal = file + QStringLiteral("-wal");
        const QStringList latest{QString::number(db::schema::latestVersion())};
        const auto updated = [&] { return QFileInfo(wal).size() > 32 && fx::rowsOutside(file, "PRAGMA user_version") == latest; };
        const QDeadlineTimer watchdog(120000);
        while (!updated() && p.state() == QProcess::Running && !watchdog.hasExpired())
            QTest::qWait(20);
        QVERIFY2(updated(), "the update at start did not reach the WAL");
        // The file alone is still at the older step.
        const QString before = folder + QStringLiteral("/before.db");
        QVERIFY(QFile::copy(file, before));
        QCOMPARE(fx::rowsOutside(before, "PRAGMA user_version"), QStringList{QStringLiteral("13")});
        if (display) {
            while (!display->shows(QStringLiteral(" Varnock")) && p.state() == QProcess::Running && !watchdog.hasExpired())
                QTest::qWait(20);
            QVERIFY(display->shows(QStringLiteral(" Varnock")));
        }

        // Still running (a signal to a process that has gone would go to the test's own group).
        QVERIFY2(p.state() == QProcess::Running && p.processId() > 0, p.readAll().constData());
        switch (End(end)) {
        case End::Terminate: QCOMPARE(::kill(pid_t(p.processId()), SIGTERM), 0); break;
        case End::HangUp: QCOMPARE(::kill(pid_t(p.processId()), SIGHUP), 0); break;
        case End::Interrupt: QCOMPARE(::kill(pid_t(p.processId()), SIGINT), 0); break;
        case End::DisplayGone: display->kill(); break;
        }
        QVERIFY(p.waitForFinished(120000));

        QCOMPARE(QFileInfo(wal).size(), 0);
        const QString copy = folder + QStringLiteral("/copy.db");
        QVERIFY(QFile::copy(file, copy));
        QCOMPARE(fx::rowsOutside(copy, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
        QCOMPARE(fx::rowsOutside(copy, "PRAGMA user_version"), latest);
        QCOMPARE(fx::rowsOutside(copy, "SELECT Username FROM \"User\""), QStringList{QStringLiteral("boss")});
        // It ended as File > Exit ends it, with the signal's status (a signal), or with Qt's own.
        const QByteArray said = p.readAll();
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == status,
            qPrintable(QStringLiteral("ended with %1 (%2): %3")
                           .arg(p.exitCode())
                           .arg(p.exitStatus() == QProcess::NormalExit ? "exit" : "crash", QString::fromLocal8Bit(said))));
    }

    // On a machine without a display the set-up is done in the terminal: the program brings the
    // database up to date and, with no user yet, asks there for the first administrator. Ended
    // as it waits (its terminal closed, Ctrl+C, a shutdown), the database is closed as at any end:
    // the WAL is empty and the file alone is at the latest step; the terminal shows what is typed
    // again (it did not while the password was asked for), and the exit status says the signal.
    // --create-admin, ended as it asks for the password before it opens the database, leaves the
    // database as it was.
    void endedInTheTerminalSetUp_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("createAdmin");
        QTest::addColumn<QByteArray>("at"); // the question it is ended at
        QTest::newRow("SIGHUP") << SIGHUP << false << QByteArray("Login name:");
        QTest::newRow("SIGTERM") << SIGTERM << false << QByteArray("Login name:");
        QTest::newRow("SIGINT") << SIGINT << false << QByteArray("Login name:");
        QTest::newRow("SIGINT at the password") << SIGINT << false << QByteArray("Password:");
        QTest::newRow("--create-admin, SIGTERM at the password") << SIGTERM << true << QByteArray("Password:");
    }
    void endedInTheTerminalSetUp()
    {
        QFETCH(int, number);
        QFETCH(bool, createAdmin);
        QFETCH(QByteArray, at);
        const QString folder = m_dir.filePath(QStringLiteral("terminal-") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        const QString program = programIn(folder);
        QVERIFY(!program.isEmpty());
        // At step 13, with its company and no user: the set-up asks for the first administrator.
        const QString file = folder + QStringLiteral("/varnock.db");
        QVERIFY(fx::makeDatabaseAtStep(
            file, 13, [](QSqlQuery &q) { return q.exec(QStringLiteral("INSERT INTO Company (Name) VALUES ('Acme Supply')")); }));

        // The program on a terminal of its own, without a display.
        const QByteArray path = QFile::encodeName(program);
        int terminal = -1;
        const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        QVERIFY(pid >= 0);
        if (pid == 0) {
            for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"})
                ::unsetenv(name);
            if (createAdmin)
                ::execl(path.constData(), path.constData(), "--create-admin", "boss", static_cast<char *>(nullptr));
            else
                ::execl(path.constData(), path.constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        const QByteArray terminalName = ::ptsname(terminal);
        QByteArray said;
        const QDeadlineTimer watchdog(120000);
        const auto awaitQuestion = [&](const QByteArray &question) {
            while (!said.contains(question) && !watchdog.hasExpired()) {
                pollfd fd{terminal, POLLIN, 0};
                if (::poll(&fd, 1, 100) > 0) {
                    char buffer[512];
                    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
                    if (n <= 0)
                        break;
                    said.append(buffer, n);
                }
            }
            return said.contains(question);
        };
        QVERIFY2(awaitQuestion(createAdmin ? at : QByteArray("Login name:")), said.constData());
        if (!createAdmin && at == "Password:") {
            QCOMPARE(::write(terminal, "boss\n", 5), ssize_t(5));
            QVERIFY2(awaitQuestion(at), said.constData());
        }
        const QString wal = file + QStringLiteral("-wal");
        const QStringList latest{QString::number(db::schema::latestVersion())};
        if (!createAdmin) {
            QVERIFY(QFileInfo(wal).size() > 32);
            QCOMPARE(fx::rowsOutside(file, "PRAGMA user_version"), latest);
        }

        QCOMPARE(::kill(pid, number), 0);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // The terminal as it was before the password was asked for.
        const int again = ::open(terminalName.constData(), O_RDWR | O_NOCTTY);
        termios settings{};
        const bool read = again >= 0 && ::tcgetattr(again, &settings) == 0;
        if (again >= 0)
            ::close(again);
        ::close(terminal);

        QCOMPARE(QFileInfo(wal).size(), 0);
        const QString copy = folder + QStringLiteral("/copy.db");
        QVERIFY(QFile::copy(file, copy));
        QCOMPARE(fx::rowsOutside(copy, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
        QCOMPARE(fx::rowsOutside(copy, "PRAGMA user_version"), createAdmin ? QStringList{QStringLiteral("13")} : latest);
        QCOMPARE(fx::rowsOutside(copy, "SELECT COUNT(*) FROM \"User\""), QStringList{QStringLiteral("0")});
        QVERIFY(read);
        QVERIFY2(settings.c_lflag & ECHO, "the terminal was left not showing what is typed");
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 128 + number,
            qPrintable(QStringLiteral("status %1: %2").arg(status).arg(QString::fromLocal8Bit(said))));
    }
};

QTEST_GUILESS_MAIN(tst_endings)
#include "tst_endings.moc"
