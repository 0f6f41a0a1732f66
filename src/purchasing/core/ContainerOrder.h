#pragma once
// The container sales order a purchase order's save can make: its lines from the purchase
// order's lines and the items, and whether the sales type it needs exists.

#include "orders/core/ContainerLine.h"
#include "purchasing/core/PurchaseOrderLines.h"

#include <vector>

namespace ContainerOrder {

// True when "Container" is one of the stored sales types (any letter case).
bool saleTypeExists();

// One line per purchase order line whose item still exists, in the purchase order's order:
// the item's name, part number, description, category and FOB price as the price; the line's
// number, ordered quantity, cubes, weight and price each (as the cost).
std::vector<ContainerLine> lines(const std::vector<PurchaseOrderLine> &purchaseOrderLines);

} // namespace ContainerOrder
