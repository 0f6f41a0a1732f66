// The connection itself: opening and closing it, the server connection found lost and made
// again, and the errors every statement's failure becomes. Its statements are in
// Statements.cpp, its transactions in Transactions.cpp.
#include "db/Database.h"
#include "db/ConnectionState.h"
#include "db/FairWait.h"
#include "db/LibPq.h"
#include "db/LockHolders.h"
#include "db/OpenFailures.h"
#include "db/RoundTrips.h"
#include "db/Schema.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>

#include <optional>

namespace db {

int g_transactionDepth = 0;
bool g_rollbackOnly = false;
Engine g_engine = Engine::SQLite;
quint64 g_generation = 0;
sqlite3 *g_handle = nullptr;
std::optional<Server> g_server;
bool g_lost = false;
int g_connectTimeout = 10;

namespace {
const char *kConnectionName = "varnock";
bool g_reconnecting = false;
} // namespace

QString connectionName()
{
    // Asked for by every statement: made once, then shared.
    static const QString name = QString::fromLatin1(kConnectionName);
    return name;
}

namespace {
QString engineText(const QSqlError &e)
{
    const QString text = e.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

// The engine's text and the statement (none for a read's commit, which a read's words never name).
QString describe(const QSqlError &e, const QString &sql)
{
    if (sql.isEmpty())
        return engineText(e);
    return QStringLiteral("%1\n\nStatement: %2").arg(engineText(e), sql.simplified().left(300));
}
} // namespace

PGconn *currentServerHandle()
{
    if (g_engine != Engine::PostgreSQL || !QSqlDatabase::contains(connectionName()))
        return nullptr;
    const QVariant h = QSqlDatabase::database(connectionName(), false).driver()->handle();
    if (!h.isValid() || !detail::isServerHandle(h))
        return nullptr;
    return *static_cast<PGconn *const *>(h.data());
}

namespace {
// True when the server connection has broken (the server went away or ended the session).
// libpq may learn it only at its next read: a statement whose sending failed leaves the
// connection "OK" until then. What has arrived is read (which never waits), so that a
// connection the server closed shows as broken: twice, as a first read may take only what the
// server said as it went (a notice of its shutdown), and the close shows at the next.
bool serverConnectionBroken()
{
    if (g_engine != Engine::PostgreSQL || !QSqlDatabase::contains(connectionName()))
        return false;
    PGconn *conn = currentServerHandle();
    if (!conn)
        return true;
    for (int read = 0; read < 2 && pq().PQstatus(conn) == CONNECTION_OK; ++read)
        pq().PQconsumeInput(conn);
    return pq().PQstatus(conn) == CONNECTION_BAD;
}
} // namespace

bool lostConnection()
{
    if (!g_lost && serverConnectionBroken())
        g_lost = true;
    return g_lost;
}

namespace {
// The engine gave up waiting for what another workstation holds: on the server a row or a
// table past the lock timeout (SQLSTATE 55P03), on the file its write lock past the busy
// timeout (SQLITE_BUSY, the primary code).
bool lockWaitRanOut(const QSqlError &e)
{
    if (g_engine == Engine::PostgreSQL)
        return e.nativeErrorCode() == QLatin1String("55P03");
    bool number = false;
    const int code = e.nativeErrorCode().toInt(&number);
    return number && (code & 0xff) == SQLITE_BUSY;
}

} // namespace

bool writesOnItsOwn(const QString &sql)
{
    if (g_engine != Engine::PostgreSQL || g_transactionDepth > 0)
        return false;
    const QString start = sql.trimmed().left(6).toUpper();
    return start == QLatin1String("INSERT") || start == QLatin1String("UPDATE") || start == QLatin1String("DELETE");
}

bool changesNothing(const QString &sql)
{
    const QString start = sql.trimmed().left(6).toUpper();
    return start.startsWith(QLatin1String("SELECT")) || start.startsWith(QLatin1String("WITH"));
}

bool reading(const QString &sql)
{
    if (g_transactionDepth > 0)
        return g_readOnly;
    if (changesNothing(sql) || sql == dialect::beginStatement(dialect::Begin::Read))
        return true;
    // On the server the work tables' begin is a read-only transaction's (on a file, a save's).
    return g_engine == Engine::PostgreSQL && sql == dialect::beginStatement(dialect::Begin::WorkTables);
}

Error failure(const QSqlError &e, const QString &sql)
{
    return failure(e, sql, reading(sql));
}

Error failure(const QSqlError &e, const QString &sql, bool reading)
{
    if (g_handle)
        if (const filewatch::Status refused = filewatch::takeCommitRefused(); refused != filewatch::Status::InPlace)
            return cutOffError(refused);
    const QString code = g_engine == Engine::PostgreSQL ? e.nativeErrorCode() : QString();
    if (lostConnection()) {
        // A write outside any transaction is its own commit: its answer lost, the server may
        // have stored it, and there is no transaction to ask after.
        if (writesOnItsOwn(sql))
            return Error::afterCommitted(
                QStringLiteral("The connection to the database server was lost as the change was being saved, and Varnock "
                               "cannot tell whether the server stored it. Look at it before making it again.\n\n%1")
                    .arg(describe(e, sql)));
        // A read stored nothing and has nothing to ask after: its words, and the server's own
        // (the driver's would name the commit a read-only transaction ends with).
        if (reading)
            return Error::readFailed(QStringLiteral("%1 %2\n\n%3")
                                         .arg(QLatin1String(kLost), QLatin1String(kTriedAgainReading),
                                             e.databaseText().trimmed().isEmpty() ? engineText(e) : e.databaseText().trimmed()),
                code);
        return Error(QStringLiteral("%1\n\n%2").arg(QLatin1String(kLost), describe(e, sql)));
    }
    if (lockWaitRanOut(e))
        return Error::lockWaitTimedOut(describe(e, sql), code);
    return reading ? Error::readFailed(describe(e, sql), code) : Error(describe(e, sql), code);
}

namespace {
void removeConnection()
{
    releaseStatements();
    {
        QSqlDatabase d = QSqlDatabase::database(connectionName(), false);
        if (d.isValid() && d.isOpen())
            d.close();
    }
    if (QSqlDatabase::contains(connectionName()))
        QSqlDatabase::removeDatabase(connectionName());
}

// Connects to the server; throws db::Error saying why it cannot.
void connectServer(const Server &s)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw Error(QStringLiteral("Qt's PostgreSQL driver is not installed (Debian's libqt6sql6-psql); Varnock cannot reach "
                                   "a database server without it."));
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName());
    d.setHostName(s.host);
    if (s.port > 0)
        d.setPort(s.port);
    d.setDatabaseName(s.database);
    d.setUserName(s.user);
    d.setPassword(s.password);
    d.setConnectOptions(
        QStringLiteral("connect_timeout=%1;application_name=%2").arg(g_connectTimeout).arg(QLatin1String(kApplicationName)));
    if (!d.open()) {
        const QString detail = d.lastError().databaseText().trimmed().isEmpty() ? d.lastError().text().trimmed()
                                                                                : d.lastError().databaseText().trimmed();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName());
        throw Error(openfailure::connectFailure(s, detail, g_connectTimeout));
    }
    g_engine = Engine::PostgreSQL;
    g_transactionDepth = 0;
    g_rollbackOnly = false;
    g_lost = false;
    exec(dialect::serverSessionSettings());
}
} // namespace

