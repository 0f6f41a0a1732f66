/*
 * Builds the lines of a container sales order from a purchase order's lines, reading each line's
 * item from the Item table for its name, part number, description, category and FOB price, and
 * checks whether the container sales type is among the stored sales types.
 */
#include "purchasing/core/ContainerOrder.h"
#include "db/Database.h"
#include "orders/core/SalesOrders.h"

namespace ContainerOrder {

bool saleTypeExists()
{
    return SalesOrders::salesTypes().contains(QLatin1String(SalesOrders::kContainer), Qt::CaseInsensitive);
}

std::vector<ContainerLine> lines(const std::vector<PurchaseOrderLine> &purchaseOrderLines)
{
    std::vector<ContainerLine> out;
    out.reserve(purchaseOrderLines.size());
    for (const PurchaseOrderLine &p : purchaseOrderLines) {
        // A line whose item row is gone gives no result and is skipped, so the output can hold
        // fewer lines than the input.
        QSqlQuery &q = db::execCached(
            QStringLiteral("SELECT Name, VendorPartNumber, Description, Category, FOBPrice FROM Item WHERE ID = ?"), {p.itemId});
        if (!q.next())
            continue;
        ContainerLine l;
        l.number = p.number;
        l.itemId = p.itemId;
        l.itemName = q.value(0).toString();
        l.vendorPartNumber = q.value(1).toString();
        l.description = q.value(2).toString();
        l.category = q.value(3).toString();
        l.priceEach = Money::fromVariant(q.value(4));
        l.quantity = p.quantity;
        l.costEach = p.priceEach;
        l.cubesEach = p.cubesEach;
        l.weightEach = p.weightEach;
        // Releases the query's result set before the next pass runs the same statement again.
        q.finish();
        out.push_back(std::move(l));
    }
    return out;
}

} // namespace ContainerOrder
