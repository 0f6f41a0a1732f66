#include "db/RowLocks.h"
#include "db/RowsWriter.h"

#include <QSet>
#include <algorithm>
#include <cstdio>

namespace db {

namespace {
// The stock rows the current transaction locked, by item and location as given.
struct Locked {
    quint64 transaction = 0;
    QSet<std::pair<qint32, QString>> rows;
};
Locked &locked()
{
    static Locked l;
    return l;
}

qint64 retries = 0;
} // namespace

bool locksRows()
{
    return engine() == Engine::PostgreSQL;
}

void lockDocument(const QString &table, const QString &keyColumn, const QVariant &key)
{
    if (!locksRows())
        return;
    execCached(QStringLiteral("SELECT %2 FROM %1 WHERE %2 = ? FOR UPDATE").arg(ident(table), ident(keyColumn)), {key}).finish();
}

void holdName(const QString &table, const QString &keyColumn, const QVariant &key)
{
    if (!locksRows())
        return;
    // A lock of the server's own on the pair (table and column, the name as the name columns
    // compare it, comparedText: "ÄC001" and "äC001" are one name where the database's collation
    // lowers both alike); two 32-bit keys, apart from the single keys taken elsewhere. Two names
    // that hash alike only wait for each other. The name is sent after a mark: no key (the first
    // row of a table that has none) must not go as NULL, which holds nothing.
    execCached(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(CAST(? AS text)), hashtext(%1))")
                   .arg(comparedText(QStringLiteral("?"))),
        {QString(table + QLatin1Char('.') + keyColumn), QString(QLatin1Char('=') + key.toString())})
        .finish();
}

void lockDocuments(const QString &table, const QString &keyColumn, const QList<qint64> &keys)
{
    if (!locksRows() || keys.isEmpty())
        return;
    RowsWriter lock = RowsWriter::lock(table, {keyColumn});
    for (const qint64 key : keys)
        lock.add({key});
    lock.flush();
}

void lockRowsUnder(const QString &table, const QString &keyColumn, const QString &nameColumn, const QVariant &name)
{
    if (!locksRows())
        return;
    // LockRows runs above the sort: the rows are locked in the key's order.
    execCached(QStringLiteral("SELECT %2 FROM %1 WHERE %3 = ? ORDER BY %2 FOR UPDATE")
                   .arg(ident(table), ident(keyColumn), ident(nameColumn)),
        {name})
        .finish();
}

QString lockTablesStatement(const QStringList &tables)
{
    // EXCLUSIVE, not SHARE ROW EXCLUSIVE: a save's lock of a row (FOR UPDATE, FOR KEY SHARE)
    // waits too, so none holds a row the step is about to write.
    // The server's own statement, whatever the connection: its names as the server made them.
    QStringList names;
    for (const QString &t : tables)
        names << QLatin1Char('"') + t.toLower() + QLatin1Char('"');
    return QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(names.join(QStringLiteral(", ")));
}

bool holdNamed(const QString &table, const QString &keyColumn, const QVariant &key)
{
    // The name is unique: one row at most. KEY SHARE: only a lock for update (a rename's) or a
    // change of the name waits for it.
    const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(ident(table), ident(keyColumn));
    QSqlQuery &q = execCached(locksRows() ? sql + QStringLiteral(" FOR KEY SHARE") : sql, {key});
    const bool found = q.next();
    q.finish();
    return found;
}

void lockStock(QList<StockRow> rows)
{
    if (!locksRows() || rows.isEmpty())
        return;
    // Each spelling once. Two spellings of one stock row (as the database compares locations,
    // which no fold of ours can tell) both go: the insert makes the row once, and the lock takes
    // it once; both statements take the rows in the server's order of the key, whatever order
    // they are given in.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // All of them in two statements: made to exist, then locked in the order of their keys.
    const QStringList key{QStringLiteral("Item"), QStringLiteral("Location")};
    RowsWriter made = RowsWriter::insert(QStringLiteral("ItemLocation"), key, true);
    RowsWriter lock = RowsWriter::lock(QStringLiteral("ItemLocation"), key);
    for (const StockRow &r : std::as_const(rows)) {
        made.add({r.first, r.second});
        lock.add({r.first, r.second});
    }
    made.flush();
    lock.flush();
    Locked &l = locked();
    if (l.transaction != transactionNumber()) {
        l.rows.clear();
        l.transaction = transactionNumber();
    }
    for (const StockRow &r : std::as_const(rows))
        l.rows.insert(r);
}

bool stockLocked(qint32 item, const QString &location)
{
    const Locked &l = locked();
    return l.transaction != 0 && l.transaction == transactionNumber() && l.rows.contains({item, location});
}

bool isRetryable(const Error &e)
{
    // deadlock_detected, serialization_failure
    return e.code() == QLatin1String("40P01") || e.code() == QLatin1String("40001");
}

bool isDuplicateKey(const Error &e)
{
    return e.code() == QLatin1String("23505"); // unique_violation
}

Error endedEveryTime(const Error &e)
{
    // The box around it says what was saved.
    return Error(QStringLiteral("Other workstations were changing the same records at the same moment, and the database "
                                "server stopped this work each time it ran so that theirs could finish. Please try again."),
        e.code());
}

qint64 retriesTaken()
{
    return retries;
}

void detail::countRetry(const Error &e)
{
    ++retries;
    std::fprintf(stderr, "varnock: a save runs again after the server ended it (%s): %s\n", qPrintable(e.code()),
        qPrintable(e.message()));
}

} // namespace db
