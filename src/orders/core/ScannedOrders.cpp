#include "orders/core/ScannedOrders.h"

#include "db/Database.h"

namespace ScannedOrders {

std::vector<ScannedLine> batch(const QString &orderNumber, const QString &orderDate, const QString &saleType)
{
    std::vector<ScannedLine> out;
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT OrderNumber, SaleType, ItemName, Qty FROM OrderItemBC "
                                                       "WHERE OrderNumber = ? AND OrderDate = ? AND SaleType = ? "
                                                       "ORDER BY ItemName"),
             {orderNumber, orderDate, saleType})) {
        ScannedLine l;
        l.orderNumber = r.value(0).toString();
        l.saleType = r.value(1).toString();
        l.itemName = r.value(2).toString();
        l.qty = r.value(3).toLongLong();
        out.push_back(l);
    }
    return out;
}

int deleteBatch(const QString &orderNumber, const QString &orderDate, const QString &saleType)
{
    return db::exec(QStringLiteral("DELETE FROM OrderItemBC WHERE OrderNumber = ? AND OrderDate = ? AND SaleType = ?"),
        {orderNumber, orderDate, saleType})
        .numRowsAffected();
}

} // namespace ScannedOrders
