#pragma once
// The documents as the windows build them: new orders and purchase orders (and, from the
// tests' Drafts.h, a stored order read as Sales Order Entry opens it and the shipments as
// Shipment Entry fills them).

#include "Drafts.h"
#include "Stress.h"

#include "orders/core/OrderSave.h"
#include "shipping/core/ShipmentSave.h"

#include <optional>
#include <vector>

namespace stress {

using drafts::computeTotals;
using drafts::editShipment;
using drafts::newShipment;
using drafts::openOrder;
using drafts::turnIntoReversal;

inline constexpr int kItems = 6;

// A new order of 1 to 4 lines (a direct sale paid in full when asked) saved at once.
qint32 saveNewOrder(Worker &w, bool directSale);
// A new purchase order of 3 lines, nothing received.
qint32 saveNewPurchaseOrder(Worker &w);

// A random number among the rows of a one-column query, or nothing.
std::optional<qint32> pick(Worker &w, const QString &sql);

} // namespace stress
