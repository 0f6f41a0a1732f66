#include "shipping/core/ScannedShipments.h"
#include "db/Database.h"
#include "platform/core/Format.h"

#include <cmath>

namespace ScannedShipments {

std::vector<Batch> batches()
{
    std::vector<Batch> out;
    QSqlQuery q = db::exec(QStringLiteral("SELECT DISTINCT OrderID, Customer, ShipDate FROM ShipmentItemsBC "
                                          "ORDER BY Customer, ShipDate, OrderID"));
    while (q.next()) {
        Batch b;
        b.orderId = q.value(0);
        b.customer = q.value(1).toString();
        b.shipDate = q.value(2);
        b.label = b.customer + QStringLiteral("  -  ") + b.orderId.toString() + QStringLiteral("  -  ") + b.shipDate.toString();
        out.push_back(std::move(b));
    }
    return out;
}

std::vector<Row> rows(const QVariant &orderId, const QVariant &shipDate)
{
    std::vector<Row> out;
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT OrderItemNumber, Shipped FROM ShipmentItemsBC WHERE OrderID IS ? AND ShipDate IS ? "
                       "ORDER BY OrderItemNumber"),
        {orderId, shipDate});
    while (q.next()) {
        Row r;
        const QVariant line = q.value(0);
        const QVariant qty = q.value(1);
        r.lineText = line.toString();
        if (!line.isNull() && !line.toString().trimmed().isEmpty())
            r.lineNumber = int(std::llround(leadingNumber(line.toString())));
        if (!qty.isNull() && !qty.toString().trimmed().isEmpty())
            r.qty = qint64(std::llround(leadingNumber(qty.toString())));
        out.push_back(r);
    }
    return out;
}

} // namespace ScannedShipments
