#include "db/RowLocks.h"

#include <algorithm>

namespace db {

void lockDocument(const QString &table, const QString &keyColumn, qint64 key)
{
    if (engine() != Engine::PostgreSQL)
        return;
    exec(QStringLiteral("SELECT %2 FROM %1 WHERE %2 = ? FOR UPDATE").arg(ident(table), ident(keyColumn)), {key});
}

void lockStock(QList<StockRow> rows)
{
    if (engine() != Engine::PostgreSQL || rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const StockRow &r : rows)
        execCached(QStringLiteral("INSERT INTO ItemLocation (Item, Location) VALUES (?, ?) ON CONFLICT (Item, Location) DO NOTHING"),
            {r.first, r.second});
    for (const StockRow &r : rows)
        execCached(QStringLiteral("SELECT Item FROM ItemLocation WHERE Item = ? AND Location = ? FOR UPDATE"), {r.first, r.second});
}

bool isRetryable(const Error &e)
{
    // deadlock_detected, serialization_failure
    return e.code() == QLatin1String("40P01") || e.code() == QLatin1String("40001");
}

} // namespace db