void connectAgain()
{
    removeConnection();
    // Its own statements do not look again.
    g_reconnecting = true;
    const auto done = qScopeGuard([] { g_reconnecting = false; });
    try {
        connectServer(*g_server);
        schema::createWorkTables();
        // The right to the marks may have been taken away, or given back, since the last one.
        checkCommitMarks(MarksCheck::AtReconnect);
    } catch (const Error &) {
        g_lost = true;
        g_engine = Engine::PostgreSQL;
        throw;
    }
}

namespace {
// The next statement outside a transaction after the server connection broke: connects
// again, once.
void reconnectIfLost(const QString &sql)
{
    if (g_transactionDepth > 0 || !g_server || g_reconnecting || !lostConnection())
        return;
    try {
        connectAgain();
    } catch (const Error &e) {
        const QString lost = QStringLiteral("The connection to the database server was lost, and Varnock cannot connect again "
                                            "just now.");
        // A read's words ask nobody to do anything again: they may follow a save that was stored.
        if (reading(sql))
            throw Error::readFailed(lost + QStringLiteral(" Once the server answers, ") + QLatin1String(kTriedAgainReading)
                                    + QStringLiteral("\n\n") + e.message());
        throw Error(
            lost + QStringLiteral(" Do it again once the server answers: %1\n\n%2").arg(QLatin1String(kTriedAgain), e.message()));
    }
}
} // namespace

QSqlDatabase openConnection(const QString &sql)
{
    reconnectIfLost(sql);
    reopenIfCutOff();
    return connection();
}

Error::Error(const QString &message, const QString &code) : std::runtime_error(message.toStdString()), m_code(code)
{
}

Error Error::afterCommitted(const QString &message)
{
    Error e(message);
    e.m_afterCommit = true;
    return e;
}

Error Error::readFailed(const QString &message, const QString &code)
{
    Error e(message, code);
    e.m_read = true;
    return e;
}

