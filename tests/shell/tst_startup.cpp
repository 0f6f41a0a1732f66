// Configuration reading, start-up failures, the single copy and the company settings.
#include "Fixture.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "shell/MDI.h"
#include "shell/Startup.h"
#include "shell/core/MainMod.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLockFile>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <functional>
#include <iostream>
#include <sstream>

using Msg::Answer;

// Puts the named environment variables back as they were.
class EnvironmentGuard {
public:
    // Records, for each variable, whether it is set and its value.
    EnvironmentGuard(std::initializer_list<const char *> names)
    {
        for (const char *n : names)
            m_saved.push_back({n, qEnvironmentVariableIsSet(n), qgetenv(n)});
    }
    ~EnvironmentGuard()
    {
        // A variable that was absent is removed again, not set to empty, so the environment is
        // restored exactly.
        for (const Saved &s : m_saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved {
        const char *name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

// An empty value removes the variable, so "" in a data row tests the case where it is missing.
void setOrUnset(const char *name, const QString &value)
{
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value.toLocal8Bit());
}

class tst_startup : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Writes config.txt into its own subfolder, so rows do not share a config or a database, and
    // returns that folder for Startup::Main. The open result is not checked.
    QString writeConfig(const QString &name, const QByteArray &text)
    {
        const QString dir = m_dir.filePath(name);
        QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("/config.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return dir;
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void cleanup() { fx::tearDownStartup(); }

    // Values may be one per line or comma separated. Quotes keep a comma inside the third value,
    // and CR LF endings and surrounding blanks are trimmed. "a,b" parses as two values, and
    // start-up refuses that later.
    void configValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("one per line") << "a\nb\nData Source=x.db\n" << QStringList{"a", "b", "Data Source=x.db"};
        QTest::newRow("one line with commas") << "a,b,Data Source=x.db" << QStringList{"a", "b", "Data Source=x.db"};
        QTest::newRow("quoted third with comma") << "a, b, \"C:\\x,y.db\"" << QStringList{"a", "b", "C:\\x,y.db"};
        QTest::newRow("crlf and blanks") << "  a\r\n\tb\r\nthird\r\n" << QStringList{"a", "b", "third"};
        QTest::newRow("two values") << "a,b" << QStringList{"a", "b"};
    }
    void configValues()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QCOMPARE(MainMod::parseConfigValues(text), values);
    }

    // From a full connect text only the Data Source part is kept; a bare path is taken as it is.
    // Relative paths are resolved against the folder passed in, and backslashes become '/':
    // "data\\shop.db" gives "/prog/data/shop.db".
    void databaseFromConnectText_data()
    {
        QTest::addColumn<QString>("connect");
        QTest::addColumn<QString>("file");
        QTest::newRow("data source") << "PWD=KRW;Data Source=shop.db"
                                     << "/prog/shop.db";
        QTest::newRow("bare path") << "shop.db"
                                   << "/prog/shop.db";
        QTest::newRow("absolute") << "Provider=X;Data Source=/data/shop.db;"
                                  << "/data/shop.db";
        QTest::newRow("backslashes") << "Data Source=data\\shop.db"
                                     << "/prog/data/shop.db";
    }
    void databaseFromConnectText()
    {
        QFETCH(QString, connect);
        QFETCH(QString, file);
        QCOMPARE(MainMod::databaseFileFromConnectText(connect, QStringLiteral("/prog")), file);
    }

    void startupFailures_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QByteArray() << "missing or cannot be read";
        QTest::newRow("two values") << QByteArray("a,b") << "must hold three values";
        QTest::newRow("bad database") << QByteArray("a,b,Data Source=no/such/dir/x.db") << "does not exist";
        QTest::newRow("missing database") << QByteArray("a,b,Data Source=typo.db")
                                          << "typo.db\" does not exist.\n\nCheck the third value of config.txt, or start "
                                             "Varnock once with --create-database";
    }
    void startupFailures()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, message);
        // A null config writes nothing, so the "empty" folder has no config.txt and start-up finds
        // the file missing.
        const QString dir = config.isNull() ? m_dir.filePath(QStringLiteral("empty"))
                                            : writeConfig(QString::fromLatin1(QTest::currentDataTag()), config);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK);
        // Each failure returns 1 after one message whose text contains the row's fragment, and no
        // main window is left.
        QCOMPARE(Startup::Main(dir, m_dir.filePath(QStringLiteral("lock"))), 1);
        QVERIFY2(msgs.seen().value(0).text.contains(message), qPrintable(msgs.seen().value(0).text));
        QVERIFY(!MDI::instance());
        // Refused, not created empty.
        QVERIFY(QDir(dir).entryList({QStringLiteral("*.db")}).isEmpty());
    }

    // config.txt's third value as "Data Source=<file>" or as the bare file, relative to the
    // program's folder or absolute: each starts the program on that file.
    void configuredDatabaseOpens_data()
    {
        QTest::addColumn<QString>("third");
        QTest::addColumn<QString>("file");
        const QString abs = m_dir.filePath(QStringLiteral("srv/varnock/varnock.db"));
        QTest::newRow("data source") << "Data Source=varnock.db"
                                     << "varnock.db";
        QTest::newRow("bare name") << "varnock.db"
                                   << "varnock.db";
        QTest::newRow("bare absolute path") << abs << abs;
        QTest::newRow("quoted absolute path") << QStringLiteral("\"%1\"").arg(abs) << abs;
    }
    // Each row creates the database at the path its third value resolves to, with an administrator
    // and a company row, so start-up reaches login and returns -1. The open connection must then
    // name that exact file.
    void configuredDatabaseOpens()
    {
        QFETCH(QString, third);
        QFETCH(QString, file);
        const QString dir = writeConfig(QStringLiteral("configured-%1").arg(QString::fromLatin1(QTest::currentDataTag())),
            "Varnock\nDesktop\n" + third.toUtf8() + "\n");
        // QDir::filePath returns an absolute file unchanged, so the same line serves relative and
        // absolute rows.
        const QString path = QDir::cleanPath(QDir(dir).filePath(file));
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Removes a file left from an earlier run so the database is created new.
        QFile::remove(path);
        db::open(path);
        MainMod::CreateAdministrator(QStringLiteral("Boss"), QStringLiteral("boss"), QStringLiteral("pw"));
        db::exec(QStringLiteral("INSERT INTO Company (Name) VALUES ('Firm')"));
        db::close();
        fx::ScriptedMessages msgs;
        QCOMPARE(Startup::Main(dir, m_dir.filePath(QStringLiteral("configured.lock"))), -1);
        QCOMPARE(db::connection().databaseName(), path);
        QCOMPARE(db::scalar(QStringLiteral("SELECT Name FROM Company")).toString(), QStringLiteral("Firm"));
        QVERIFY(MDI::instance()->findWindow(QStringLiteral("frmLogin")));
    }

    // --create-database: the missing file is made, then start-up goes on as usual (here to
    // the first administrator, which is declined).
    void createDatabaseMakesMissingFile()
    {
        const QString dir = writeConfig(QStringLiteral("create"), "Varnock\nDesktop\nData Source=new/varnock.db\n");
        QDir(dir).mkpath(QStringLiteral("new"));
        const QString file = dir + QStringLiteral("/new/varnock.db");
        bool askedForAdmin = false;
        // A zero-time timer fires once the modal dialog's event loop runs. It records whether the
        // dialog is frmFirstAdmin and rejects it, so Main returns 0 instead of blocking.
        QTimer::singleShot(0, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                askedForAdmin = QString::fromLatin1(dialog->metaObject()->className()) == QLatin1String("frmFirstAdmin");
                dialog->reject();
            }
        });
        fx::ScriptedMessages msgs;
        // The third argument asks Main to create the missing database file.
        QCOMPARE(Startup::Main(dir, m_dir.filePath(QStringLiteral("create.lock")), true), 0);
        QVERIFY(askedForAdmin);
        QVERIFY(QFileInfo::exists(file));
        db::close();
        db::open(file);
        // The new file has the latest schema and no users, because the administrator was declined.
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM \"User\"")).toInt(), 0);
    }

    // A database a newer build made is refused before anything is written to it, whichever
    // way the program is started.
    void newerDatabaseRefused_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("start") << "start";
        QTest::newRow("--create-database") << "create-database";
        QTest::newRow("--create-admin") << "create-admin";
    }
    // Sets a schema version above the latest and saves the file's bytes. Every way of starting
    // must then refuse with the exact message, leave the database closed, and leave the file byte
    // for byte the same, with any -wal file empty.
    void newerDatabaseRefused()
    {
        QFETCH(QString, start);
        const QString dir = writeConfig(QStringLiteral("newer-") + start, "Varnock\nDesktop\nData Source=v.db\n");
        const QString file = dir + QStringLiteral("/v.db");
        db::open(file);
        // user_version is the SQLite header field the message reports as the schema number.
        db::exec(QStringLiteral("PRAGMA user_version = 99"));
        db::close();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        const QString expected = QStringLiteral("The database \"%1\" was made by a newer Varnock (schema 99); this one "
                                                "knows up to %2. Nothing was changed.")
                                     .arg(QDir::toNativeSeparators(file))
                                     .arg(db::schema::latestVersion());

        // Command-line admin creation reports on std::cerr. Its buffer is swapped for a string
        // stream to capture the text, and the original is put back before any check can return
        // early.
        if (start == QLatin1String("create-admin")) {
            std::ostringstream err;
            std::streambuf *saved = std::cerr.rdbuf(err.rdbuf());
            // The password is read from this stream instead of the terminal.
            QString password = QStringLiteral("pw\n");
            QTextStream input(&password);
            const int status = Startup::CreateAdminFromCommandLine(dir, QStringLiteral("boss"), input);
            std::cerr.rdbuf(saved);
            QCOMPARE(status, 1);
            QCOMPARE(QString::fromStdString(err.str()), QStringLiteral("varnock: ") + expected + QLatin1Char('\n'));
        } else {
            fx::ScriptedMessages msgs;
            msgs.expect(Answer::OK, expected, QStringLiteral("Varnock"));
            QCOMPARE(
                Startup::Main(dir, m_dir.filePath(QStringLiteral("newer.lock")), start == QLatin1String("create-database")), 1);
            QCOMPARE(msgs.seen().size(), 1);
            QVERIFY(!MDI::instance());
        }
        QVERIFY(!db::isOpen());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(f.readAll() == before, "the newer database was written to");
        // A non-empty -wal file would mean writes pending beside the main file.
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")) || QFileInfo(file + QStringLiteral("-wal")).size() == 0);
    }

    // Another program's database (a customer and an invoice table), named by mistake: refused
    // before anything is written, whichever way the program starts, on a file and on a server.
    void foreignDatabaseRefused_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("start");
        // Six rows: a file or a server, times three ways of starting.
        for (const bool server : {false, true})
            for (const char *start : {"start", "create-database", "create-admin"})
                QTest::addRow("%s, %s", server ? "server" : "file", start) << server << QString::fromLatin1(start);
    }
    void foreignDatabaseRefused()
    {
        QFETCH(bool, server);
        QFETCH(QString, start);
        if (server && !fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        // "server, create-admin" becomes "server-create-admin", so it can be used in file and
        // folder names.
        const QString tag = QString::fromLatin1(QTest::currentDataTag())
                                .remove(QLatin1Char(' '))
                                .replace(QLatin1Char(','), QLatin1Char('-'));
        fx::EmptyDb foreign(m_dir.path(), server, tag + QStringLiteral(".db"));
        const QStringList tables{QStringLiteral("CREATE TABLE customer (id integer PRIMARY KEY, name text, salesrep integer)"),
            QStringLiteral("CREATE TABLE invoice (id integer PRIMARY KEY, customer integer, total numeric)"),
            QStringLiteral("INSERT INTO customer (id, name) VALUES (1, 'Kessler Trading')")};
        // What the database holds, read beside the program.
        std::function<QByteArray()> contents;
        // On a server the tables are made over a separate connection. The snapshot lists every
        // relation, with its kind, and every function in the current schema, so anything the
        // program created would change it.
        if (server) {
            for (const QString &sql : tables)
                fx::otherConnectionScalar(sql);
            contents = [] {
                return fx::otherConnectionColumn(
                    QStringLiteral(
                        "SELECT c.relname || ':' || c.relkind::text FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                        "WHERE n.nspname = current_schema() UNION ALL SELECT p.proname FROM pg_proc p JOIN pg_namespace n "
                        "ON n.oid = p.pronamespace WHERE n.nspname = current_schema() ORDER BY 1"))
                    .join(QLatin1Char(','))
                    .toUtf8();
            };
        } else {
            {
                // A separately named connection leaves the program's own connection alone. The
                // inner block destroys the query and the database handle before removeDatabase,
                // which needs them gone.
                QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
                raw.setDatabaseName(foreign.file());
                QVERIFY(raw.open());
                QSqlQuery q(raw);
                for (const QString &sql : tables)
                    QVERIFY2(q.exec(sql), qPrintable(sql));
                q.finish();
                raw.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
            const QString file = foreign.file();
            // The snapshot is the file's bytes plus a marker for each side file that is not empty,
            // so pending writes count as a change too.
            contents = [file] {
                QFile f(file);
                f.open(QIODevice::ReadOnly);
                QByteArray bytes = f.readAll();
                for (const char *side : {"-wal", "-journal"})
                    if (QFileInfo(file + QLatin1String(side)).size() > 0)
                        bytes += side;
                return bytes;
            };
        }
        const QByteArray before = contents();
        // An empty snapshot would make the final comparison prove nothing.
        QVERIFY(!before.isEmpty());

        const QString dir = writeConfig(tag, "Varnock\nDesktop\n" + foreign.connectText().toUtf8() + "\n");
        QString message;
        if (start == QLatin1String("create-admin")) {
            std::ostringstream err;
            std::streambuf *saved = std::cerr.rdbuf(err.rdbuf());
            QString password = QStringLiteral("pw\n");
            QTextStream input(&password);
            const int status = Startup::CreateAdminFromCommandLine(dir, QStringLiteral("boss"), input);
            std::cerr.rdbuf(saved);
            QCOMPARE(status, 1);
            message = QString::fromStdString(err.str());
        } else {
            fx::ScriptedMessages msgs;
            // The text is left open here; the fragment check below tests it.
            msgs.expect(Answer::OK, {}, QStringLiteral("Varnock"));
            QCOMPARE(
                Startup::Main(dir, m_dir.filePath(tag + QStringLiteral(".lock")), start == QLatin1String("create-database")), 1);
            QCOMPARE(msgs.seen().size(), 1);
            message = msgs.seen().first().text;
            QVERIFY(!MDI::instance());
        }
        QVERIFY2(message.contains(QLatin1String("holds tables of another program (customer, invoice) and none of Varnock's")),
            qPrintable(message));
        QVERIFY(!db::isOpen());
        QCOMPARE(contents(), before);
    }

    // A normal start on a database with an administrator and a company returns -1. The main window
    // is up with its title, the settings are loaded, Exit is enabled, LogOff is disabled, and the
    // login window is open.
    void startsToLoginAndRefusesSecondCopy()
    {
        fx::TestDb database(false);
        const QString dir = writeConfig(QStringLiteral("ok"), "Varnock\nDesktop\n" + database.connectText().toUtf8() + "\n");
        MainMod::CreateAdministrator(QStringLiteral("Boss"), QStringLiteral("boss"), QStringLiteral("pw"));
        db::exec(QStringLiteral("INSERT INTO Company (Name, State, KeyPressDelay, InvoicePrintQty) VALUES ('Firm', 'NY', 1.5, 2)"));
        db::close();
        const QString lock = m_dir.filePath(QStringLiteral("varnock.lock"));
        fx::ScriptedMessages msgs;
        QCOMPARE(Startup::Main(dir, lock), -1);
        MDI *mdi = MDI::instance();
        QVERIFY(mdi);
        QCOMPARE(mdi->windowTitle(), QStringLiteral(" Varnock"));
        QCOMPARE(AppState::CompanySettings.Name, QStringLiteral("Firm"));
        QCOMPARE(AppState::CompanySettings.KeyPressDelay, 1.5);
        QCOMPARE(AppState::CompanySettings.InvoicePrintQty, 2);
        QVERIFY(mdi->commandAction(QStringLiteral("Exit"))->isEnabled());
        QVERIFY(!mdi->commandAction(QStringLiteral("LogOff"))->isEnabled());
        QVERIFY(mdi->findWindow(QStringLiteral("frmLogin")));
        QVERIFY(msgs.seen().isEmpty());

        // A second copy while this one holds the lock.
        MainMod::Exiting = true;
        // The main window and the database are gone, but this process still holds the lock file,
        // so the next Main must stop with the "already running" message, with no icon, and return
        // 0.
        delete mdi;
        db::close();
        MainMod::Exiting = false;
        msgs.expect(
            Answer::OK, QStringLiteral("This application is already running."), QStringLiteral("Application Already Running"));
        // The first copy still holds the lock.
        QCOMPARE(Startup::Main(dir, lock), 0);
        QCOMPARE(msgs.seen().size(), 1);
        // The enum is compared as int.
        QCOMPARE(int(msgs.seen().first().icon), int(Msg::Icon::None));
    }

    // One copy per desktop of a user: the lock is in the user's runtime folder, named after
    // the display; without a runtime folder, in the temporary folder under the login name.
    void singleInstanceLockPath_data()
    {
        // Examples: with a runtime folder, DISPLAY ":1" names the lock with "_1" in place of ":1",
        // and a Wayland name takes precedence over DISPLAY. With neither set, the lock name has no
        // display part. Without a runtime folder, the temporary folder is used and the login name
        // comes first: "host:10.0" becomes "clerk-host_10.0".
        QTest::addColumn<bool>("runtimeDir");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("runtime folder, X display") << true << ""
                                                   << ":1"
                                                   << "varnock-_1.lock";
        QTest::newRow("runtime folder, Wayland first") << true << "wayland-0"
                                                       << ":1"
                                                       << "varnock-wayland-0.lock";
        QTest::newRow("runtime folder, no display") << true << ""
                                                    << ""
                                                    << "varnock.lock";
        QTest::newRow("no runtime folder") << false << ""
                                           << "host:10.0"
                                           << "varnock-clerk-host_10.0.lock";
    }
    // The guard restores all four variables when the test ends. USER is fixed to "clerk", so the
    // name-based row does not depend on who runs the test.
    void singleInstanceLockPath()
    {
        QFETCH(bool, runtimeDir);
        QFETCH(QString, wayland);
        QFETCH(QString, display);
        QFETCH(QString, fileName);
        const EnvironmentGuard env{"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "DISPLAY", "USER"};
        const QString runtime = m_dir.filePath(QStringLiteral("run-user"));
        QDir().mkpath(runtime);
        setOrUnset("XDG_RUNTIME_DIR", runtimeDir ? runtime : QString());
        setOrUnset("WAYLAND_DISPLAY", wayland);
        setOrUnset("DISPLAY", display);
        qputenv("USER", "clerk");
        const QString folder = runtimeDir ? runtime : QDir::tempPath();
        QCOMPARE(MainMod::SingleInstanceLockPath(), QDir(folder).filePath(fileName));
    }

    // AcquireSingleInstance takes and keeps the lock for display :5. A second lock file on the
    // same path cannot be taken, while one for :6 can. tryLock(0) does not wait.
    void secondDesktopOfOneUserRunsItsOwnCopy()
    {
        const EnvironmentGuard env{"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "DISPLAY"};
        const QString runtime = m_dir.filePath(QStringLiteral("run-desktops"));
        QDir().mkpath(runtime);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("DISPLAY", ":5");
        QVERIFY(MainMod::AcquireSingleInstance());
        QVERIFY(QFileInfo::exists(runtime + QStringLiteral("/varnock-_5.lock")));
        QLockFile sameDesktop(MainMod::SingleInstanceLockPath());
        QVERIFY(!sameDesktop.tryLock(0));
        qputenv("DISPLAY", ":6");
        QLockFile otherDesktop(MainMod::SingleInstanceLockPath());
        QVERIFY(otherDesktop.tryLock(0));
    }

    // A row that is all nulls loads as an empty name and zeros, and the call returns true. The
    // "stale" name shows that loading overwrites old values. With no row the call returns false.
    void companyRowWithEmptyColumnsLoadsAsEmptyAndZero()
    {
        fx::TestDb database(false);
        db::exec(QStringLiteral("INSERT INTO Company (Name) VALUES (NULL)"));
        AppState::CompanySettings.Name = QStringLiteral("stale");
        QVERIFY(MainMod::LoadCompanyInfo());
        QCOMPARE(AppState::CompanySettings.Name, QString());
        QCOMPARE(AppState::CompanySettings.KeyPressDelay, 0.0);
        QCOMPARE(AppState::CompanySettings.SalesOrderPrintQty, 0);
        db::exec(QStringLiteral("DELETE FROM Company"));
        QVERIFY(!MainMod::LoadCompanyInfo());
    }

    // DropTable on a missing table must not throw or spoil an open transaction. The insert and
    // commit that follow prove the transaction survived.
    void dropTableIgnoresMissing()
    {
        fx::TestDb database(false);
        db::exec(QStringLiteral("CREATE TABLE tmpWork (A INTEGER)"));
        MainMod::DropTable(QStringLiteral("tmpWork"));
        // Dropping it again fails quietly, also inside a save (where a failed statement would
        // spoil the rest on a server).
        db::Transaction tx;
        MainMod::DropTable(QStringLiteral("tmpWork"));
        db::exec(QStringLiteral("INSERT INTO Zone (Name) VALUES ('North')"));
        tx.commit();
        // The table really is gone after the first drop.
        QVERIFY_THROWS_EXCEPTION(db::Error, db::exec(QStringLiteral("SELECT COUNT(*) FROM tmpWork")));
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Zone")).toInt(), 1);
    }
};

QTEST_MAIN(tst_startup)
#include "tst_startup.moc"
