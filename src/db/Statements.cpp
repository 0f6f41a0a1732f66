// The connection's statements: run through QtSql, prepared once and kept, or written through
// SQLite itself; the rows they give, and the statement log and round trips counted.
#include "db/Database.h"
#include "db/ConnectionState.h"
#include "db/RoundTrips.h"
#include "db/RowReader.h"
#include "db/Schema.h"

#include <QSqlError>

#include <map>

namespace db {

namespace {
// Prepared QtSql queries kept for reuse, keyed by the caller's statement text. The map is created
// on first use and deleted by releaseStatements.
std::map<QString, QSqlQuery> *g_cache = nullptr;
// The map is keyed like g_cache. Each handle stays prepared until releaseStatements finalizes it.
std::map<QString, sqlite3_stmt *> *g_writes = nullptr; // execWrite's, on SQLite
// This log is not owned here; setStatementLog points it at the caller's vector, and null turns
// logging off.
std::vector<LoggedStatement> *g_log = nullptr;
// Only connections to PostgreSQL add to this count, and nothing here resets it.
quint64 g_roundTrips = 0;

// byIndex rebinds a cached query by position, overwriting its earlier values; otherwise values are
// appended to a fresh query. Each value first goes through dialect::bindable.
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

// After this, the next cached statement or execWrite prepares its statement again from scratch.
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

namespace detail {
void logStatement(const QString &sql, const QVariantList &binds)
{
    if (g_log)
        g_log->push_back({sql, binds});
}

bool logging()
{
    return g_log != nullptr;
}

// On SQLite nothing is counted, so serverRoundTrips stays at 0 there.
void countRoundTrips(int n)
{
    if (g_engine == Engine::PostgreSQL)
        g_roundTrips += quint64(n);
}
} // namespace detail

namespace {
// Runs one statement with a fresh query and no caching. On the server, a statement without values
// counts 1 round trip and one with values counts 3, so exec with two binds adds 3.
QSqlQuery execOnce(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(openConnection(sql));
    if (g_engine == Engine::PostgreSQL) {
        // The whole result at once: a statement may run while another's rows are read.
        q.setForwardOnly(false);
        // The server prepares only queries and data changes; a statement without values
        // goes as it stands.
        if (binds.isEmpty()) {
            ++g_roundTrips;
            if (!q.exec(sql))
                throw failure(q.lastError(), sql);
            if (writesOnItsOwn(sql))
                countCommit();
            return q;
        }
        // Qt's driver prepares, executes and, when the query goes, releases the statement.
        g_roundTrips += 3;
    } else {
        // On SQLite, rows are read once in order, so no result is buffered.
        q.setForwardOnly(true);
    }
    if (!q.prepare(sql))
        throw failure(q.lastError(), sql);
    bindAll(q, binds, false);
    if (!q.exec())
        throw failure(q.lastError(), sql);
    if (writesOnItsOwn(sql))
        countCommit();
    return q;
}

// The first call for a text prepares it, which counts 1 server round trip. Every run counts 1
// more. The reference returned points into g_cache and stays valid until releaseStatements.
QSqlQuery &execCachedOnce(const QString &sql, const QVariantList &binds)
{
    QSqlDatabase d = openConnection(sql);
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
    // Drops rows left from the previous run, so the query can be bound and run again.
    q.finish();
    bindAll(q, binds, true);
    if (!q.exec())
        throw failure(q.lastError(), sql);
    if (writesOnItsOwn(sql))
        countCommit();
    return q;
}
} // namespace

namespace {
// The values execWrite binds itself: those QtSql's SQLite driver binds as a null, an integer, a
// real, a text or bytes.
bool bindsDirectly(const QVariantList &binds)
{
    // A null of any other type still passes, because bindDirect binds every null as NULL. A
    // non-null QDate, for example, returns false and sends the write through QtSql.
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

// Returns SQLite's result code. Bool, Int, UInt and LongLong all fall to the 64-bit integer case.
// SQLITE_TRANSIENT makes SQLite copy the bytes, so the local utf8 buffer may go out of scope.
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

// Prepares each distinct text once and keeps the handle. A failed prepare throws with SQLite's own
// message and keeps nothing.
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

// Returns the number of rows changed. A statement that writes alone is wrapped in its own
// Transaction. On the server, or when a value needs QtSql's conversion, the write takes execCached
// instead. Only the direct SQLite path logs here, since execCached logs for the others.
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
    // If there is still no handle after reopening, the write falls back to QtSql.
    if (!g_handle)
        return execCached(sql, binds).numRowsAffected();
    if (g_log)
        g_log->push_back({sql, binds});
    sqlite3_stmt *stmt = preparedOnce(sql);
    // A count mismatch is refused before anything is bound or run.
    if (sqlite3_bind_parameter_count(stmt) != binds.size())
        throw detail::statementFailure(QStringLiteral("Parameter count mismatch"), sql);
    int rc = SQLITE_OK;
    // SQLite numbers its parameters from 1. Binding stops at the first error code.
    for (int i = 0; i < binds.size() && rc == SQLITE_OK; ++i)
        rc = bindDirect(stmt, i + 1, binds.at(i));
    if (rc == SQLITE_OK) {
        // Rows a statement returns are stepped past until it finishes.
        do
            rc = sqlite3_step(stmt);
        while (rc == SQLITE_ROW);
    }
    // The change count and the error text are both taken before sqlite3_reset. The reset readies
    // the kept statement for its next use, even when this run failed.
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

// Logs the caller's text before dialect translation. A failure that mayRetry accepts runs the
// statement once more; a second failure propagates.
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

// The text is logged as given, and translation happens inside execCachedOnce.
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

// finish releases the cached query's rows once the value is read. With no row, an invalid QVariant
// comes back.
QVariant scalarCached(const QString &sql, const QVariantList &binds)
{
    QSqlQuery &q = execCached(sql, binds);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

// Returns an empty record when there is no row.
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

// On the server, a table with an autonumber gets the key from RETURNING in the same statement. Any
// other case, including a table findTable does not know, reads the key after the insert.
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

// Tries the driver's own id first and asks SQLite with last_insert_rowid only when the driver
// gives none.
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

quint64 serverRoundTrips()
{
    return g_roundTrips;
}

// Any db::Error is swallowed and reported as false. On the server, only Statistics::Full does
// work; otherwise this returns true at once.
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
                // The server keeps unquoted names in lower case, hence the comparison with
                // toLower. Work tables are skipped.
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

// Returns one text a plan step, in the order the engine gives them.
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
    // SQLite's plan rows carry four columns, and only the fourth holds the readable step.
    QSqlQuery q = exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, binds);
    while (q.next())
        steps << q.value(3).toString(); // id, parent, notused, detail
    return steps;
}

} // namespace db
