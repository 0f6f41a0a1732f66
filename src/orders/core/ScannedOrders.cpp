#include "orders/core/ScannedOrders.h"

#include "db/Database.h"
#include "db/RoundTrips.h"

namespace ScannedOrders {

namespace {
// One batch, as loading and deleting both find it: an empty key value and none at all are the
// same, as the batch list shows them.
const char *kBatch = " FROM OrderItemBC WHERE COALESCE(OrderNumber, '') = ? AND COALESCE(OrderDate, '') = ? "
                     "AND COALESCE(SaleType, '') = ?";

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
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT rowid, OrderNumber, SaleType, ItemName, Qty")
                                            + QLatin1String(kBatch) + QStringLiteral(" ORDER BY ItemName, rowid"),
             key(orderNumber, orderDate, saleType))) {
        ScannedLine l;
        l.rowId = r.value(0).toLongLong();
        l.orderNumber = r.value(1).toString();
        l.saleType = r.value(2).toString();
        l.itemName = r.value(3).toString();
        l.qty = r.value(4).toLongLong();
        out.push_back(l);
    }
    return out;
}

bool deleteApplied(const std::vector<qint64> &rowIds, const QSet<QString> &itemsOnLines)
{
    for (qint64 rowId : rowIds) {
        const QVariant item = db::scalarCached(QStringLiteral("SELECT ItemName FROM OrderItemBC WHERE rowid = ?"), {rowId});
        if (!item.isValid())
            return false;
        // On a server another save may have taken it since the read: the delete tells.
        if (itemsOnLines.contains(item.toString())
            && db::execWrite(QStringLiteral("DELETE FROM OrderItemBC WHERE rowid = ?"), {rowId}) != 1)
            return false;
    }
    return true;
}

} // namespace ScannedOrders
