// Start-up on a database server: each bad connection gives its message and exit status 1,
// through the real start-up path; --create-database and --create-admin on a server.
#include "Fixture.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "platform/core/AppSettings.h"
#include "shell/MDI.h"
#include "shell/Startup.h"
#include "shell/core/MainMod.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using Msg::Answer;

namespace {
// A socket that takes connections and never answers them: a server that hangs.
class SilentServer {
public:
    // Creates a Unix stream socket, binds it in the folder under the socket name a PostgreSQL
    // client looks for on port 5432, and listens without ever accepting. A client's connect is
    // queued by the kernel, but no byte ever comes back. m_ok is true only when all three calls
    // succeed.
    explicit SilentServer(const QString &folder)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray path = (folder + QStringLiteral("/.s.PGSQL.5432")).toLocal8Bit();
        // qstrncpy copies at most sizeof sun_path bytes and always ends the copy with a
        // terminator.
        qstrncpy(a.sun_path, path.constData(), sizeof a.sun_path);
        // The && chain short-circuits. bind runs only on a valid descriptor, and listen runs only
        // after a successful bind, so m_ok stays false after the first failing step.
        m_ok = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(m_fd, 4) == 0;
    }
    // Closes the listening descriptor, which ends every queued connection. The socket file stays
    // in the folder, which lies inside the test's temporary directory.
    ~SilentServer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Tests check this before relying on the socket, so a failed bind is caught before a
    // misleading "does not answer" result.
    bool ok() const { return m_ok; }

private:
    // -1 means no descriptor was made; the destructor closes only a non-negative one.
    int m_fd = -1;
    // Stays false unless socket, bind and listen all succeed.
    bool m_ok = false;
};
} // namespace

