#include "shipping/core/ScannedShipments.h"
#include "db/Database.h"
#include "platform/core/Format.h"

#include <cmath>

namespace ScannedShipments {

namespace {
// One batch, as loading and deleting both find it: an empty ship date and none at all are the
// same batch, so a batch that was shipped is always the batch that is deleted.
const char *kBatch = " FROM ShipmentItemsBC WHERE OrderID = ? AND COALESCE(ShipDate, '') = ?";

// What a loaded row holds, as rows() reads it into its values.
const QStringList kLoadedColumns{
    QStringLiteral("OrderID"), QStringLiteral("ShipDate"), QStringLiteral("OrderItemNumber"), QStringLiteral("Shipped")};

QVariantList batchKey(const QVariant &orderId, const QVariant &shipDate)
{
    return {orderId, shipDate.isNull() ? QStringLiteral("") : shipDate.toString()};
}
} // namespace

std::vector<Batch> batches()
{
    std::vector<Batch> out;
    // An empty ship date and none at all are one batch here too, as loading and deleting take it.
    // A batch is its order's: under the customer the order names today (the scanner stored the
    // one it named then, and an order may go to another customer), the scanned one where no
    // order has its number.
    QSqlQuery q = db::exec(QStringLiteral(
        "SELECT DISTINCT b.OrderID, COALESCE(Orders.Customer, b.Customer), COALESCE(b.ShipDate, '') "
        "FROM ShipmentItemsBC b LEFT JOIN Orders ON Orders.ID = b.OrderID "
        "ORDER BY COALESCE(Orders.Customer, b.Customer), COALESCE(b.ShipDate, ''), b.OrderID"));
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
    QSqlQuery q = db::exec(QStringLiteral("SELECT OrderItemNumber, Shipped, rowid, OrderID, ShipDate") + QLatin1String(kBatch)
                               + QStringLiteral(" ORDER BY OrderItemNumber, rowid"),
        batchKey(orderId, shipDate));
    while (q.next()) {
        Row r;
        const QVariant line = q.value(0);
        const QVariant qty = q.value(1);
        r.loaded = {q.value(2).toLongLong(), {q.value(3), q.value(4), line, qty}};
        r.lineText = line.toString();
        if (!line.isNull() && !line.toString().trimmed().isEmpty())
            r.lineNumber = int(std::llround(leadingNumber(line.toString())));
        if (!qty.isNull() && !qty.toString().trimmed().isEmpty())
            r.qty = qint64(std::llround(leadingNumber(qty.toString())));
        out.push_back(r);
    }
    return out;
}

bool deleteLoaded(const std::vector<db::LoadedRow> &rows)
{
    return db::deleteLoaded(QStringLiteral("ShipmentItemsBC"), kLoadedColumns, rows);
}

} // namespace ScannedShipments
