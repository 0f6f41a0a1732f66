/*
 * Prepares the test process and its databases for the program under test. initTestCase sets
 * process-wide defaults once: a message-box handler that fails the test, a fixed locale and date,
 * and failing transaction and exception watches. Each TestDb or EmptyDb then opens either a SQLite
 * file or, when VARNOCK_TEST_ENGINE is postgresql, a schema of its own on the test server, and
 * records it in g_schema so a second connection (kOther) can watch the same data as another
 * workstation would. Server schemas are handed back on teardown and emptied for the next TestDb
 * when their fingerprint is unchanged. The remaining helpers make statements fail through
 * triggers, set and read autonumbers, add users and log in, and answer message boxes from a
 * script.
 */
#include "Fixture.h"

#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Schema.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "orders/frmOrderEntry.h"
#include "orders/frmOrderNavigator.h"
#include "purchasing/frmPurchaseOrderEntry.h"
#include "purchasing/frmPurchaseOrderNavigator.h"
#include "purchasing/frmVendorEntry.h"
#include "shell/MDI.h"
#include "shell/Startup.h"
#include "platform/TypeAhead.h"
#include "shell/core/MainMod.h"
#include "platform/core/Passwords.h"
#include "platform/FileDialogs.h"
#include "platform/TransactionWatch.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlDriver>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace fx {

namespace {
// A box shown while a transaction is open keeps it open (on SQLite the file's write lock) until
// somebody answers: no command may ask anything once its save has begun.
void refuseBoxInTransaction(const Msg::Request &r)
{
    // Both the default handler and the scripted one call this, so a box shown mid-transaction
    // fails the test even when a script would have answered it.
    if (db::inTransaction())
        QTest::qFail(qPrintable(QStringLiteral("message box \"%1\" (%2) shown inside a transaction").arg(r.text, r.title)),
            __FILE__, __LINE__);
}

// A box no script answers would wait for a click that never comes: it fails the test at once,
// saying what it showed.
Msg::Answer unscriptedBox(const Msg::Request &r)
{
    refuseBoxInTransaction(r);
    QTest::qFail(qPrintable(QStringLiteral("unscripted message box \"%1\" (%2)").arg(r.text, r.title)), __FILE__, __LINE__);
    // qFail does not leave this function, so the caller still gets an answer: No where the box
    // asks yes/no (with or without Cancel), OK for every other kind.
    return r.buttons == Msg::Buttons::YesNo || r.buttons == Msg::Buttons::YesNoCancel ? Msg::Answer::No : Msg::Answer::OK;
}
} // namespace

// Each call reinstalls the handlers and defaults; the windows are registered only on the first
// call in the process.
void initTestCase(const QDate &today)
{
    // The default until a ScriptedMessages replaces it; that object's destructor puts this handler
    // back.
    Msg::setHandler(unscriptedBox);
    // A fixed locale, so text that the program formats with the default locale is the same on
    // every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Every date the program reads from Clock is this one, so date-dependent results repeat from
    // run to run.
    Clock::setToday(today);
    Passwords::useFastHashingForTests();
    // The tests run an optimised build: a transaction left open must still stop them.
    TransactionWatch::setMode(TransactionWatch::Mode::Fail);
    TransactionWatch::install();
    FileDialogs::install();
    // And so must an exception that reaches the application's last-resort catch (in the test
    // programs that run on the program's own application object).
    VarnockApplication::setLastResort(VarnockApplication::LastResort::Fail);
    // Settings are pointed at a file that no test machine has.
    AppSettings::setFile(QStringLiteral("/nonexistent/varnock-test-settings.ini"));
    // A real exit would make every later event loop of the test return at once.
    MainMod::EndEventLoop = [] {};
    // Local static: a second test case in the same process skips registering the windows again.
    static bool registered = false;
    if (!registered) {
        registerAllWindows();
        registered = true;
    }
}

// Makes the database look like an older schema step. Example: step 5 drops every non-work table
// whose since is 6 or more, then stores 5 as the version.
void setSchemaStep(int step)
{
    for (const db::TableDef &t : db::tableDefs())
        if (t.since > step && !t.workTable)
            db::exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(t.name));
    if (onServer())
        db::exec(QStringLiteral("UPDATE SchemaVersion SET Version = ?"), {step});
    else
        db::exec(QStringLiteral("PRAGMA user_version = %1").arg(step));
}