Error Error::lockWaitTimedOut(const QString &engineText, const QString &code, const QString &heldBy, const QString &whatToDo)
{
    Error e(
        QStringLiteral("%1, and Varnock waited %2 seconds for it. Try again in a moment; if this comes again, %3.\n\n%4")
            .arg(heldBy.isEmpty() ? QStringLiteral("Another workstation holds what this needs (it is in the middle of a "
                                                   "save, or was stopped in one)")
                                  : heldBy,
                QString::number(lockWaitSeconds()),
                whatToDo.isEmpty() ? QStringLiteral("finish or close the save that is open at the other workstations") : whatToDo,
                engineText),
        code);
    e.m_engineText = engineText;
    e.m_lockWait = true;
    return e;
}

namespace detail {
bool mayRetry(const QString &sql)
{
    // Only what changes nothing: a write whose answer was lost may have been stored.
    if (!g_lost || g_transactionDepth > 0)
        return false;
    return changesNothing(sql) || sql.trimmed().left(5).toUpper() == QLatin1String("BEGIN");
}

bool isServerHandle(const QVariant &handle)
{
    // Qt names the type after the struct behind libpq's typedef.
    return qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0;
}

QSqlDatabase liveConnection(const QString &sql)
{
    return openConnection(sql);
}

Error statementFailure(const QString &text, const QString &sql)
{
    return statementFailure(text, sql, QString());
}

Error statementFailure(const QString &text, const QString &sql, const QString &code)
{
    QSqlError e(QString(), text, QSqlError::StatementError, code);
    return failure(e, sql);
}

} // namespace detail

Engine engine()
{
    return g_engine;
}

int lockWaitSeconds()
{
    return kBusyTimeoutMs / 1000;
}

int connectTimeoutSeconds()
{
    return g_connectTimeout;
}

void setConnectTimeoutSeconds(int seconds)
{
    g_connectTimeout = seconds;
}

QString dialect::serverSessionSettings()
{
    // Notices ("already exists, skipping") are of no use to anyone here. A row another
    // workstation holds is waited for as long as SQLite waits for the write lock.
    // The schema step this build knows, for the database's guard (db/Dialect.h).
    return QStringLiteral("SET client_min_messages TO warning; SET lock_timeout TO '%1ms'; ").arg(kBusyTimeoutMs)
           + schema::tellStepStatement();
}

void open(const Server &server, bool createSchema)
{
    close();
    connectServer(server);
    try {
        schema::refuseNewer(schema::currentVersion(), server.database);
        schema::refuseForeign(server.database);
        if (!createSchema && schema::isEmpty())
            throw Error(QStringLiteral("The database \"%1\" on the server %2 holds no Varnock tables. Check the third value of "
                                       "config.txt, or start Varnock once with --create-database to create them there.")
                            .arg(server.database, openfailure::serverName(server)));
        schema::upgrade();
        schema::createWorkTables();
        // Up to date: the marks' tables are there, and the saves mark themselves where the user may.
        checkCommitMarks(MarksCheck::AtOpen);
        pruneCommitMarks();
    } catch (const Error &e) {
        // Asked once the start's transaction has ended, for the words.
        QString schema = QStringLiteral("public");
        QString owner;
        try {
            const QString current = scalar(QStringLiteral("SELECT current_schema()")).toString();
            if (!current.isEmpty())
                schema = current;
            // The owner of Varnock's tables there, where it holds them (the table of its step).
            owner = scalar(QStringLiteral("SELECT pg_get_userbyid(c.relowner) FROM pg_class c "
                                          "WHERE c.oid = to_regclass(quote_ident(current_schema()) || '.schemaversion')"))
                        .toString();
        } catch (const Error &) {
            // Named as the usual one, the owner unknown.
        }
        const LockHolders holders = lockHolders(e, true);
        close();
        throw openfailure::startupFailure(server, e, schema, owner, holders);
    } catch (...) {
        close();
        throw;
    }
    g_server = server;
}

void close()
{
    // SQLite's own close never checkpoints nor deletes anything (set at the open): the program
    // settles the files itself, under their turn, while they are still the ones it has open.
    releaseStatements();
    settleFilesBeforeClose();
    fairwait::detach();
    filewatch::unhook();
    removeConnection();
    // The program's own descriptors only after SQLite's: closing them drops the process's locks.
    filewatch::detach();
    g_transactionDepth = 0;
    g_server.reset();
    g_marks = false;
    g_lost = false;
    g_engine = Engine::SQLite;
    g_handle = nullptr;
    g_file.clear();
    g_cutOff = false;
    ++g_generation;
}

bool isOpen()
{
    return QSqlDatabase::contains(connectionName()) && QSqlDatabase::database(connectionName(), false).isOpen();
}

QSqlDatabase connection()
{
    QSqlDatabase d = QSqlDatabase::database(connectionName(), false);
    if (!d.isValid() || !d.isOpen()) {
        if (lostConnection())
            throw Error(QLatin1String(kLost));
        throw Error(QStringLiteral("The database is not open."));
    }
    return d;
}

} // namespace db
