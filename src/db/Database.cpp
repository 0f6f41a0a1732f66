#include "db/Database.h"
#include "db/ConnectionState.h"
#include "db/FairWait.h"
#include "db/LibPq.h"
#include "db/OpenFailures.h"
#include "db/RoundTrips.h"
#include "db/RowReader.h"
#include "db/Schema.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>

#include <chrono>
#include <map>
#include <optional>
#include <thread>
#include <utility>

namespace db {

int g_transactionDepth = 0;
bool g_rollbackOnly = false;
Engine g_engine = Engine::SQLite;
quint64 g_generation = 0;
sqlite3 *g_handle = nullptr;

namespace {
const char *kConnectionName = "varnock";
std::map<QString, QSqlQuery> *g_cache = nullptr;
std::map<QString, sqlite3_stmt *> *g_writes = nullptr; // execWrite's, on SQLite
bool g_readOnly = false;
// The server the connection reaches, to reconnect after it was lost.
std::optional<Server> g_server;
// The server connection broke (lostConnection()); the next statement outside a transaction
// connects again once.
bool g_lost = false;
bool g_reconnecting = false;
int g_connectTimeout = 10;
std::vector<LoggedStatement> *g_log = nullptr;
quint64 g_roundTrips = 0;
quint64 g_transactionNumber = 0; // of the outermost transaction begun last
quint64 g_commits = 0;
// The server's id of the write transaction open now, learnt as it began (as text); empty in any
// other transaction, and on SQLite.
QByteArray g_xact;
} // namespace

QString connectionName()
{
    // Asked for by every statement: made once, then shared.
    static const QString name = QString::fromLatin1(kConnectionName);
    return name;
}

namespace {
QString describe(const QSqlError &e, const QString &sql)
{
    QString text = e.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("unknown database error");
    return QStringLiteral("%1\n\nStatement: %2").arg(text, sql.simplified().left(300));
}

const char *kLost = "The connection to the database server was lost.";

// libpq's connection behind the server connection; nullptr on SQLite or when none is open.
PGconn *serverHandle()
{
    if (g_engine != Engine::PostgreSQL || !QSqlDatabase::contains(connectionName()))
        return nullptr;
    const QVariant h = QSqlDatabase::database(connectionName(), false).driver()->handle();
    if (!h.isValid() || !detail::isServerHandle(h))
        return nullptr;
    return *static_cast<PGconn *const *>(h.data());
}

// True when the server connection has broken (the server went away or ended the session).
// libpq may learn it only at its next read: a statement whose sending failed leaves the
// connection "OK" until then. What has arrived is read (which never waits), so that a
// connection the server closed shows as broken: twice, as a first read may take only what the
// server said as it went (a notice of its shutdown), and the close shows at the next.
bool serverConnectionBroken()
{
    if (g_engine != Engine::PostgreSQL || !QSqlDatabase::contains(connectionName()))
        return false;
    PGconn *conn = serverHandle();
    if (!conn)
        return true;
    for (int read = 0; read < 2 && pq().PQstatus(conn) == CONNECTION_OK; ++read)
        pq().PQconsumeInput(conn);
    return pq().PQstatus(conn) == CONNECTION_BAD;
}

// The one place a broken server connection is found, whatever showed it: a failed statement,
// begin or commit, a connection no longer open, or one the server closed while the program
// was idle. Noted until a new connection is made before the next transaction.
bool lostConnection()
{
    if (!g_lost && serverConnectionBroken())
        g_lost = true;
    return g_lost;
}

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

// A statement that changes rows, run on the server outside any transaction.
bool writesOnItsOwn(const QString &sql)
{
    if (g_engine != Engine::PostgreSQL || g_transactionDepth > 0)
        return false;
    const QString start = sql.trimmed().left(6).toUpper();
    return start == QLatin1String("INSERT") || start == QLatin1String("UPDATE") || start == QLatin1String("DELETE");
}

Error failure(const QSqlError &e, const QString &sql)
{
    if (g_handle)
        if (const filewatch::Status refused = filewatch::takeCommitRefused(); refused != filewatch::Status::InPlace)
            return cutOffError(refused);
    if (lostConnection()) {
        // A write outside any transaction is its own commit: its answer lost, the server may
        // have stored it, and there is no transaction to ask after.
        if (writesOnItsOwn(sql))
            return Error::afterCommitted(
                QStringLiteral("The connection to the database server was lost as the change was being saved, and Varnock "
                               "cannot tell whether the server stored it. Look at it before making it again.\n\n%1")
                    .arg(describe(e, sql)));
        return Error(QStringLiteral("%1\n\n%2").arg(QLatin1String(kLost), describe(e, sql)));
    }
    const QString code = g_engine == Engine::PostgreSQL ? e.nativeErrorCode() : QString();
    if (lockWaitRanOut(e))
        return Error::lockWaitTimedOut(describe(e, sql), code);
    return Error(describe(e, sql), code);
}

// The statements the connection keeps prepared, let go: none holds a read open on it.
void releaseStatements()
{
    delete g_cache;
    g_cache = nullptr;
    if (g_writes) {
        for (const auto &[sql, stmt] : *g_writes)
            sqlite3_finalize(stmt);
        delete g_writes;
        g_writes = nullptr;
    }
}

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
    d.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=Varnock").arg(g_connectTimeout));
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

// A new connection to the server in place of the one lost, with its session settings and work
// tables; throws db::Error when it cannot be made, the connection still noted as lost.
void connectAgain()
{
    removeConnection();
    // Its own statements do not look again.
    g_reconnecting = true;
    const auto done = qScopeGuard([] { g_reconnecting = false; });
    try {
        connectServer(*g_server);
        schema::createWorkTables();
    } catch (const Error &) {
        g_lost = true;
        g_engine = Engine::PostgreSQL;
        throw;
    }
}

const char *kTriedAgain = "Varnock connects again by itself at the next save or search; there is no need to restart it.";

// The next statement outside a transaction after the server connection broke: connects
// again, once.
void reconnectIfLost()
{
    if (g_transactionDepth > 0 || !g_server || g_reconnecting || !lostConnection())
        return;
    try {
        connectAgain();
    } catch (const Error &e) {
        throw Error(QStringLiteral("The connection to the database server was lost, and Varnock cannot connect again just "
                                   "now. Do it again once the server answers: %1\n\n%2")
                        .arg(QLatin1String(kTriedAgain), e.message()));
    }
}

QSqlDatabase openConnection()
{
    reconnectIfLost();
    reopenIfCutOff();
    return connection();
}

void bindAll(QSqlQuery &q, const QVariantList &binds, bool byIndex)
{
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant v = dialect::bindable(binds.at(i));
        if (byIndex)
            q.bindValue(i, v);
        else
            q.addBindValue(v);
    }
}
} // namespace