bool onServer()
{
    // Any other value, or none, means SQLite; the comparison ignores case.
    return qEnvironmentVariable("VARNOCK_TEST_ENGINE").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

// Polls pg_locks every 10 ms for up to 30 s for a lock that the given backend has asked for and
// not been granted. Returns true as soon as one exists, false on timeout. This works on the server
// alone.
bool waitsForALock(qint64 backend)
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (db::scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND pid = ?"), {backend}).toLongLong() > 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// Works on either engine. Each round first asks answered(), so a writer that finished without
// having to wait ends the loop with false rather than running out the 30 s.
bool waitsToWrite(qint64 backend, const QString &file, const std::function<bool()> &answered)
{
    const auto waiting = [&] {
        if (onServer())
            return db::scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND pid = ?"), {backend}).toLongLong()
                   > 0;
        // A waiter's mark: an exclusive lock on one of the bytes from 1 on (db/FairWait.cpp).
        const int fd = ::open(
            QFile::encodeName(QFileInfo(file).canonicalFilePath() + QStringLiteral("-turn")).constData(), O_RDONLY | O_CLOEXEC);
        // No turn file means nobody has marked a wait yet.
        if (fd < 0)
            return false;
        // A read-lock probe conflicts only with an exclusive lock. Because it is an
        // open-file-description lock, it also sees marks held through other descriptors in this
        // same process.
        struct flock probe = {};
        probe.l_type = F_RDLCK;
        probe.l_whence = SEEK_SET;
        // Byte 0 is left out; the probe covers bytes 1 to 256.
        probe.l_start = 1;
        probe.l_len = 256;
        // When nothing conflicts, fcntl sets l_type to F_UNLCK; any other type means a waiter
        // holds a mark.
        const bool marked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        ::close(fd);
        return marked;
    };
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (answered())
            return false;
        if (waiting())
            return true;
    }
    return false;
}

// Only checks that a host is given; it does not try to connect.
bool serverAvailable()
{
    return qEnvironmentVariableIsSet("VARNOCK_TEST_PG_HOST");
}

ServerSetting testServer()
{
    ServerSetting s;
    s.host = qEnvironmentVariable("VARNOCK_TEST_PG_HOST");
    // An unset or non-numeric variable gives 0, which later code reads as the driver's default
    // port.
    s.port = qEnvironmentVariableIntValue("VARNOCK_TEST_PG_PORT");
    // Falls back to varnock_test when no database name is given.
    s.database = qEnvironmentVariable("VARNOCK_TEST_PG_DATABASE", QStringLiteral("varnock_test"));
    s.user = qEnvironmentVariable("VARNOCK_TEST_PG_USER");
    return s;
}

namespace {
const char *kAdmin = "fx-admin";
const char *kOther = "fx-other";
// Shared by TestDb, EmptyDb and otherConnectionQuery. It is empty whenever no server schema is
// open.
QString g_schema; // the schema of the open test database, on the server

// Copies the test server settings into the form that db::open takes for the program's own
// connection.
db::Server programServer()
{
    const ServerSetting t = testServer();
    db::Server s;
    s.host = t.host;
    s.port = t.port;
    s.database = t.database;
    s.user = t.user;
    return s;
}

// An already open connection of that name is returned as it is, so the schema argument applies
// only when the connection is first made.
QSqlDatabase serverConnection(const char *name, const QString &schema)
{
    if (QSqlDatabase::contains(QLatin1String(name))) {
        QSqlDatabase d = QSqlDatabase::database(QLatin1String(name));
        if (d.isOpen())
            return d;
    }
    const ServerSetting t = testServer();
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QLatin1String(name));
    d.setHostName(t.host);
    // A port of 0 leaves the driver's default in place.
    if (t.port > 0)
        d.setPort(t.port);
    d.setDatabaseName(t.database);
    d.setUserName(t.user);
    if (!d.open())
        QTest::qFail(qPrintable(QStringLiteral("the test server cannot be reached: %1").arg(d.lastError().text())), __FILE__,
            __LINE__);
    // Keeps NOTICE messages, such as the ones DROP ... IF EXISTS raises, out of the test output.
    QSqlQuery(d).exec(QStringLiteral("SET client_min_messages TO warning"));
    // With no schema only public is searched; otherwise the quoted schema comes first and public
    // after it.
    QSqlQuery(d).exec(QStringLiteral("SET search_path TO %1").arg(schema.isEmpty() ? QStringLiteral("public")
                                                                                      : QStringLiteral("\"%1\", public").arg(schema)));
    return d;
}

// Runs on the admin connection, whose search path is public alone. A failure fails the test,
// citing the statement and the server's error.
void adminExec(const QString &sql)
{
    QSqlQuery q(serverConnection(kAdmin, {}));
    if (!q.exec(sql))
        QTest::qFail(qPrintable(QStringLiteral("%1: %2").arg(sql, q.lastError().text())), __FILE__, __LINE__);
}

} // namespace