// Start-up tests share one temporary directory. Each case writes its own named subfolder holding
// config.txt, and its own lock file beside it, so cases do not see each other's settings or locks.
// cleanup resets the process-wide state that cases change.
class tst_serverstartup : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Makes m_dir/<name> and writes a three-line config.txt: "Varnock", "Desktop", and the
    // connection text. It returns that folder for Startup to read. For example, name "refused"
    // gives m_dir/refused/config.txt.
    QString writeConfig(const QString &name, const QString &third)
    {
        const QString dir = m_dir.filePath(name);
        QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("/config.txt"));
        f.open(QIODevice::WriteOnly);
        f.write("Varnock\nDesktop\n" + third.toUtf8() + "\n");
        return dir;
    }

    // Starts the program on the connection text; returns its exit status and the one message.
    int start(const QString &name, const QString &third, QString &message, bool createDatabase = false)
    {
        // Each call rewrites the config, so the same name can be reused with a different
        // connection text, as wrongPassword does.
        const QString dir = writeConfig(name, third);
        // Scripts one OK answer for the single error message a failed start shows.
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK);
        // The lock file lies beside the case's folder, not inside it, and is named after the case.
        const int status = Startup::Main(dir, m_dir.filePath(name + QStringLiteral(".lock")), createDatabase);
        // value(0) gives a default entry when no message was shown. In that case message becomes
        // empty and every contains() check on it fails.
        message = msgs.seen().value(0).text;
        return status;
    }

    // Runs a statement on another database of the test server as its owner (the test's own
    // user); gives the first value of its first row.
    QString adminOf(const QString &database, const QString &sql)
    {
        // One named connection is kept across calls. It is reopened only when a different database
        // is asked for or the connection is closed, so repeated snapshots of the same database
        // reuse it.
        const QString name = QStringLiteral("extension-admin");
        QSqlDatabase d = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                      : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // Closing first lets the same QSqlDatabase handle move to another database name.
        if (d.databaseName() != database || !d.isOpen()) {
            d.close();
            const fx::ServerSetting s = fx::testServer();
            d.setHostName(s.host);
            // A port of zero or less leaves the driver's default port in place.
            if (s.port > 0)
                d.setPort(s.port);
            d.setDatabaseName(database);
            d.setUserName(s.user);
            if (!d.open())
                QTest::qFail(qPrintable(d.lastError().text()), __FILE__, __LINE__);
        }
        QSqlQuery q(d);
        if (!q.exec(sql))
            QTest::qFail(qPrintable(sql + QStringLiteral(": ") + q.lastError().text()), __FILE__, __LINE__);
        // With no row, the result is an empty string. A snapshot of an empty result therefore
        // still compares equal to another empty one.
        return q.next() ? q.value(0).toString() : QString();
    }

    // Prefixes the driver and the test server's host to the rest. For example, rest
    // "Database=v;UID=u" gives "Driver=PostgreSQL;Server=<host>;Database=v;UID=u".
    QString server(const QString &rest)
    {
        const fx::ServerSetting s = fx::testServer();
        return QStringLiteral("Driver=PostgreSQL;Server=%1;%2").arg(s.host, rest);
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    // Runs after every case. It undoes the start-up state, the 2-second timeout set by
    // serverThatHangsTimesOut, and the password override set by wrongPassword, so later cases
    // start from the defaults.
    void cleanup()
    {
        fx::tearDownStartup();
        db::setConnectTimeoutSeconds(10);
        AppSettings::clearOverrides();
    }

    // Pins the default that cleanup restores after each case.
    void connectTimeoutIsTenSeconds() { QCOMPARE(db::connectTimeoutSeconds(), 10); }

    // A key the server form does not take stops the start before anything is reached.
    void connectionTextRefused()
    {
        QString message;
        // Timeout is not accepted in the server form, so the start fails on the text alone. The
        // /nowhere folder is never tried.
        QCOMPARE(start(QStringLiteral("refused"), QStringLiteral("Server=/nowhere;Database=v;Timeout=5"), message), 1);
        // The message names the refused key in quotes.
        QVERIFY2(message.contains(QLatin1String("\"Timeout\"")), qPrintable(message));
        // No main window was made and no connection was left open.
        QVERIFY(!MDI::instance());
        QVERIFY(!db::isOpen());
    }

    void serverNotThere()
    {
        // The folder exists but holds no socket, so the connect fails at once instead of timing
        // out.
        const QString folder = m_dir.filePath(QStringLiteral("no-server"));
        QDir().mkpath(folder);
        QString message;
        QCOMPARE(start(QStringLiteral("absent"), QStringLiteral("Server=%1;Database=varnock").arg(folder), message), 1);
        QVERIFY2(message.contains(QStringLiteral("The database server at the socket folder %1 does not answer").arg(folder)),
            qPrintable(message));
        QVERIFY(!MDI::instance());
    }

    // A server that takes the connection and never answers: given up after the timeout,
    // never a hang (the watchdog is far beyond the 2 seconds set, on a busy machine too).
    void serverThatHangsTimesOut()
    {
        const QString folder = m_dir.filePath(QStringLiteral("hanging"));
        QDir().mkpath(folder);
        // Must outlive the start, so the socket exists while Startup waits on it.
        SilentServer silent(folder);
        QVERIFY(silent.ok());
        // The message reports the configured timeout, so "waits 2 seconds" here follows from this
        // value.
        db::setConnectTimeoutSeconds(2);
        QElapsedTimer waited;
        waited.start();
        QString message;
        QCOMPARE(start(QStringLiteral("hanging"), QStringLiteral("Server=%1;Database=varnock").arg(folder), message), 1);
        QVERIFY2(message.contains(QLatin1String("does not answer (Varnock waits 2 seconds)")), qPrintable(message));
        // 30000 ms is only a watchdog against a hang; the real wait is about the 2 seconds set.
        QVERIFY2(waited.elapsed() < 30000, qPrintable(QString::number(waited.elapsed())));
    }

    void wrongPassword()
    {
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        const QString user = qEnvironmentVariable("VARNOCK_TEST_PG_PASSWORD_USER");
        if (user.isEmpty())
            QSKIP("needs a user of the test server who logs in with a password (./test.sh makes one)");
        const QString text = server(QStringLiteral("Database=%1;UID=%2").arg(fx::testServer().database, user));
        // Overrides the password the start sends, without touching a settings file.
        AppSettings::setOverride(QStringLiteral("Database/Password"), QStringLiteral("not-the-one"));
        QString message;
        QCOMPARE(start(QStringLiteral("wrong-password"), text, message), 1);
        QVERIFY2(message.contains(QStringLiteral("refused the login of \"%1\": the password is wrong").arg(user)), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("Database/Password")), qPrintable(message));
        // The installation's password (KRW, the default) is the one it gives: past the login,
        // that user finds no tables of the program in its schema.
        AppSettings::clearOverrides();
        // With the override gone, the installation's password is sent. Failing on missing tables,
        // past the login, shows that password was accepted.
        QCOMPARE(start(QStringLiteral("right-password"), text, message), 1);
        QVERIFY2(message.contains(QLatin1String("holds no Varnock tables")), qPrintable(message));
    }

    // settings.ini without a password: the default was sent, and the message says so.
    void wrongDefaultPassword()
    {
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        const QString user = qEnvironmentVariable("VARNOCK_TEST_PG_KEYED_USER");
        if (user.isEmpty())
            QSKIP("needs a user of the test server whose password is not the default (./test.sh makes one)");
        // Precondition: no password is configured, so the message must explain that the default
        // was sent.
        QVERIFY(AppSettings::databasePasswordIsDefault());
        QString message;
        QCOMPARE(start(QStringLiteral("default-password"),
                     server(QStringLiteral("Database=%1;UID=%2").arg(fx::testServer().database, user)), message),
            1);
        QVERIFY2(message.contains(QStringLiteral("refused the login of \"%1\": the password is wrong. settings.ini beside the "
                                                 "program has no password, so Varnock sent its default one")
                                      .arg(user)),
            qPrintable(message));
        // The message shows the settings.ini lines to add, indented.
        QVERIFY2(message.contains(QLatin1String("[Database]\n    Password=")), qPrintable(message));
        QVERIFY(!MDI::instance());
    }

    // A workstation the server's pg_hba.conf does not let in.
    void notLetIn()
    {
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        const QString user = qEnvironmentVariable("VARNOCK_TEST_PG_BARRED_USER");
        if (user.isEmpty())
            QSKIP("needs a user the test server never lets in (./test.sh makes one)");
        QString message;
        QCOMPARE(start(QStringLiteral("not-let-in"), server(QStringLiteral("Database=%1;UID=%2").arg(fx::testServer().database, user)),
                     message),
            1);
        QVERIFY2(message.contains(QStringLiteral("does not let \"%1\" in from this workstation: no line of its pg_hba.conf "
                                                 "admits the workstation's address")
                                      .arg(user)),
            qPrintable(message));
        // The server's own rejection text is included beneath the explanation.
        QVERIFY2(message.contains(QLatin1String("pg_hba.conf rejects connection")), qPrintable(message));
    }

    // A statement of the start-up that the server refuses for want of a right: said in words
    // (who must grant what), the server's own text below, exit status 1, nothing written.
    void missingRights_data()
    {
        // Six rows: missing table rights for each of three start modes, the missing extension for
        // the two modes that create tables, and missing ownership for a plain start.
        QTest::addColumn<QString>("lacking");
        QTest::addColumn<QString>("start");
        for (const char *start : {"start", "create-database", "create-admin"})
            QTest::addRow("rights on the tables, %s", start) << "tables" << QString::fromLatin1(start);
        // Without --create-database an empty database is refused before the extension is needed.
        for (const char *start : {"create-database", "create-admin"})
            QTest::addRow("the citext extension, %s", start) << "extension" << QString::fromLatin1(start);
        // A user granted the tables, at a start that must bring them up to date: only their owner may.
        QTest::addRow("the tables' ownership, start") << "owner" << QStringLiteral("start");
    }
    void missingRights()
    {
        QFETCH(QString, lacking);
        QFETCH(QString, start);
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        const QString user = qEnvironmentVariable("VARNOCK_TEST_PG_PASSWORD_USER");
        if (user.isEmpty())
            QSKIP("needs a user of the test server who logs in with a password (./test.sh makes one)");
        // A per-row folder and lock name, e.g. "rights-tables-start".
        const QString tag = QStringLiteral("rights-%1-%2").arg(lacking, start);
        QString connectText;
        QStringList expected;
        std::function<QString()> contents;
        std::unique_ptr<fx::EmptyDb> tables;
        // The process id keeps the scratch database name distinct between concurrent runs.
        const QString extensionDb = QStringLiteral("noext_%1").arg(QCoreApplication::applicationPid());
        // Gone afterwards, also when a check fails.
        const auto dropExtensionDb = [extensionDb] {
            if (QSqlDatabase::contains(QStringLiteral("extension-admin"))) {
                QSqlDatabase::database(QStringLiteral("extension-admin"), false).close();
                QSqlDatabase::removeDatabase(QStringLiteral("extension-admin"));
            }
            fx::serverAdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(extensionDb));
        };
        // The guard runs when the function returns, also after a failed check returns early, so
        // the scratch database never outlives the row.
        const auto dropAtEnd = qScopeGuard([&] {
            if (lacking == QLatin1String("extension"))
                dropExtensionDb();
        });
        if (lacking == QLatin1String("owner")) {
            // Varnock's tables, made by their owner at the step before this build's; the user may
            // read and write them, as the owner granted, and make tables in the schema, as the owner
            // of the database may.
            tables = std::make_unique<fx::EmptyDb>(m_dir.path(), true);
            // Opening as the owner makes the tables. Setting the version one below latest forces
            // the start to run an update that only the owner may run.
            tables->open();
            db::exec(QStringLiteral("UPDATE SchemaVersion SET Version = ?"), {db::schema::latestVersion() - 1});
            // Closed so that Startup makes its own connection as the other user.
            db::close();
            const QString schema = fx::otherConnectionScalar(QStringLiteral("SELECT current_schema()")).toString();
            // The owner is the fixture's own user, named in the expected advice.
            const QString owner = fx::otherConnectionScalar(QStringLiteral("SELECT current_user")).toString();
            // Table and sequence grants cover only what exists now. CREATE on the schema mirrors
            // what a database owner may do, so only ownership is missing.
            for (const QString &grant : {QStringLiteral("GRANT USAGE, CREATE ON SCHEMA \"%1\" TO %2"),
                     QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA \"%1\" TO %2"),
                     QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA \"%1\" TO %2")})
                fx::otherConnectionScalar(grant.arg(schema, user));
            connectText = server(QStringLiteral("Database=%1;UID=%2").arg(fx::testServer().database, user));
            expected << QStringLiteral("The database user \"%1\" may not bring Varnock's tables in the schema \"%2\" of the "
                                       "database \"%3\" up to date: that changes the tables, their sequences and views and "
                                       "Varnock's functions there, and only their owner may change them, the database user "
                                       "\"%4\" (owning the database is not enough). Start Varnock for this once as \"%4\"")
                            .arg(user, schema, fx::testServer().database, owner)
                     << QStringLiteral("must be owner of function varnock_autonumber_above");
            // Snapshot of the schema's relation names plus the version. An update that ran even in
            // part would change one of them.
            contents = [] {
                return fx::otherConnectionColumn(
                           QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                          "WHERE n.nspname = current_schema() ORDER BY 1"))
                           .join(QLatin1Char(','))
                       + QLatin1Char('|')
                       + fx::otherConnectionScalar(QStringLiteral("SELECT MAX(Version) FROM SchemaVersion")).toString();
            };
        } else if (lacking == QLatin1String("tables")) {
            // Varnock's tables, made by their owner; the user may use the schema, no more.
            tables = std::make_unique<fx::EmptyDb>(m_dir.path(), true);
            tables->open();
            db::close();
            const QString schema = fx::otherConnectionScalar(QStringLiteral("SELECT current_schema()")).toString();
            // Only USAGE is granted, so the first read of SchemaVersion is denied.
            fx::otherConnectionScalar(QStringLiteral("GRANT USAGE ON SCHEMA \"%1\" TO %2").arg(schema, user));
            connectText = server(QStringLiteral("Database=%1;UID=%2").arg(fx::testServer().database, user));
            expected << QStringLiteral("The database user \"%1\" has no right to read and write Varnock's tables in the schema "
                                       "\"%2\" of the database \"%3\". The owner of the tables must grant them:")
                            .arg(user, schema, fx::testServer().database)
                     << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2;").arg(schema, user)
                     << QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2;").arg(schema, user)
                     << QStringLiteral("permission denied for table schemaversion");
            // Also counts users, so an admin created by --create-admin would show.
            contents = [] {
                return fx::otherConnectionColumn(
                           QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                          "WHERE n.nspname = current_schema() ORDER BY 1"))
                           .join(QLatin1Char(','))
                       + QLatin1Char('|') + fx::otherConnectionScalar(QStringLiteral("SELECT COUNT(*) FROM \"User\"")).toString()
                       + QLatin1Char('|')
                       + fx::otherConnectionScalar(QStringLiteral("SELECT MAX(Version) FROM SchemaVersion")).toString();
            };
        } else {
            // A database without citext, whose public schema the user may make tables in, but
            // which the user does not own.
            dropExtensionDb();
            // Made by the server administrator, so the test user does not own it and may not add
            // citext.
            fx::serverAdminExec(QStringLiteral("CREATE DATABASE %1").arg(extensionDb));
            // Lets the user make tables in public, so only the extension stands in the way.
            adminOf(extensionDb, QStringLiteral("GRANT CREATE, USAGE ON SCHEMA public TO %1").arg(user));
            connectText = server(QStringLiteral("Database=%1;UID=%2").arg(extensionDb, user));
            expected << QStringLiteral("The database user \"%1\" may not add the citext extension to the database \"%2\", and "
                                       "Varnock's tables need it. The database's owner or the server's administrator must run")
                            .arg(user, extensionDb)
                     << QStringLiteral("    CREATE EXTENSION citext;\n\nin that database (psql -d %1)").arg(extensionDb)
                     << QStringLiteral("permission denied to create extension \"citext\"");
            // Snapshot through the admin connection: the public relations, whether citext is
            // installed, and the count of public functions.
            contents = [this, extensionDb] {
                return adminOf(
                    extensionDb, QStringLiteral("SELECT (SELECT string_agg(c.relname, ',') FROM pg_class c JOIN pg_namespace n "
                                                "ON n.oid = c.relnamespace WHERE n.nspname = 'public') || '|' || "
                                                "(SELECT COUNT(*) FROM pg_extension WHERE extname = 'citext') || '|' || "
                                                "(SELECT COUNT(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                                "WHERE n.nspname = 'public')"));
            };
        }
        // Taken before the start, to show afterwards that nothing was written.
        const QString before = contents();

        QString message;
        const QString dir = writeConfig(tag, connectText);
        // --create-admin reports on standard error, not in a message box, so that stream is
        // captured instead.
        if (start == QLatin1String("create-admin")) {
            std::ostringstream err;
            // The old buffer is restored right after the call and before any check, so a failing
            // check cannot leave std::cerr redirected.
            std::streambuf *saved = std::cerr.rdbuf(err.rdbuf());
            // The password as typed on standard input, ended by a newline.
            QByteArray typed("Secret 1\n");
            QTextStream input(&typed);
            const int status = Startup::CreateAdminFromCommandLine(dir, QStringLiteral("boss"), input);
            std::cerr.rdbuf(saved);
            QCOMPARE(status, 1);
            message = QString::fromStdString(err.str());
        } else {
            fx::ScriptedMessages msgs;
            // Scripts one OK answer for the single error message.
            msgs.expect(Answer::OK, {}, QStringLiteral("Varnock"));
            QCOMPARE(
                Startup::Main(dir, m_dir.filePath(tag + QStringLiteral(".lock")), start == QLatin1String("create-database")), 1);
            message = msgs.seen().value(0).text;
            QVERIFY(!MDI::instance());
        }
        // Each part is checked separately, and a failure prints the part with the whole message.
        for (const QString &part : expected)
            QVERIFY2(message.contains(part), qPrintable(QStringLiteral("%1\n--- in ---\n%2").arg(part, message)));
        // Owning the database does not let a user change what another made in it.
        QVERIFY2(!message.contains(QLatin1String("ALTER DATABASE")), qPrintable(message));
        // Even a refused start must close what it opened.
        QVERIFY(!db::isOpen());
        // An unchanged snapshot shows the refused start wrote nothing.
        QCOMPARE(contents(), before);
    }

    // A database user granted Varnock's tables but not the saves' marks (granted table by table
    // after the update made them): whichever way it starts, it is told once, in words, that its
    // saves go unmarked, before it saves anything.
    void aUserWhoMayNotMarkIsToldAtEachStart_data()
    {
        // The same database is started three ways: with the windows, with the terminal set-up, and
        // with --create-admin.
        QTest::addColumn<QString>("start");
        QTest::newRow("windows") << "start";
        QTest::newRow("the terminal set-up") << "terminal";
        QTest::newRow("--create-admin") << "create-admin";
    }
    void aUserWhoMayNotMarkIsToldAtEachStart()
    {
        QFETCH(QString, start);
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        const QString user = qEnvironmentVariable("VARNOCK_TEST_PG_PASSWORD_USER");
        if (user.isEmpty())
            QSKIP("needs a user of the test server who logs in with a password (./test.sh makes one)");
        // The tables are made as their owner, then closed so the start connects as the other user.
        fx::EmptyDb tables(m_dir.path(), true);
        tables.open();
        db::close();
        const QString schema = fx::otherConnectionScalar(QStringLiteral("SELECT current_schema()")).toString();
        // The order matters. The table grant covers SaveMarks and SaveMarksPruned too, and the
        // final REVOKE takes exactly those two back.
        for (const char *grant : {"GRANT USAGE ON SCHEMA \"%1\" TO %2",
                 "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA \"%1\" TO %2",
                 "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA \"%1\" TO %2",
                 "REVOKE ALL ON \"%1\".SaveMarks, \"%1\".SaveMarksPruned FROM %2"})
            fx::otherConnectionScalar(QString::fromLatin1(grant).arg(schema, user));
        const QString dir = writeConfig(QStringLiteral("unmarked-") + start,
            server(QStringLiteral("Database=%1;UID=%2").arg(fx::testServer().database, user)));

        // Every message is answered OK, however many come, so a repeated warning is counted
        // instead of failing a script.
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        // Captured because the terminal and --create-admin paths write to these streams.
        std::ostringstream out, err;
        {
            std::streambuf *savedOut = std::cout.rdbuf(out.rdbuf());
            std::streambuf *savedErr = std::cerr.rdbuf(err.rdbuf());
            // Restores both streams when the block ends, also when a check inside returns early.
            const auto restored = qScopeGuard([&] {
                std::cout.rdbuf(savedOut);
                std::cerr.rdbuf(savedErr);
            });
            if (start == QLatin1String("start")) {
                // The first administrator is not given: the start ends there.
                QTimer::singleShot(0, [] {
                    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                        dialog->reject();
                });
                QCOMPARE(Startup::Main(dir, m_dir.filePath(QStringLiteral("unmarked.lock")), false), 0);
            } else if (start == QLatin1String("terminal")) {
                // No terminal to ask for the first administrator at: it says how to add one.
                QCOMPARE(Startup::SetUpInTerminal(dir, false), 1);
            } else {
                QByteArray typed("Secret 1\n");
                QTextStream input(&typed);
                // Starting this way creates the administrator and succeeds.
                QCOMPARE(Startup::CreateAdminFromCommandLine(dir, QStringLiteral("boss"), input), 0);
            }
        }
        // Message texts and both captured streams are joined, so the count covers every channel
        // the start can use.
        const QString said = msgs.texts().join(QLatin1Char('\n')) + QLatin1Char('\n') + QString::fromStdString(out.str())
                             + QString::fromStdString(err.str());
        // Exactly once: zero fails, and so does a repeat.
        QVERIFY2(said.count(QStringLiteral("may not write the marks")) == 1,
            qPrintable(QStringLiteral("told %1 times that its saves go unmarked; it said:\n%2")
                           .arg(said.count(QStringLiteral("may not write the marks")))
                           .arg(said)));
    }

    void missingDatabaseSaysHowToCreateIt()
    {
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        QString message;
        // Even with --create-database the start fails, because that flag never creates the
        // database itself; the message names createdb.
        QCOMPARE(start(QStringLiteral("missing"), server(QStringLiteral("Database=no_such_shop")), message, true), 1);
        QVERIFY2(message.contains(QLatin1String("The database \"no_such_shop\" does not exist on the server")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("createdb -O ")) && message.contains(QLatin1String("--create-database")),
            qPrintable(message));
        QVERIFY(!MDI::instance());
    }

    // --create-database makes the tables in an empty database it reaches, never the database
    // itself; without it an empty database is refused, as a missing file is.
    void createDatabaseOnServer()
    {
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        // A database on the test server whose connection text has no Varnock tables behind it
        // until the start or open() makes them.
        fx::EmptyDb empty(m_dir.path(), true);
        QString message;
        // The plain start refuses it and points to --create-database.
        QCOMPARE(start(QStringLiteral("empty"), empty.connectText(), message), 1);
        QVERIFY2(message.contains(QLatin1String("holds no Varnock tables")) && message.contains(QLatin1String("--create-database")),
            qPrintable(message));

        const QString dir = writeConfig(QStringLiteral("create"), empty.connectText());
        bool askedForAdmin = false;
        // Fires in the first modal dialog's event loop and records whether it asks for the first
        // administrator. Rejecting it lets Main return 0.
        QTimer::singleShot(0, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                askedForAdmin = QString::fromLatin1(dialog->metaObject()->className()) == QLatin1String("frmFirstAdmin");
                dialog->reject();
            }
        });
        // No answers are scripted, so any message shows up in seen().
        fx::ScriptedMessages msgs;
        // The flag is true: the tables are made, then the first-administrator dialog is shown and
        // rejected.
        QCOMPARE(Startup::Main(dir, m_dir.filePath(QStringLiteral("create.lock")), true), 0);
        QVERIFY(askedForAdmin);
        QVERIFY(msgs.seen().isEmpty());
        // The start that ended closed what it opened.
        QVERIFY(!db::isOpen());
        // Reopened only to inspect what the start made.
        empty.open();
        QCOMPARE(db::engine(), db::Engine::PostgreSQL);
        // The created schema is at the newest version.
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        // Pins the row count the creation leaves in Permission.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Permission")).toInt(), 47);
    }

    // A database a newer build brought to a later step is refused as a newer file is, and
    // nothing is written to it.
    void newerSchemaOnServerRefused()
    {
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        fx::EmptyDb empty(m_dir.path(), true);
        empty.open();
        // 99 is above any version this build knows.
        db::exec(QStringLiteral("UPDATE SchemaVersion SET Version = 99"));
        // Taken so that an unchanged count after the start shows no user was added.
        const qint64 users = db::scalar(QStringLiteral("SELECT COUNT(*) FROM \"User\"")).toLongLong();
        db::close();
        QString message;
        // --create-database is passed, and still the newer schema is refused.
        QCOMPARE(start(QStringLiteral("newer"), empty.connectText(), message, true), 1);
        QVERIFY2(message.contains(QStringLiteral("was made by a newer Varnock (schema 99); this one knows up to %1. Nothing was changed.")
                                      .arg(db::schema::latestVersion())),
            qPrintable(message));
        QVERIFY(!MDI::instance());
        QVERIFY(!db::isOpen());
        // Checked through another connection, because the start left db closed.
        QCOMPARE(fx::otherConnectionScalar(QStringLiteral("SELECT MAX(Version) FROM SchemaVersion")).toInt(), 99);
        QCOMPARE(fx::otherConnectionScalar(QStringLiteral("SELECT COUNT(*) FROM \"User\"")).toLongLong(), users);
    }

    void createAdminOnServer()
    {
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        fx::EmptyDb empty(m_dir.path(), true);
        const QString dir = writeConfig(QStringLiteral("admin"), empty.connectText());
        QByteArray typed("Secret 1\n");
        QTextStream input(&typed);
        // Reads the password line from input, creates the user, and returns 0.
        QCOMPARE(Startup::CreateAdminFromCommandLine(dir, QStringLiteral("boss"), input), 0);
        // --create-admin closes the connection it opened.
        QVERIFY(!db::isOpen());
        empty.open();
        // The username is stored as BOSS while the command was given "boss", and the lookup here
        // matches the stored form.
        QCOMPARE(db::scalar(QStringLiteral("SELECT Type FROM \"User\" WHERE Username = 'BOSS'")).toString(),
            QStringLiteral("Admin"));
        // Authenticating with the typed name and password succeeds, so the stored password matches
        // "Secret 1".
        QVERIFY(MainMod::Authenticate(QStringLiteral("boss"), QStringLiteral("Secret 1")).has_value());
    }
};

QTEST_MAIN(tst_serverstartup)
#include "tst_serverstartup.moc"
