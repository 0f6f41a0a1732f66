#include "db/Database.h"
#include "db/Schema.h"

#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

#include <map>

namespace db {

namespace {
const char *kConnectionName = "varnock";
int g_transactionDepth = 0;
std::map<QString, QSqlQuery> *g_cache = nullptr;
bool g_rollbackOnly = false;
bool g_readOnly = false;
std::vector<LoggedStatement> *g_log = nullptr;
quint64 g_generation = 0;
quint64 g_transactionNumber = 0; // of the outermost transaction begun last
sqlite3 *g_handle = nullptr;     // the engine's own view of the connection: is a transaction open

QString describe(const QSqlError &e, const QString &sql)
{
    QString text = e.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("unknown database error");
    return QStringLiteral("%1\n\nStatement: %2").arg(text, sql.simplified().left(300));
}
} // namespace

Error::Error(const QString &message) : std::runtime_error(message.toStdString())
{
}

void open(const QString &file)
{
    close();
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(kConnectionName));
    d.setDatabaseName(file);
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!d.open()) {
        const QString text = d.lastError().text();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(QString::fromLatin1(kConnectionName));
        throw Error(QStringLiteral("The database \"%1\" cannot be opened: %2").arg(file, text));
    }
    g_transactionDepth = 0;
    g_rollbackOnly = false;
    ++g_generation;
    const QVariant handle = d.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        g_handle = *static_cast<sqlite3 *const *>(handle.data());
    try {
        // Read before the journal mode is set, which writes: a file that is not a database
        // fails here, and one a newer build made is left as it was.
        schema::refuseNewer(schema::currentVersion(), QDir::toNativeSeparators(file));
    } catch (const Error &) {
        close();
        throw;
    }
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    schema::upgrade();
}

void close()
{
    delete g_cache;
    g_cache = nullptr;
    {
        QSqlDatabase d = QSqlDatabase::database(QString::fromLatin1(kConnectionName), false);
        if (d.isValid() && d.isOpen())
            d.close();
    }
    if (QSqlDatabase::contains(QString::fromLatin1(kConnectionName)))
        QSqlDatabase::removeDatabase(QString::fromLatin1(kConnectionName));
    g_handle = nullptr;
    g_transactionDepth = 0;
    ++g_generation;
}

bool isOpen()
{
    return QSqlDatabase::contains(QString::fromLatin1(kConnectionName))
           && QSqlDatabase::database(QString::fromLatin1(kConnectionName), false).isOpen();
}

QSqlDatabase connection()
{
    QSqlDatabase d = QSqlDatabase::database(QString::fromLatin1(kConnectionName), false);
    if (!d.isValid() || !d.isOpen())
        throw Error(QStringLiteral("The database is not open."));
    return d;
}

void setStatementLog(std::vector<LoggedStatement> *log)
{
    g_log = log;
}

QSqlQuery exec(const QString &sql, const QVariantList &binds)
{
    if (g_log)
        g_log->push_back({sql, binds});
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw Error(describe(q.lastError(), sql));
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw Error(describe(q.lastError(), sql));
    return q;
}

QSqlQuery &execCached(const QString &sql, const QVariantList &binds)
{
    if (g_log)
        g_log->push_back({sql, binds});
    if (!g_cache)
        g_cache = new std::map<QString, QSqlQuery>;
    auto it = g_cache->find(sql);
    if (it == g_cache->end()) {
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw Error(describe(q.lastError(), sql));
        it = g_cache->emplace(sql, std::move(q)).first;
    }
    QSqlQuery &q = it->second;
    q.finish();
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec())
        throw Error(describe(q.lastError(), sql));
    return q;
}

QVariant scalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    if (q.next())
        return q.value(0);
    return {};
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

qint64 lastInsertId(const QSqlQuery &q)
{
    const QVariant id = q.lastInsertId();
    if (id.isValid())
        return id.toLongLong();
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

bool inTransaction()
{
    return g_transactionDepth > 0 || (g_handle && !sqlite3_get_autocommit(g_handle));
}

quint64 transactionNumber()
{
    return g_transactionDepth > 0 ? g_transactionNumber : 0;
}

void abandonTransaction()
{
    if (g_handle && !sqlite3_get_autocommit(g_handle))
        sqlite3_exec(g_handle, "ROLLBACK", nullptr, nullptr, nullptr);
    g_transactionDepth = 0;
    g_rollbackOnly = false;
    g_readOnly = false;
    ++g_generation;
}

bool updateStatistics(Statistics scope)
{
    try {
        exec(scope == Statistics::Full ? QStringLiteral("ANALYZE") : QStringLiteral("PRAGMA optimize"));
        return true;
    } catch (const Error &) {
        return false;
    }
}

QStringList queryPlan(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, binds);
    QStringList steps;
    while (q.next())
        steps << q.value(3).toString(); // id, parent, notused, detail
    return steps;
}

QString ident(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString limitOne(const QString &selectSql)
{
    return selectSql + QStringLiteral(" LIMIT 1");
}

QString withComputedOnce(const QString &name, const QString &selectSql)
{
    return QStringLiteral("WITH %1 AS MATERIALIZED (%2) ").arg(ident(name), selectSql);
}

QString likeEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

Transaction::Transaction(Access access) : m_generation(g_generation)
{
    if (g_transactionDepth == 0) {
        const bool readOnly = access == Access::ReadOnly;
        QSqlQuery q(connection());
        if (!q.exec(readOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")))
            throw Error(QStringLiteral("A transaction cannot be started: %1").arg(q.lastError().text()));
        m_outer = true;
        ++g_transactionNumber;
        g_rollbackOnly = false;
        g_readOnly = readOnly;
    } else if (g_readOnly && access == Access::Write) {
        throw Error(QStringLiteral("A save cannot start inside read-only work."));
    }
    ++g_transactionDepth;
}

Transaction::~Transaction()
{
    if (m_done || m_generation != g_generation)
        return;
    --g_transactionDepth;
    if (m_outer) {
        if (isOpen())
            connection().rollback();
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
    if (g_rollbackOnly) {
        connection().rollback();
        g_rollbackOnly = false;
        throw Error(QStringLiteral("The save was rolled back because part of it failed."));
    }
    if (!connection().commit()) {
        const QString text = connection().lastError().text();
        connection().rollback();
        throw Error(QStringLiteral("The save could not be committed: %1").arg(text));
    }
}

} // namespace db