void serverAdminExec(const QString &sql)
{
    adminExec(sql);
}

// Forgets both named connections, so the next use connects afresh.
void forgetServerConnections()
{
    for (const char *name : {kAdmin, kOther})
        if (QSqlDatabase::contains(QLatin1String(name)))
            QSqlDatabase::removeDatabase(QLatin1String(name));
}

namespace {
// A schema of the test database of its own; the program's connections reach it through
// PGOPTIONS, which libpq reads (child processes inherit it).
void useSchema(const QString &schema)
{
    // Every later libpq connection of this process and its children starts with this schema first
    // on its search path.
    qputenv("PGOPTIONS", QStringLiteral("-c search_path=%1,public").arg(schema).toUtf8());
}

// Named from the process id and a counter. Example: the third schema of process 4711 is t_4711_3,
// which keeps test programs running at the same time apart. A leftover schema of that name is
// dropped first.
QString newSchema()
{
    static int counter = 0;
    const QString schema = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    adminExec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema));
    adminExec(QStringLiteral("CREATE SCHEMA \"%1\"").arg(schema));
    useSchema(schema);
    return schema;
}

// The second connection is forgotten before the drop, so the next otherConnection query opens a
// new one.
void dropSchema(const QString &schema)
{
    if (QSqlDatabase::contains(QLatin1String(kOther)))
        QSqlDatabase::removeDatabase(QLatin1String(kOther));
    adminExec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema));
}

// Making a schema's tables takes the server far longer than emptying them, so a test
// program keeps one schema and empties it for each test, as long as the test before left
// its tables, triggers and functions as they were made (the names of all of them).
QString g_reusable;
// Fingerprint of the first schema this process made. Set once, by the first TestDb.
QString g_madeFingerprint;

