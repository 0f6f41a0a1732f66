#include "db/RowLocks.h"
#include "db/RowsWriter.h"

#include <algorithm>

namespace db {

void lockDocument(const QString &table, const QString &keyColumn, qint64 key)
{
    if (engine() != Engine::PostgreSQL)
        return;
    execCached(QStringLiteral("SELECT %2 FROM %1 WHERE %2 = ? FOR UPDATE").arg(ident(table), ident(keyColumn)), {key}).finish();
}

void lockStock(QList<StockRow> rows)
{
    if (engine() != Engine::PostgreSQL || rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // All of them in two statements: made to exist, then locked in the order of their keys.
    const QStringList key{QStringLiteral("Item"), QStringLiteral("Location")};
    RowsWriter made = RowsWriter::insert(QStringLiteral("ItemLocation"), key, true);
    RowsWriter locked = RowsWriter::lock(QStringLiteral("ItemLocation"), key);
    for (const StockRow &r : rows) {
        made.add({r.first, r.second});
        locked.add({r.first, r.second});
    }
    made.flush();
    locked.flush();
}

bool isRetryable(const Error &e)
{
    // deadlock_detected, serialization_failure
    return e.code() == QLatin1String("40P01") || e.code() == QLatin1String("40001");
}

} // namespace db
