#pragma once
// Documents as the entry windows hand them to their saves: a stored order as Sales Order Entry
// opens it, a new shipment as Shipment Entry fills it, a stored one opened and edited, or
// turned into a reversal by Reverse. No widgets: the stress processes use them too.

#include "orders/core/OrderSave.h"
#include "purchasing/core/PurchaseOrderLines.h"
#include "purchasing/core/PurchaseOrderSave.h"
#include "shipping/core/ShipmentSave.h"

#include <memory>
#include <optional>
#include <vector>

namespace drafts {

// The order's totals from its lines and charges, as the window computes them.
void computeTotals(OrderSave::Draft &d);
// The stored order as Sales Order Entry shows it once opened (with the number it remembers).
std::optional<OrderSave::Draft> openOrder(qint32 id);

// A new shipment of the order as Shipment Entry fills it, every line at 0, dated today.
std::optional<ShipmentSave::Draft> newShipment(qint32 order);
// A stored shipment opened and then edited (quantities as stored, the snapshot taken).
std::optional<ShipmentSave::Draft> editShipment(qint32 shipment);
// An opened shipment as Reverse turns it into a new one: quantities, freight and
// miscellaneous negated, naming the shipment it reverses.
void turnIntoReversal(ShipmentSave::Draft &d);

// A new purchase order of the vendor for the location, dated today, of these lines, saved as
// Purchase Order Entry saves it; its number.
qint32 saveNewPurchaseOrder(const QString &vendor, const QString &location, const std::vector<PurchaseOrderLine> &lines);
// A stored purchase order opened in Purchase Order Entry and `more` units of line `row` (1 on)
// received: its lines, and the draft of its save, which points at them.
struct Receipt {
    PurchaseOrderLines lines;
    PurchaseOrderSave::Draft draft;
};
std::unique_ptr<Receipt> receipt(qint32 po, int row, qint32 more);

} // namespace drafts