// MD5 over three sorted name lists in the schema: relations with their kind, triggers, and
// functions. A trigger that failStatements added, or a table that setSchemaStep dropped, changes
// it. Returns empty if the query fails.
QString fingerprint(const QString &schema)
{
    QSqlQuery q(serverConnection(kAdmin, {}));
    q.prepare(QStringLiteral(
        "SELECT md5(COALESCE((SELECT string_agg(relname || ':' || relkind::text, ',' ORDER BY relname) FROM pg_class c "
        "JOIN pg_namespace n ON c.relnamespace = n.oid WHERE n.nspname = ?), '') || '|' || "
        "COALESCE((SELECT string_agg(tgname, ',' ORDER BY tgname) FROM pg_trigger t JOIN pg_class c ON t.tgrelid = c.oid "
        "JOIN pg_namespace n ON c.relnamespace = n.oid WHERE n.nspname = ?), '') || '|' || "
        "COALESCE((SELECT string_agg(proname, ',' ORDER BY proname) FROM pg_proc p JOIN pg_namespace n "
        "ON p.pronamespace = n.oid WHERE n.nspname = ?), ''))"));
    q.addBindValue(schema);
    q.addBindValue(schema);
    q.addBindValue(schema);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

// Empties the schema's tables and puts the fixed rows back, numbering from 1 again; in one
// round trip (emptying by TRUNCATE makes new files for every table and index, far slower).
bool emptySchema(const QString &schema)
{
    // As this build empties them: the database refuses a write to some tables from a connection
    // that does not say it knows the newest schema (db/Dialect.h).
    QStringList sql{QStringLiteral("SET search_path TO \"%1\", public").arg(schema),
        db::schema::tellStepStatement(),
        QStringLiteral("BEGIN")};
    // Work tables are neither emptied nor renumbered.
    for (const db::TableDef &t : db::tableDefs()) {
        if (t.workTable)
            continue;
        // Lower case, because unquoted names fold to lower case on PostgreSQL.
        const QString table = t.name.toLower();
        // On the server the change counter is a view of the change numbers' sequence.
        if (table == QLatin1String("changecounter")) {
            // With is_called true at 0, the next change number drawn is 1.
            sql << QStringLiteral("SELECT setval('changenumbers', 0, true)");
            continue;
        }
        sql << QStringLiteral("DELETE FROM \"%1\"").arg(table);
        // Numbered from 1 again: by its autonumber, or by its rowid (a table of the server alone has none).
        if (t.autoKey() || !t.serverOnly)
            sql << QStringLiteral("SELECT setval(pg_get_serial_sequence('\"%1\"', '%2'), 1, false)")
                       .arg(table, t.autoKey() ? t.autoKey()->name.toLower() : QStringLiteral("rowid"));
        // The fixed rows go in after the reset, so any number they draw starts again at 1.
        sql += t.seed;
    }
    // The stored step is set to this build's latest, then read back below to prove the whole batch
    // ran.
    sql << QStringLiteral("UPDATE schemaversion SET version = %1").arg(db::schema::latestVersion()) << QStringLiteral("COMMIT")
        << QStringLiteral("SET search_path TO public");
    QSqlQuery q(serverConnection(kAdmin, {}));
    // The driver reports the first statement's outcome alone: the step stored tells whether all
    // of them ran (a guarded table's delete is refused where a test left the schema at a later
    // step than this build's).
    if (q.exec(sql.join(QStringLiteral(";\n")))
        && q.exec(QStringLiteral("SELECT MAX(version) FROM \"%1\".schemaversion").arg(schema)) && q.next()
        && q.value(0).toInt() == db::schema::latestVersion())
        return true;
    // A failed batch can leave the admin connection inside its BEGIN. This undoes it and restores
    // the search path, so dropSchema can still use the connection.
    q.exec(QStringLiteral("ROLLBACK"));
    q.exec(QStringLiteral("SET search_path TO public"));
    return false;
}

// Reuse needs the reference fingerprint, a matching fingerprint and a successful empty. Otherwise
// the held schema is dropped and a fresh one made. The holder is cleared first, so a schema is
// never handed out twice.
QString takeSchema()
{
    if (!g_reusable.isEmpty()) {
        const QString schema = g_reusable;
        g_reusable.clear();
        if (!g_madeFingerprint.isEmpty() && fingerprint(schema) == g_madeFingerprint && emptySchema(schema)) {
            useSchema(schema);
            return schema;
        }
        dropSchema(schema);
    }
    return newSchema();
}

// Holds at most one schema: a schema still held from before is dropped. The post routine,
// registered once, drops the last one and removes the admin connection when the application object
// is destroyed.
void giveBackSchema(const QString &schema)
{
    if (!g_reusable.isEmpty())
        dropSchema(g_reusable);
    g_reusable = schema;
    static bool registered = false;
    if (!registered) {
        registered = true;
        qAddPostRoutine([] {
            if (!g_reusable.isEmpty())
                dropSchema(g_reusable);
            g_reusable.clear();
            QSqlDatabase::removeDatabase(QLatin1String(kAdmin));
        });
    }
}

// Example: host db1, database varnock_test, port 5432 and no user give
// "Driver=PostgreSQL;Server=db1;Database=varnock_test;Port=5432". Port 0 and an empty user are
// left out.
QString serverConnectText()
{
    const ServerSetting t = testServer();
    QString text = QStringLiteral("Driver=PostgreSQL;Server=%1;Database=%2").arg(t.host, t.database);
    if (t.port > 0)
        text += QStringLiteral(";Port=%1").arg(t.port);
    if (!t.user.isEmpty())
        text += QStringLiteral(";UID=%1").arg(t.user);
    return text;
}
} // namespace

// Clears the process-wide flags that one test could leave set for the next. The TestDb constructor
// and destructor and tearDownStartup call it.
void resetState()
{
    AppState::resetState();
    MainMod::Exiting = false;
    frmOrderNavigator::OrderNavigatorOpen = false;
    frmPurchaseOrderNavigator::PurchaseOrderNavigatorOpen = false;
    frmOrderEntry::CopyingOrder = false;
    frmPurchaseOrderEntry::CopyingPurchaseOrder = false;
    frmVendorEntry::VendorEntryFromPurchaseOrder = false;
    Neighbours::CustomerEntryFromOrder = false;
    Neighbours::ItemEntryFromOrder = false;
    Neighbours::ItemEntryFromPurchaseOrder = false;
    Neighbours::OrderEntryFromShipment = false;
    TransactionWatch::reset();
}

// For tests that ran the program's own startup. Exiting is set before the main window is deleted,
// then the database is closed, the single-instance hold released and the flags cleared.
void tearDownStartup()
{
    if (MDI *m = MDI::instance()) {
        MainMod::Exiting = true;
        delete m;
    }
    db::close();
    MainMod::ReleaseSingleInstance();
    resetState();
}

