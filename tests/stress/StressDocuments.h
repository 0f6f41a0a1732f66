#pragma once
// The documents as the windows build them: new orders and purchase orders, a stored order read
// as Sales Order Entry opens it, a shipment as Shipment Entry fills it.

#include "Stress.h"

#include "orders/core/OrderSave.h"
#include "shipping/core/ShipmentSave.h"

#include <optional>
#include <vector>

namespace stress {

inline constexpr int kItems = 6;

// A new order of 1 to 4 lines (a direct sale paid in full when asked) saved at once.
qint32 saveNewOrder(Worker &w, bool directSale);
// A new purchase order of 3 lines, nothing received.
qint32 saveNewPurchaseOrder(Worker &w);

// The stored order as Sales Order Entry shows it once opened (with the number it remembers).
std::optional<OrderSave::Draft> openOrder(qint32 id);
// The order's totals from its lines and freight, as the window computes them.
void computeTotals(OrderSave::Draft &d);

// A new shipment of the order as Shipment Entry fills it, every line at 0.
std::optional<ShipmentSave::Draft> newShipment(qint32 order);
// A stored shipment opened and then edited (quantities as stored, the snapshot taken).
std::optional<ShipmentSave::Draft> editShipment(qint32 shipment);

// A random number among the rows of a one-column query, or nothing.
std::optional<qint32> pick(Worker &w, const QString &sql);

} // namespace stress
