// The program itself on a machine without a display (a server machine): --create-database
// makes the database (on a server: its tables) and ends, --create-admin adds the first
// administrator, a first run asks for that administrator at the terminal, and a file that
// cannot be the database is refused in words. Started as a process of its own with no display
// and no Qt platform named.
#include "Fixture.h"
#include "OutsideProgram.h"

#include "db/Database.h"
#include "db/Schema.h"

#include "shell/core/MainMod.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Run as this user where the test runs as root, who could write any file anyway.
constexpr uid_t kNobody = 65534;

// What a folder holds: each name with its bytes.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        QFile f(dir.filePath(name));
        out[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    return out;
}
} // namespace

class tst_headless : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The program in a folder of its own, beside the config.txt that names `connectText`:
    // config.txt is read from the program's folder.
    QString install(const QString &name, const QString &connectText)
    {
        const QString dir = m_dir.filePath(name);
        QDir().mkpath(dir);
        const QString program = dir + QStringLiteral("/varnock");
        // A hard link where the folders share a file system, else a copy.
        if (::link(VARNOCK_PROGRAM, QFile::encodeName(program).constData()) != 0
            && !QFile::copy(QStringLiteral(VARNOCK_PROGRAM), program))
            QTest::qFail("the program cannot be put in the test's folder", __FILE__, __LINE__);
        QFile config(dir + QStringLiteral("/config.txt"));
        config.open(QIODevice::WriteOnly);
        config.write("Varnock\nDesktop\n" + connectText.toUtf8() + "\n");
        return program;
    }

    struct Run {
        int status = -1;
        QString out, err;
    };
    // `unprivileged`: as an ordinary user, not as root.
    static Run run(const QString &program, const QStringList &args, const QByteArray &input = {}, bool unprivileged = false)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
        if (unprivileged && ::geteuid() == 0)
            p.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                    ::_exit(126);
            });
        p.start(program, args);
        if (!p.waitForStarted(30000))
            return {};
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        Run r;
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase()
    {
        fx::initTestCase();
        // The program may run as another user: it must reach its folder.
        QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0);
    }

    void createDatabaseWithoutDisplay_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }
    void createDatabaseWithoutDisplay()
    {
        QFETCH(bool, server);
        if (server && !fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        fx::EmptyDb empty(m_dir.filePath(name), server, QStringLiteral("shop.db"));
        const QString program = install(name, empty.connectText());

        const Run made = run(program, {QStringLiteral("--create-database")});
        QVERIFY2(made.status == 0, qPrintable(made.err));
        QVERIFY2(made.out.contains(QLatin1String("holds Varnock's tables, up to date")), qPrintable(made.out));
        QVERIFY2(made.out.contains(QLatin1String("--create-admin LOGIN")), qPrintable(made.out));

        const Run admin = run(program, {QStringLiteral("--create-admin"), QStringLiteral("boss")}, "Secret 1\n");
        QVERIFY2(admin.status == 0, qPrintable(admin.err));
        // Once more: nothing to make, and a user is there.
        const Run again = run(program, {QStringLiteral("--create-database")});
        QVERIFY2(again.status == 0, qPrintable(again.err));
        QVERIFY2(!again.out.contains(QLatin1String("--create-admin")), qPrintable(again.out));

        empty.open();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Permission")).toInt(), 47);
        QCOMPARE(
            db::scalar(QStringLiteral("SELECT Type FROM \"User\" WHERE Username = 'boss'")).toString(), QStringLiteral("Admin"));
        db::close();
    }

    // Made on a new file and ended: the database file alone holds what was made (a copy of it
    // taken then has the tables and the administrator), and what stays beside it holds nothing.
    void aNewFileHoldsTheDatabaseItself_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("admins");
        QTest::newRow("--create-admin") << QStringList{QStringLiteral("--create-admin"), QStringLiteral("boss")}
                                        << QByteArray("Secret 1\n") << 1;
        QTest::newRow("--create-database") << QStringList{QStringLiteral("--create-database")} << QByteArray() << 0;
    }
    void aNewFileHoldsTheDatabaseItself()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, admins);
        const QString name = QStringLiteral("new-file") + args.first();
        const QString program = install(name, QStringLiteral("Data Source=shop.db"));
        const QString file = m_dir.filePath(name + QStringLiteral("/shop.db"));
        const Run made = run(program, args, input);
        QVERIFY2(made.status == 0, qPrintable(made.err));

        const QString copy = m_dir.filePath(name + QStringLiteral("/copy.db"));
        QVERIFY(QFile::copy(file, copy));
        QCOMPARE(fx::rowsOutside(copy, "SELECT COUNT(*) FROM Permission"), QStringList{QStringLiteral("47")});
        QCOMPARE(fx::rowsOutside(copy, "SELECT COUNT(*) FROM \"User\" WHERE Username = 'boss' AND Type = 'Admin'"),
            QStringList{QString::number(admins)});
        QCOMPARE(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
    }

    // A database file that cannot be used is refused at start in words, SQLite's own text
    // below, with exit status 1, and nothing is written: not to the file, and nothing beside it.
    // An empty file is taken for a missing one, which only --create-database makes.
    void startRefusesTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // the file's; null: a database of the program's
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("engineText");
        QTest::addColumn<bool>("throughLink"); // config.txt names a link, in a folder that can be written, to the file
        QTest::addColumn<int>("damageAt"); // a database of the program's with that byte spoiled; -1: none
        QTest::newRow("not a database") << QByteArray("Minutes of the meeting\n").repeated(300) << 0666 << 0777
                                        << "is not a database: Varnock's database is an SQLite file"
                                        << "file is not a database" << false << -1;
        QTest::newRow("an empty file") << QByteArray("") << 0666 << 0777
                                       << "is an empty file (0 bytes), not a database.\n\nCheck the third value of "
                                          "config.txt, or start Varnock once with --create-database"
                                       << "" << false << -1;
        QTest::newRow("a read-only file") << QByteArray() << 0444 << 0777
                                          << "Varnock cannot write to the database file" << "attempt to write a readonly database"
                                          << false << -1;
        QTest::newRow("a folder that cannot be written") << QByteArray() << 0666 << 0555
                                                         << "Varnock cannot make files in the folder"
                                                         << "attempt to write a readonly database" << false << -1;
        // SQLite makes its files beside the file itself: the message names that folder.
        QTest::newRow("a link into a folder that cannot be written")
            << QByteArray() << 0666 << 0555 << "Varnock cannot make files in the folder \"%1\""
            << "attempt to write a readonly database" << true << -1;
        // The first page's tree spoiled: SQLite reads the file, finds it damaged and writes nothing
        // into it (its WAL and index, and the turn file, may be left beside it, empty of saves).
        QTest::newRow("a damaged file") << QByteArray() << 0666 << 0777 << "cannot be read: SQLite finds it damaged"
                                        << "database disk image is malformed" << false << 100;
    }
    void startRefusesTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(QString, words);
        QFETCH(QString, engineText);
        QFETCH(bool, throughLink);
        QFETCH(int, damageAt);
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString program =
            install(name, throughLink ? QStringLiteral("Data Source=links/shop.db") : QStringLiteral("Data Source=data/shop.db"));
        const QString folder = m_dir.filePath(name + QStringLiteral("/data"));
        if (throughLink) {
            QVERIFY(QDir().mkpath(m_dir.filePath(name + QStringLiteral("/links"))));
            QVERIFY(::chmod(QFile::encodeName(m_dir.filePath(name + QStringLiteral("/links"))).constData(), 0777) == 0);
            QVERIFY(QFile::link(QStringLiteral("../data/shop.db"), m_dir.filePath(name + QStringLiteral("/links/shop.db"))));
            words = words.arg(folder);
        }
        const QString file = folder + QStringLiteral("/shop.db");
        QVERIFY(QDir().mkpath(folder));
        if (bytes.isNull()) {
            db::open(file);
            db::close();
            // What the close leaves beside the file: the turn file, the WAL (emptied) and its index.
            for (const char *suffix : {"-turn", "-wal", "-shm"})
                QFile::remove(file + QLatin1String(suffix));
            if (damageAt >= 0) {
                QFile f(file);
                QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(damageAt) && f.write("\xff", 1) == 1);
            }
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // The user the program runs as owns the file; the modes say what it may do.
        if (::geteuid() == 0)
            QVERIFY(::chown(QFile::encodeName(file).constData(), kNobody, kNobody) == 0);
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(fileMode)) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
        const auto before = contents(folder);
        QCOMPARE(before.keys(), QStringList{QStringLiteral("shop.db")});

        const Run r = run(program, {}, {}, true);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.startsWith(QLatin1String("varnock: ")) && r.err.contains(words), qPrintable(r.err));
        if (!engineText.isEmpty())
            QVERIFY2(r.err.contains(QStringLiteral("\n\n") + engineText), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QMap<QString, QByteArray> after = contents(folder);
        if (damageAt >= 0) {
            QVERIFY(after.value(QStringLiteral("shop.db-wal"), QByteArray()).isEmpty());
            for (const char *suffix : {"-wal", "-shm", "-turn"})
                after.remove(QStringLiteral("shop.db") + QLatin1String(suffix));
        }
        QCOMPARE(after, before);
    }

    // A first run where no display is, as ./run.sh makes it (config.txt naming a database that
    // is not there yet, here an empty file): the database is made and the first administrator is
    // asked for at the terminal, the password unseen; then a start says it needs a display and
    // ends, instead of waiting for a window.
    void firstRunAsksForTheAdministratorAtTheTerminal()
    {
        const QString program = install(QStringLiteral("first-run"), QStringLiteral("Data Source=shop.db"));
        const QString file = m_dir.filePath(QStringLiteral("first-run/shop.db"));
        {
            QFile empty(file);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        int terminal = -1, typed = -1;
        QVERIFY(::openpty(&terminal, &typed, nullptr, nullptr, nullptr) == 0);
        ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
        ::fcntl(typed, F_SETFD, FD_CLOEXEC);
        ::fcntl(terminal, F_SETFL, O_NONBLOCK);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
        p.setChildProcessModifier([typed] { ::dup2(typed, STDIN_FILENO); });
        p.start(program, {QStringLiteral("--create-database")});
        QVERIFY(p.waitForStarted(30000));
        QByteArray asked, echoed;
        // Types `line` once the program has asked `prompt` on standard error.
        auto answer = [&](const QByteArray &prompt, const QByteArray &line) {
            const QDeadlineTimer deadline(30000);
            while (!asked.contains(prompt) && !deadline.hasExpired() && p.state() == QProcess::Running) {
                p.waitForReadyRead(100);
                asked += p.readAllStandardError();
            }
            if (!asked.contains(prompt))
                return false;
            return ::write(terminal, line.constData(), size_t(line.size())) == line.size();
        };
        QVERIFY2(answer("Login name: ", "boss\n"), asked.constData());
        QVERIFY2(answer("Password: ", "Secret 1\n"), asked.constData());
        QVERIFY(p.waitForFinished(60000));
        char buffer[4096];
        for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
            echoed.append(buffer, n);
        ::close(terminal);
        ::close(typed);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        asked += p.readAllStandardError();
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, asked.constData());
        QVERIFY2(out.contains(QLatin1String("No user can log in yet: enter the first administrator.")), qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("Administrator \"boss\" created.")), qPrintable(out));
        QVERIFY2(echoed.contains("boss") && !echoed.contains("Secret"), echoed.constData());

        db::open(file);
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        const auto login = MainMod::Authenticate(QStringLiteral("boss"), QStringLiteral("Secret 1"));
        QVERIFY(login);
        QCOMPARE(login->type, QStringLiteral("Admin"));
        db::close();

        // The next start, with a user to log in, has nothing to ask and no window to show.
        const Run next = run(program, {});
        QVERIFY2(next.status == 0, qPrintable(next.err));
        QVERIFY2(next.out.contains(QLatin1String("Varnock's windows need a display")), qPrintable(next.out));
    }

    // What cannot be made is said on standard error, with exit status 1, still without a display.
    void createDatabaseFailsWithMessage()
    {
        const QString program = install(QStringLiteral("missing-folder"), QStringLiteral("Data Source=no/such/folder/shop.db"));
        const Run r = run(program, {QStringLiteral("--create-database")});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.startsWith(QLatin1String("varnock: The database ")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_headless)
#include "tst_headless.moc"