// Flags are cleared before anything opens. On the server the schema, reused or new, is recorded in
// g_schema for the second connection.
TestDb::TestDb(bool withMainWindow)
{
    resetState();
    AppSettings::clearOverrides();
    if (onServer()) {
        m_schema = takeSchema();
        g_schema = m_schema;
    }
    reopen();
    // Only the first server TestDb takes the reference fingerprint, read after the program has
    // opened the schema; every later reuse is compared with it.
    if (!m_schema.isEmpty() && g_madeFingerprint.isEmpty())
        g_madeFingerprint = fingerprint(m_schema);
    if (withMainWindow)
        m_mdi = new MDI;
}

// Order matters: windows go while the database is still open, the connection closes, and the
// schema is handed back for reuse rather than dropped.
TestDb::~TestDb()
{
    if (m_mdi) {
        MainMod::Exiting = true; // tear down without closing actions
        delete m_mdi;
    }
    db::close();
    resetState();
    if (!m_schema.isEmpty()) {
        if (QSqlDatabase::contains(QLatin1String(kOther)))
            QSqlDatabase::removeDatabase(QLatin1String(kOther));
        giveBackSchema(m_schema);
        g_schema.clear();
    }
}

// Needs a TestDb made with a main window; m_mdi is null otherwise. Closing each widget runs that
// window's own close handling.
void TestDb::closeWindows() const
{
    for (QMdiSubWindow *sub : m_mdi->area()->subWindowList())
        sub->widget()->close();
}

// For SQLite this gives "Data Source=" and the file; for the server it gives the server's
// connection text.
QString TestDb::connectText() const
{
    return m_schema.isEmpty() ? QStringLiteral("Data Source=%1").arg(file()) : serverConnectText();
}

void TestDb::reopen() const
{
    if (m_schema.isEmpty())
        db::open(file());
    else
        db::open(programServer(), true);
}

// The file path is dir joined with name. On the server a brand-new schema is made rather than a
// reused one, so it has no tables. Nothing is opened until open().
EmptyDb::EmptyDb(const QString &dir, bool server, const QString &name) : m_file(QDir(dir).filePath(name))
{
    if (server) {
        m_schema = newSchema();
        g_schema = m_schema;
    }
}

// Only a server schema is closed and dropped here; a SQLite file is left in place.
EmptyDb::~EmptyDb()
{
    if (!m_schema.isEmpty()) {
        db::close();
        dropSchema(m_schema);
        g_schema.clear();
    }
}

QString EmptyDb::connectText() const
{
    return m_schema.isEmpty() ? QStringLiteral("Data Source=%1").arg(m_file) : serverConnectText();
}

void EmptyDb::open() const
{
    if (m_schema.isEmpty())
        db::open(m_file);
    else
        db::open(programServer(), true);
}

namespace {
QSqlQuery otherConnectionQuery(const QString &sql, const QVariantList &binds);
}

// Returns the first column of the first row, or an invalid QVariant when the query returns no
// rows.
QVariant otherConnectionScalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = otherConnectionQuery(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

// Returns the first column of every row, as text, in the order the query gives them.
QStringList otherConnectionColumn(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = otherConnectionQuery(sql, binds);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

namespace {
// Picks a connection in one of three ways: the server connection, the existing SQLite one when it
// is on the program's file, or a new SQLite connection on that file, replacing any connection on
// another file.
QSqlQuery otherConnectionQuery(const QString &sql, const QVariantList &binds)
{
    QSqlDatabase d;
    // A server schema of the test (an empty one a test made is one on either run).
    const bool server = onServer() || !g_schema.isEmpty();
    if (server) {
        d = serverConnection(kOther, g_schema);
    } else if (QSqlDatabase::contains(QLatin1String(kOther))
               && QSqlDatabase::database(QLatin1String(kOther), false).databaseName() == db::connection().databaseName()) {
        d = QSqlDatabase::database(QLatin1String(kOther));
    } else {
        if (QSqlDatabase::contains(QLatin1String(kOther)))
            QSqlDatabase::removeDatabase(QLatin1String(kOther));
        d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kOther));
        d.setDatabaseName(db::connection().databaseName());
        // The value is in milliseconds: the connection waits up to 10 s on the program's write
        // lock before it fails.
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        d.open();
        // Another workstation of this build, telling its step as the program's connection does.
        const QVariant handle = d.driver()->handle();
        // Tells the step only when the driver handle really is a sqlite3 pointer.
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            db::schema::tellStep(*static_cast<sqlite3 *const *>(handle.data()));
    }
    QSqlQuery q(d);
    bool ok = false;
    if (server) {
        // The schema of the test now open (an earlier test's connection may still be there).
        static QString schemaSet;
        if (schemaSet != g_schema && QSqlQuery(d).exec(QStringLiteral("SET search_path TO \"%1\", public").arg(g_schema))
            && QSqlQuery(d).exec(db::schema::tellStepStatement()))
            schemaSet = g_schema;
        // The program's SQLite-style text is turned into the server's dialect.
        const QString text = db::dialect::serverStatement(sql);
        // The server prepares no BEGIN or COMMIT.
        if (binds.isEmpty()) {
            ok = q.exec(text);
        } else {
            q.prepare(text);
            for (const QVariant &v : binds)
                q.addBindValue(v);
            ok = q.exec();
        }
    } else {
        q.prepare(sql);
        for (const QVariant &v : binds)
            q.addBindValue(v);
        ok = q.exec();
    }
    // A failed statement throws db::Error with the driver's message, on either engine.
    if (!ok)
        throw db::Error(q.lastError().text());
    return q;
}
} // namespace

