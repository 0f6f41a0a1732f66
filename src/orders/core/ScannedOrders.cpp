#include "orders/core/ScannedOrders.h"

#include "db/Database.h"

namespace ScannedOrders {

namespace {
// One batch, as loading and deleting both find it: an empty key value and none at all are the
// same, as the batch list shows them.
const char *kBatch = " FROM OrderItemBC WHERE COALESCE(OrderNumber, '') = ? AND COALESCE(OrderDate, '') = ? "
                     "AND COALESCE(SaleType, '') = ?";

// What a loaded row holds, as batch() reads it into its values.
const QStringList kLoadedColumns{QStringLiteral("OrderNumber"), QStringLiteral("OrderDate"), QStringLiteral("SaleType"),
    QStringLiteral("ItemName"), QStringLiteral("Qty")};

QVariantList key(const QString &orderNumber, const QString &orderDate, const QString &saleType)
{
    // Bound as texts: a null text would bind as NULL, which equals nothing.
    auto text = [](const QString &s) { return s.isNull() ? QStringLiteral("") : s; };
    return {text(orderNumber), text(orderDate), text(saleType)};
}
} // namespace

std::vector<ScannedLine> batch(const QString &orderNumber, const QString &orderDate, const QString &saleType)
{
    std::vector<ScannedLine> out;
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT rowid, OrderNumber, OrderDate, SaleType, ItemName, Qty")
                                            + QLatin1String(kBatch) + QStringLiteral(" ORDER BY ItemName, rowid"),
             key(orderNumber, orderDate, saleType))) {
        ScannedLine l;
        l.loaded = {r.value(0).toLongLong(), {r.value(1), r.value(2), r.value(3), r.value(4), r.value(5)}};
        l.orderNumber = r.value(1).toString();
        l.saleType = r.value(3).toString();
        l.itemName = r.value(4).toString();
        l.qty = r.value(5).toLongLong();
        out.push_back(l);
    }
    return out;
}

bool deleteApplied(const std::vector<AppliedRow> &rows, const QSet<qint32> &savedLines)
{
    std::vector<db::LoadedRow> applied, staying;
    for (const AppliedRow &r : rows)
        (savedLines.contains(r.lineKey) ? applied : staying).push_back(r.row);
    const QString table = QStringLiteral("OrderItemBC");
    return db::deleteLoaded(table, kLoadedColumns, applied) && db::stillAsLoaded(table, kLoadedColumns, staying);
}

} // namespace ScannedOrders
