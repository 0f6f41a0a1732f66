#include "db/LoadedRows.h"
#include "db/Database.h"
#include "db/RoundTrips.h"

namespace db {

namespace {

// "rowid = ? AND <column> matches ? AND ..." and its values for one row.
QString loadedRowWhere(const QStringList &columns)
{
    QString where = QStringLiteral(" WHERE rowid = ?");
    for (const QString &c : columns)
        where += QStringLiteral(" AND ") + sameAsBound(c);
    return where;
}

QVariantList loadedRowBinds(const QStringList &columns, const LoadedRow &r)
{
    if (r.values.size() != columns.size())
        throw Error(QStringLiteral("A loaded row holds %1 values for %2 columns.").arg(r.values.size()).arg(columns.size()));
    return QVariantList{r.rowId} + r.values;
}

} // namespace

bool deleteLoaded(const QString &table, const QStringList &columns, const std::vector<LoadedRow> &rows)
{
    const QString sql = QStringLiteral("DELETE FROM ") + table + loadedRowWhere(columns);
    // On a server another save may have taken the row since it was read: the delete tells.
    for (const LoadedRow &r : rows)
        if (execWrite(sql, loadedRowBinds(columns, r)) != 1)
            return false;
    return true;
}

bool stillAsLoaded(const QString &table, const QStringList &columns, const std::vector<LoadedRow> &rows)
{
    const QString sql = QStringLiteral("SELECT 1 FROM ") + table + loadedRowWhere(columns);
    for (const LoadedRow &r : rows)
        if (!scalarCached(sql, loadedRowBinds(columns, r)).isValid())
            return false;
    return true;
}

} // namespace db