// Example: last 99 makes the next insert get 100 on the server. On SQLite it also gets 100, unless
// the table already holds a larger key. The table must have an autonumber key.
void setLastAutonumber(const QString &table, qint64 last)
{
    if (db::engine() == db::Engine::PostgreSQL) {
        const db::TableDef *t = db::findTable(table);
        db::exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?)"),
            {table.toLower(), t->autoKey()->name.toLower(), last});
        return;
    }
    // sqlite_sequence has no unique key on name, so the old row is deleted before the new one goes
    // in.
    db::exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {table});
    db::exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, last});
}

// Returns the trigger's name, fail1, fail2 and so on for this process, for stopFailing. The when
// argument is an SQL condition on the row. With atCommit the statement itself succeeds and the
// transaction fails at COMMIT.
QString failStatements(const QString &table, const QString &event, const QString &message, const QString &when, bool atCommit)
{
    static int counter = 0;
    const QString name = QStringLiteral("fail%1").arg(++counter);
    // The function and trigger live in the test schema and change its fingerprint, so that schema
    // is not reused by the next test.
    if (db::engine() == db::Engine::PostgreSQL) {
        db::exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION '%2'; END $$")
                     .arg(name, message));
        // PostgreSQL requires the WHEN condition in parentheses; the SQLite form below takes it
        // bare.
        const QString condition = when.isEmpty() ? QString() : QStringLiteral(" WHEN (%1)").arg(when);
        // A deferred constraint trigger fires only when the transaction commits.
        if (atCommit)
            db::exec(QStringLiteral("CREATE CONSTRAINT TRIGGER %1 AFTER %2 ON %3 DEFERRABLE INITIALLY DEFERRED FOR EACH ROW%4 "
                                    "EXECUTE FUNCTION %1()")
                         .arg(name, event, db::ident(table), condition));
        else
            db::exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW%4 EXECUTE FUNCTION %1()")
                         .arg(name, event, db::ident(table), condition));
        return name;
    }
    // TEMP triggers: the program's connection fires none of the file's own (db::schema::tellStep).
    const QString condition = when.isEmpty() ? QString() : QStringLiteral(" WHEN %1").arg(when);
    if (atCommit) {
        // A deferred key, checked only at COMMIT, that the statement breaks.
        db::exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        db::exec(QStringLiteral("CREATE TABLE %1Parent (ID INTEGER PRIMARY KEY)").arg(name));
        db::exec(QStringLiteral("CREATE TABLE %1Child (P INTEGER REFERENCES %1Parent (ID) DEFERRABLE INITIALLY DEFERRED)")
                     .arg(name));
        // The parent table stays empty, so the child row pointing at 42 has no parent and the
        // commit fails.
        db::exec(QStringLiteral("CREATE TEMP TRIGGER %1 AFTER %2 ON %3%4 BEGIN INSERT INTO %1Child (P) VALUES (42); END")
                     .arg(name, event, db::ident(table), condition));
        return name;
    }
    // RAISE(ABORT) stops the statement with the message and undoes that statement's changes.
    db::exec(QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE %2 ON %3%4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                 .arg(name, event, db::ident(table), condition, message));
    return name;
}