Error::Error(const QString &message, const QString &code) : std::runtime_error(message.toStdString()), m_code(code)
{
}

Error Error::afterCommitted(const QString &message)
{
    Error e(message);
    e.m_afterCommit = true;
    return e;
}

Error Error::lockWaitTimedOut(const QString &engineText, const QString &code)
{
    Error e(QStringLiteral("Another workstation holds what this needs (it is in the middle of a save, or was stopped in "
                           "one), and Varnock waited %1 seconds for it. Try again in a moment; if this comes again, "
                           "finish or close the save that is open at the other workstations.\n\n%2")
                .arg(lockWaitSeconds())
                .arg(engineText),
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
    const QString start = sql.trimmed().left(6).toUpper();
    return start.startsWith(QLatin1String("SELECT")) || start.startsWith(QLatin1String("WITH"))
           || start.startsWith(QLatin1String("BEGIN"));
}

bool isServerHandle(const QVariant &handle)
{
    // Qt names the type after the struct behind libpq's typedef.
    return qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0;
}

void logStatement(const QString &sql, const QVariantList &binds)
{
    if (g_log)
        g_log->push_back({sql, binds});
}

QSqlDatabase liveConnection()
{
    return openConnection();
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

bool logging()
{
    return g_log != nullptr;
}

void countRoundTrips(int n)
{
    if (g_engine == Engine::PostgreSQL)
        g_roundTrips += quint64(n);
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
    } catch (const Error &e) {
        QString schema = QStringLiteral("public");
        try {
            const QString current = scalar(QStringLiteral("SELECT current_schema()")).toString();
            if (!current.isEmpty())
                schema = current;
        } catch (const Error &) {
            // Named as the usual one.
        }
        close();
        throw openfailure::startupFailure(server, e, schema);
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

namespace {
QSqlQuery execOnce(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(openConnection());
    if (g_engine == Engine::PostgreSQL) {
        // The whole result at once: a statement may run while another's rows are read.
        q.setForwardOnly(false);
        // The server prepares only queries and data changes; a statement without values
        // goes as it stands.
        if (binds.isEmpty()) {
            ++g_roundTrips;
            if (!q.exec(sql))
                throw failure(q.lastError(), sql);
            return q;
        }
        // Qt's driver prepares, executes and, when the query goes, releases the statement.
        g_roundTrips += 3;
    } else {
        q.setForwardOnly(true);
    }
    if (!q.prepare(sql))
        throw failure(q.lastError(), sql);
    bindAll(q, binds, false);
    if (!q.exec())
        throw failure(q.lastError(), sql);
    return q;
}

QSqlQuery &execCachedOnce(const QString &sql, const QVariantList &binds)
{
    QSqlDatabase d = openConnection();
    if (!g_cache)
        g_cache = new std::map<QString, QSqlQuery>;
    auto it = g_cache->find(sql);
    if (it == g_cache->end()) {
        QSqlQuery q(d);
        q.setForwardOnly(g_engine != Engine::PostgreSQL);
        detail::countRoundTrips(1);
        if (!q.prepare(dialect::statementText(sql)))
            throw failure(q.lastError(), sql);
        it = g_cache->emplace(sql, std::move(q)).first;
    }
    QSqlQuery &q = it->second;
    detail::countRoundTrips(1);
    q.finish();
    bindAll(q, binds, true);
    if (!q.exec())
        throw failure(q.lastError(), sql);
    return q;
}
} // namespace

namespace {
// The values execWrite binds itself: those QtSql's SQLite driver binds as a null, an integer, a
// real, a text or bytes.
bool bindsDirectly(const QVariantList &binds)
{
    for (const QVariant &v : binds) {
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Bool:
        case QMetaType::Double:
        case QMetaType::QString:
        case QMetaType::QByteArray: break;
        default:
            if (!v.isNull())
                return false;
        }
    }
    return true;
}

int bindDirect(sqlite3_stmt *stmt, int i, const QVariant &v)
{
    if (v.isNull())
        return sqlite3_bind_null(stmt, i);
    switch (v.typeId()) {
    case QMetaType::Double: return sqlite3_bind_double(stmt, i, v.toDouble());
    case QMetaType::QString: {
        const QString *text = static_cast<const QString *>(v.constData());
        if (text->isNull())
            return sqlite3_bind_null(stmt, i);
        const QByteArray utf8 = text->toUtf8();
        return sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
        const QByteArray *bytes = static_cast<const QByteArray *>(v.constData());
        if (bytes->isNull())
            return sqlite3_bind_null(stmt, i);
        return sqlite3_bind_blob(stmt, i, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    default: return sqlite3_bind_int64(stmt, i, v.toLongLong());
    }
}
} // namespace

namespace {
// A statement run through SQLite itself, prepared once per connection.
sqlite3_stmt *preparedOnce(const QString &sql)
{
    if (!g_writes)
        g_writes = new std::map<QString, sqlite3_stmt *>;
    auto it = g_writes->find(sql);
    if (it == g_writes->end()) {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(g_handle, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
            throw detail::statementFailure(QString::fromUtf8(sqlite3_errmsg(g_handle)), sql);
        it = g_writes->emplace(sql, stmt).first;
    }
    return it->second;
}

// In a write transaction on a file, under its write lock: a later build brought the database
// past this build's step. Its connection fires no triggers (DatabaseFile.cpp), so the guard's
// refusal is said here, once a save.
void refuseLaterStep()
{
    const QString sql = QStringLiteral("PRAGMA user_version");
    sqlite3_stmt *stmt = preparedOnce(sql);
    const int rc = sqlite3_step(stmt);
    const int stored = rc == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
    const QString message = rc == SQLITE_ROW ? QString() : QString::fromUtf8(sqlite3_errmsg(g_handle));
    sqlite3_reset(stmt);
    if (rc != SQLITE_ROW)
        throw detail::statementFailure(message, sql);
    if (stored > schema::latestVersion())
        throw Error(schema::olderBuildWords()
                    + QStringLiteral(" (This workstation: schema %1; the database: schema %2.)").arg(schema::latestVersion()).arg(stored));
}
} // namespace

qint64 execWrite(const QString &sql, const QVariantList &binds)
{
    if (writesAlone(sql)) {
        Transaction tx;
        const qint64 changed = execWrite(sql, binds);
        tx.commit();
        return changed;
    }
    if (g_engine == Engine::PostgreSQL || !bindsDirectly(binds))
        return execCached(sql, binds).numRowsAffected();
    reopenIfCutOff();
    if (!g_handle)
        return execCached(sql, binds).numRowsAffected();
    if (g_log)
        g_log->push_back({sql, binds});
    sqlite3_stmt *stmt = preparedOnce(sql);
    if (sqlite3_bind_parameter_count(stmt) != binds.size())
        throw detail::statementFailure(QStringLiteral("Parameter count mismatch"), sql);
    int rc = SQLITE_OK;
    for (int i = 0; i < binds.size() && rc == SQLITE_OK; ++i)
        rc = bindDirect(stmt, i + 1, binds.at(i));
    if (rc == SQLITE_OK) {
        do
            rc = sqlite3_step(stmt);
        while (rc == SQLITE_ROW);
    }
    const qint64 changed = sqlite3_changes64(g_handle);
    const QString message = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(g_handle));
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        throw detail::statementFailure(message, sql);
    return changed;
}

void setStatementLog(std::vector<LoggedStatement> *log)
{
    g_log = log;
}

QSqlQuery exec(const QString &statement, const QVariantList &binds)
{
    if (writesAlone(statement)) {
        Transaction tx;
        QSqlQuery q = exec(statement, binds);
        tx.commit();
        return q;
    }
    if (g_log)
        g_log->push_back({statement, binds});
    const QString sql = dialect::statementText(statement);
    try {
        return execOnce(sql, binds);
    } catch (const Error &) {
        if (!detail::mayRetry(sql))
            throw;
    }
    return execOnce(sql, binds);
}

QSqlQuery &execCached(const QString &sql, const QVariantList &binds)
{
    if (writesAlone(sql)) {
        Transaction tx;
        QSqlQuery &q = execCached(sql, binds);
        tx.commit();
        return q;
    }
    if (g_log)
        g_log->push_back({sql, binds});
    try {
        return execCachedOnce(sql, binds);
    } catch (const Error &) {
        if (!detail::mayRetry(sql))
            throw;
    }
    return execCachedOnce(sql, binds);
}

QVariant scalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    if (q.next())
        return q.value(0);
    return {};
}

QVariant scalarCached(const QString &sql, const QVariantList &binds)
{
    QSqlQuery &q = execCached(sql, binds);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

QSqlRecord firstRowCached(const QString &sql, const QVariantList &binds)
{
    QSqlQuery &q = execCached(sql, binds);
    QSqlRecord r;
    if (q.next())
        r = q.record();
    q.finish();
    return r;
}

std::vector<QSqlRecord> rows(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    std::vector<QSqlRecord> out;
    while (q.next())
        out.push_back(q.record());
    return out;
}

QStringList column(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QSqlRecord firstRow(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    if (q.next())
        return q.record();
    return {};
}

qint64 insert(const QString &table, const QString &insertSql, const QVariantList &binds)
{
    const TableDef *t = findTable(table);
    if (g_engine == Engine::PostgreSQL && t && t->autoKey())
        return scalarCached(insertSql + dialect::returningKey(*t), binds).toLongLong();
    QSqlQuery &q = execCached(insertSql, binds);
    const qint64 id = lastInsertId(q);
    q.finish();
    return id;
}

qint64 lastInsertId(const QSqlQuery &q)
{
    // The server numbers rows from a sequence; lastval() is the number this session drew last.
    if (g_engine == Engine::PostgreSQL)
        return scalar(QStringLiteral("SELECT lastval()")).toLongLong();
    const QVariant id = q.lastInsertId();
    if (id.isValid())
        return id.toLongLong();
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

namespace {
// True when the engine holds a transaction open, whether or not one of our guards began it.
bool engineInTransaction()
{
    if (g_handle)
        return !sqlite3_get_autocommit(g_handle);
    if (PGconn *conn = serverHandle()) {
        const PGTransactionStatusType status = pq().PQtransactionStatus(conn);
        return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
    }
    return false;
}

// A write transaction on the server begins and learns its id in one round trip (one message,
// the id the answer's last result): when the connection breaks during its commit, the server
// can be asked what became of it. Gives the id as text; nothing, and the failure as the driver
// would give it, when it cannot.
std::optional<QByteArray> beginWithId(const char *begin, QSqlError &refused)
{
    PGconn *conn = serverHandle();
    if (!conn) {
        refused = QSqlError(QString(), QLatin1String(kLost), QSqlError::ConnectionError);
        return std::nullopt;
    }
    PGresult *r = pq().PQexec(conn, begin);
    if (r && pq().PQresultStatus(r) == PGRES_TUPLES_OK && pq().PQntuples(r) == 1) {
        const QByteArray id(pq().PQgetvalue(r, 0, 0));
        pq().PQclear(r);
        return id;
    }
    const QString text = QString::fromUtf8(r ? pq().PQresultErrorMessage(r) : pq().PQerrorMessage(conn)).trimmed();
    const char *state = r ? pq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    refused = QSqlError(QString(), text, QSqlError::StatementError, QString::fromLatin1(state ? state : ""));
    pq().PQclear(r);
    // Begun, and the id not given: nothing of it stays open.
    if (pq().PQtransactionStatus(conn) != PQTRANS_IDLE && pq().PQstatus(conn) == CONNECTION_OK)
        pq().PQclear(pq().PQexec(conn, "ROLLBACK"));
    return std::nullopt;
}

// What became of a transaction whose commit lost its answer with the connection.
struct LostCommit {
    enum { Committed, NotCommitted, Unknown } outcome = Unknown;
    QString why;      // Unknown: why it cannot be told, in words
    QString detail;   // the last failure met, as the engine gave it
    bool connected = false;
};

// Connects again, within the wait a connection is given, and asks the server whether the
// transaction of that id committed. Nothing is said before the server answers or the wait is up.
LostCommit askAfterLostCommit(const QByteArray &xact)
{
    LostCommit found;
    if (!g_server) {
        found.why = QStringLiteral("Varnock was still opening the database");
        return found;
    }
    const QDeadlineTimer deadline(std::chrono::seconds{g_connectTimeout});
    for (;;) {
        try {
            if (!found.connected) {
                connectAgain();
                found.connected = true;
            }
            const QString status =
                scalar(QStringLiteral("SELECT pg_xact_status(CAST(? AS xid8))"), {QString::fromLatin1(xact)}).toString();
            if (status == QLatin1String("committed")) {
                found.outcome = LostCommit::Committed;
                return found;
            }
            if (status == QLatin1String("aborted")) {
                found.outcome = LostCommit::NotCommitted;
                return found;
            }
            if (status != QLatin1String("in progress")) {
                found.why = QStringLiteral("the server no longer knows the save's transaction");
                return found;
            }
            // The session that lost its client may still be committing it: asked again.
            found.why = QStringLiteral("the server was still committing it when Varnock asked");
        } catch (const Error &e) {
            found.detail = e.message();
            found.why = found.connected ? QStringLiteral("the server did not answer Varnock's question")
                                        : QStringLiteral("Varnock cannot connect to the server again (it tried for %1 seconds)")
                                              .arg(g_connectTimeout);
            if (found.connected && lostConnection())
                found.connected = false;
        }
        if (deadline.hasExpired())
            return found;
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(
            std::chrono::milliseconds(200), std::chrono::milliseconds(deadline.remainingTime())));
    }
}
} // namespace

quint64 serverRoundTrips()
{
    return g_roundTrips;
}

bool inTransaction()
{
    return g_transactionDepth > 0 || engineInTransaction();
}

quint64 transactionNumber()
{
    return g_transactionDepth > 0 ? g_transactionNumber : 0;
}

quint64 commitsMade()
{
    return g_commits;
}

void abandonTransaction()
{
    if (engineInTransaction()) {
        if (g_handle)
            sqlite3_exec(g_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        else if (PGconn *conn = serverHandle()) {
            detail::countRoundTrips(1);
            pq().PQclear(pq().PQexec(conn, "ROLLBACK"));
        }
    }
    g_transactionDepth = 0;
    g_rollbackOnly = false;
    g_readOnly = false;
    ++g_generation;
}

bool updateStatistics(Statistics scope)
{
    try {
        if (g_engine == Engine::PostgreSQL) {
            // The server's autovacuum refreshes the figures of tables that changed much; a
            // new or upgraded schema is analysed at once.
            if (scope == Statistics::Full) {
                // The program's own tables (the whole database would take in the server's
                // catalogs, which only their owner may analyse).
                // Tables only: ChangeCounter is a view there (db/ChangeNumbers.h).
                const QStringList held = column(QStringLiteral(
                    "SELECT relname FROM pg_class WHERE relnamespace = current_schema()::regnamespace AND relkind = 'r'"));
                QStringList tables;
                for (const TableDef &t : tableDefs())
                    if (!t.workTable && held.contains(t.name.toLower()))
                        tables << ident(t.name);
                exec(QStringLiteral("ANALYZE ") + tables.join(QStringLiteral(", ")));
            }
            return true;
        }
        exec(scope == Statistics::Full ? QStringLiteral("ANALYZE") : QStringLiteral("PRAGMA optimize"));
        return true;
    } catch (const Error &) {
        return false;
    }
}

QStringList queryPlan(const QString &sql, const QVariantList &binds)
{
    QStringList steps;
    if (g_engine == Engine::PostgreSQL) {
        // Through libpq's own call: the driver would make a prepared statement of it, which
        // the server takes for no EXPLAIN.
        RowReader q(QStringLiteral("EXPLAIN ") + sql, binds);
        while (q.next())
            steps << q.text(0).trimmed(); // one plan line a row
        return steps;
    }
    QSqlQuery q = exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, binds);
    while (q.next())
        steps << q.value(3).toString(); // id, parent, notused, detail
    return steps;
}

Transaction::Transaction(Access access)
{
    if (g_transactionDepth == 0) {
        const bool readOnly = access == Access::ReadOnly;
        // A cut-off found before (and said then) is mended first.
        reopenIfCutOff();
        if (!readOnly && g_handle)
            checkBeforeWrite();
        const QString begin = dialect::beginStatement(!readOnly);
        const bool learnId = !readOnly && g_engine == Engine::PostgreSQL;
        const QByteArray beginLearningId = learnId ? begin.toLatin1() + "; SELECT CAST(pg_current_xact_id() AS text)" : QByteArray();
        g_xact.clear();
        for (int attempt = 0;; ++attempt) {
            const QSqlDatabase d = openConnection();
            detail::countRoundTrips(1);
            std::optional<fairwait::WriteBegin> turn;
            if (!readOnly && g_handle)
                turn.emplace();
            QSqlError refused;
            if (learnId) {
                if (std::optional<QByteArray> id = beginWithId(beginLearningId.constData(), refused)) {
                    g_xact = *id;
                    break;
                }
            } else {
                QSqlQuery q(d);
                if (q.exec(begin))
                    break;
                refused = q.lastError();
            }
            const Error e = failure(refused, begin);
            // A server connection lost since the last command is made again, once.
            if (attempt == 0 && detail::mayRetry(begin))
                continue;
            // The program's words come first.
            if (e.lockWaitTimedOut())
                throw e;
            throw Error(QStringLiteral("A transaction cannot be started: %1").arg(e.message()));
        }
        if (!readOnly && g_handle)
            try {
                refuseLaterStep();
            } catch (const Error &) {
                connection().rollback();
                throw;
            }
        m_outer = true;
        ++g_transactionNumber;
        g_rollbackOnly = false;
        g_readOnly = readOnly;
    } else if (g_readOnly && access == Access::Write) {
        throw Error(QStringLiteral("A save cannot start inside read-only work."));
    }
    ++g_transactionDepth;
    // Of the connection it runs on: opening the file again above started a new one.
    m_generation = g_generation;
}

Transaction::~Transaction()
{
    if (m_done || m_generation != g_generation)
        return;
    --g_transactionDepth;
    if (m_outer) {
        if (isOpen()) {
            detail::countRoundTrips(1);
            connection().rollback();
        }
        g_rollbackOnly = false;
    } else {
        g_rollbackOnly = true;
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (m_generation != g_generation)
        throw Error(QStringLiteral("The save was rolled back: its transaction was left open when a command ended."));
    --g_transactionDepth;
    if (!m_outer)
        return;
    const QByteArray xact = std::exchange(g_xact, QByteArray());
    std::optional<Error> lost;
    {
        QSqlDatabase d = connection();
        detail::countRoundTrips(1);
        if (g_rollbackOnly) {
            d.rollback();
            g_rollbackOnly = false;
            throw Error(QStringLiteral("The save was rolled back because part of it failed."));
        }
        // A server connection found broken before the commit is sent stored nothing of it.
        if (!xact.isEmpty() && lostConnection())
            throw Error(QStringLiteral("The save could not be committed: %1").arg(QLatin1String(kLost)));
        if (!d.commit()) {
            // Read from the connection the commit ran on: one that broke in it is no longer open.
            const Error e = failure(d.lastError(), QStringLiteral("COMMIT"));
            if (!g_lost)
                d.rollback();
            if (g_cutOff)
                throw e;
            if (!g_lost || xact.isEmpty())
                throw Error(QStringLiteral("The save could not be committed: %1").arg(e.message()));
            lost = e;
        }
    }
    // Its answer lost with the connection, the server may have stored it: nothing is said
    // before the server is asked (on a new connection, once the old one is let go).
    if (lost) {
        const LostCommit found = askAfterLostCommit(xact);
        if (found.outcome == LostCommit::NotCommitted)
            throw Error(QStringLiteral("The save could not be committed: %1\n\nThe server says it stored nothing of it; Varnock "
                                       "has connected again.")
                            .arg(lost->message()));
        if (found.outcome == LostCommit::Unknown)
            throw Error::afterCommitted(
                QStringLiteral("The connection to the database server was lost as the change was being saved, and Varnock "
                               "cannot tell whether the server stored it: %1. Look at it before making it again.%2\n\n%3")
                    .arg(found.why, found.connected ? QString() : QStringLiteral(" ") + QLatin1String(kTriedAgain),
                        found.detail.isEmpty() ? lost->message() : found.detail));
    }
    ++g_commits;
    // The locks held from before the commit's check to its end (the marks are taken only at
    // an open, so one held now was held throughout): only then is the save reported done.
    // The commit has completed: what is found now never says the change was not saved.
    if (g_handle)
        if (const filewatch::Status after = filewatch::status(); after != filewatch::Status::InPlace) {
            g_cutOff = true;
            const bool locks = after == filewatch::Status::LocksLost || filewatch::lostLocksOnTheFile();
            throw Error::afterCommitted(
                cutOffCause(after)
                + (locks ? QStringLiteral("; it cannot tell whether the last change was saved: look at it before making it again.")
                         : QStringLiteral("; the last change went into the files Varnock had open, which may no longer be "
                                          "the ones under that name: look at it before making it again.")));
        }
}

} // namespace db
