/*
 * Lists each distinct combination of order number, date and sale type in OrderItemBC as one batch,
 * sorted by those three, with a label joining them.
 */
#include "orders/core/ScannedOrderBatches.h"

#include "db/RowReader.h"

namespace ScannedOrderBatches {

std::vector<Batch> batches()
{
    std::vector<Batch> out;
    db::RowReader r(QStringLiteral("SELECT DISTINCT OrderNumber, OrderDate, SaleType FROM OrderItemBC "
                                   "ORDER BY OrderNumber, OrderDate, SaleType"));
    const QString sep = QStringLiteral("  -  ");
    while (r.next()) {
        Batch b{r.text(0), r.text(1), r.text(2), {}};
        b.label = b.orderNumber + sep + b.orderDate + sep + b.saleType;
        out.push_back(std::move(b));
    }
    return out;
}

} // namespace ScannedOrderBatches