// After each update of the column, the row's key value goes into the temporary table Written for
// the test to read.
void logUpdates(const QString &table, const QString &column, const QString &key)
{
    if (db::engine() == db::Engine::PostgreSQL) {
        db::exec(QStringLiteral("CREATE TEMP TABLE Written (ID INTEGER)"));
        db::exec(QStringLiteral("CREATE FUNCTION LogWrite() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                "INSERT INTO Written VALUES (NEW.%1); RETURN NEW; END $$")
                     .arg(key));
        db::exec(QStringLiteral("CREATE TRIGGER LogWrite AFTER UPDATE OF %1 ON %2 FOR EACH ROW EXECUTE FUNCTION LogWrite()")
                     .arg(column, db::ident(table)));
        return;
    }
    db::exec(QStringLiteral("CREATE TEMP TABLE Written (ID INTEGER)"));
    db::exec(QStringLiteral("CREATE TEMP TRIGGER LogWrite AFTER UPDATE OF %1 ON %2 BEGIN INSERT INTO Written VALUES (NEW.%3); END")
                 .arg(column, db::ident(table), key));
}

// Only the trigger goes; the function on the server, and the helper tables made for a failure at
// commit, stay.
void stopFailing(const QString &table, const QString &name)
{
    if (db::engine() == db::Engine::PostgreSQL)
        db::exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, db::ident(table)));
    else
        db::exec(QStringLiteral("DROP TRIGGER %1").arg(name));
}

// Reads 0 when nothing has been drawn. On the server this includes right after emptySchema, whose
// is_called false leaves pg_sequence_last_value null. On SQLite, no row converts to 0.
qint64 lastAutonumber(const QString &table)
{
    if (db::engine() == db::Engine::PostgreSQL) {
        const db::TableDef *t = db::findTable(table);
        return db::scalar(QStringLiteral("SELECT COALESCE(pg_sequence_last_value(pg_get_serial_sequence(?, ?)), 0)"),
            {table.toLower(), t->autoKey()->name.toLower()})
            .toLongLong();
    }
    return db::scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table}).toLongLong();
}

// On the server, the session's temporary tables count too, and the rowid column is hidden. SQLite
// lists the columns in declared order.
QStringList columnsOf(const QString &table)
{
    QStringList out;
    if (db::engine() == db::Engine::PostgreSQL) {
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                           "(table_schema = current_schema() OR table_schema = (SELECT nspname FROM pg_namespace "
                                                           "WHERE oid = pg_my_temp_schema())) AND table_name = ? "
                                                           "AND column_name <> 'rowid' ORDER BY ordinal_position"),
                 {table.toLower()}))
            out << r.value(0).toString();
        return out;
    }
    for (const QSqlRecord &r : db::rows(QStringLiteral("PRAGMA table_info(%1)").arg(db::ident(table))))
        out << r.value(QStringLiteral("name")).toString();
    return out;
}

// An empty password is stored as NULL; otherwise its hash is stored. The entry date is the Clock's
// date. Each permission is granted in turn, and an unknown name fails the test.
int addUser(const QString &name, const QString &username, const QString &password, const QString &type,
    const QStringList &permissions, bool inactive)
{
    QSqlQuery q = db::exec(QStringLiteral("INSERT INTO %1 (Name, Type, Inactive, DateEntered, Username, Password, WebPermission) "
                                          "VALUES (?, ?, ?, ?, ?, ?, 'None')")
                               .arg(db::ident(QStringLiteral("User"))),
        {name, type, inactive ? 1 : 0, isoDate(Clock::today()), username,
            password.isEmpty() ? QString() : Passwords::hash(password)});
    const int id = int(db::lastInsertId(q));
    for (const QString &p : permissions)
        grant(id, p);
    return id;
}

// Drops both indexes, so rows that share a name or username can be stored.
void allowNamesTwice()
{
    for (const char *index : {"uxUserName", "uxUserUsername"})
        db::exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(db::ident(QLatin1String(index))));
}

// Looks the permission up by name; a name not in Permission fails the test.
void grant(int userId, const QString &permission)
{
    const QVariant pid = db::scalar(QStringLiteral("SELECT ID FROM Permission WHERE Name = ?"), {permission});
    if (!pid.isValid())
        QTest::qFail(qPrintable(QStringLiteral("unknown permission %1").arg(permission)), __FILE__, __LINE__);
    db::exec(QStringLiteral("INSERT INTO UserPermission (UserID, PermissionID) VALUES (?, ?)"), {userId, pid});
}

// A returning username has its permissions replaced rather than added to, and is made active. A
// new one is created with the password "secret". The main window, when there is one, is marked
// logged in.
int loginAs(const QString &type, const QStringList &permissions, const QString &username)
{
    // A login name is one user's: logged in again, the user of that name takes the type and
    // permissions given.
    const QString users = db::ident(QStringLiteral("User"));
    const QVariant stored = db::scalar(QStringLiteral("SELECT ID FROM %1 WHERE Username = ?").arg(users), {username});
    int id = 0;
    if (stored.isValid()) {
        id = stored.toInt();
        db::exec(QStringLiteral("UPDATE %1 SET Type = ?, Inactive = 0 WHERE ID = ?").arg(users), {type, id});
        db::exec(QStringLiteral("DELETE FROM UserPermission WHERE UserID = ?"), {id});
        for (const QString &p : permissions)
            grant(id, p);
    } else {
        id = addUser(username, username, QStringLiteral("secret"), type, permissions);
    }
    MainMod::LoginMatch m;
    m.id = id;
    m.username = username;
    m.type = type;
    MainMod::ApplyLogin(m);
    if (MDI *mdi = MDI::instance())
        mdi->setLoggedIn(true);
    return id;
}

namespace {

// Shows a real modal box, closed by a timer after 20 ms, so the code under test meets a running
// event loop as it would with a real box. The scripted answer is returned, not the box's result.
Msg::Answer showModally(const Msg::Request &r, Msg::Answer answer)
{
    QMessageBox box(QApplication::activeWindow());
    box.setText(r.text);
    box.setWindowTitle(r.title);
    // The timer belongs to the box, so it cannot fire once the box is gone.
    QTimer::singleShot(20, &box, [&box] { box.done(0); });
    box.exec();
    return answer;
}

} // namespace

// Replaces the handler for this object's lifetime. The destructor installs unscriptedBox, not
// whatever handler was there before.
ScriptedMessages::ScriptedMessages()
{
    Msg::setHandler([this](const Msg::Request &r) {
        const Msg::Answer answer = answerFor(r);
        return m_modal ? showModally(r, answer) : answer;
    });
}

// Order of checks: a box inside a transaction fails first, then every box is recorded. The next
// script step answers it, matching text and title only when the step gives them. answerAll covers
// boxes once the script runs out; any other box fails the test.
Msg::Answer ScriptedMessages::answerFor(const Msg::Request &r)
{
    refuseBoxInTransaction(r);
    m_seen << r;
    if (!m_script.empty()) {
        const Step s = m_script.front();
        m_script.pop_front();
        if (!s.text.isEmpty() && s.text != r.text)
            QTest::qFail(qPrintable(QStringLiteral("message \"%1\", expected \"%2\"").arg(r.text, s.text)), __FILE__, __LINE__);
        if (!s.title.isEmpty() && s.title != r.title)
            QTest::qFail(qPrintable(QStringLiteral("title \"%1\", expected \"%2\"").arg(r.title, s.title)), __FILE__, __LINE__);
        return s.answer;
    }
    if (m_answerAll)
        return m_allAnswer;
    QTest::qFail(qPrintable(QStringLiteral("unexpected message box \"%1\" (%2)").arg(r.text, r.title)), __FILE__, __LINE__);
    return r.buttons == Msg::Buttons::YesNo || r.buttons == Msg::Buttons::YesNoCancel ? Msg::Answer::No : Msg::Answer::OK;
}

ScriptedMessages::~ScriptedMessages()
{
    Msg::setHandler(unscriptedBox);
}

// Returns the object, so steps can be chained; they are used in order, one per box.
ScriptedMessages &ScriptedMessages::expect(Msg::Answer answer, const QString &text, const QString &title)
{
    m_script.push_back({answer, text, title});
    return *this;
}

// Applies only once the script is used up.
void ScriptedMessages::answerAll(Msg::Answer answer)
{
    m_answerAll = true;
    m_allAnswer = answer;
}

// Every box seen, in order, whether scripted, answered by answerAll or unexpected.
QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const Msg::Request &r : m_seen)
        out << r.text;
    return out;
}

// Needs an exact, case-sensitive match. setCurrentIndex does not emit activated, so it is emitted
// by hand to run the handler that a user's choice would. When the entry is absent, it returns
// false and leaves the selection as it was.
bool chooseEntry(QComboBox *list, const QString &entry)
{
    const int i = list->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0)
        return false;
    list->setCurrentIndex(i);
    emit list->activated(i);
    return true;
}

// Clears earlier typing, so the key starts a new search from the entry named by from. It sends
// that entry's first letter in lower case and returns the text the list then shows. The from
// argument must not be empty.
QString typeFirstLetterAt(QComboBox *list, const QString &from)
{
    TypeAhead::resetTypeAhead();
    list->setCurrentIndex(list->findText(from));
    QTest::keyClick(list, from.at(0).toLower().toLatin1());
    return list->currentText();
}

} // namespace fx
