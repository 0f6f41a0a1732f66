#pragma once
// What Shipment Entry reads: the customers and orders that can be shipped, an order's
// header and lines, the amounts already billed, and a stored shipment with what it billed.

#include "db/Address.h"
#include "platform/core/Money.h"
#include "shipping/core/ShipmentBilling.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace Shipments {

// How a query joins a shipment line (ShipmentItems) to the order line it shipped (OrderItems):
// by the line's number and its item, so that a number whose order line now holds another item
// (a line removed before that was refused) joins nothing.
inline constexpr const char *kShippedOrderLine =
    "OrderItems.OrderID = ShipmentItems.OrderID AND OrderItems.ItemNumber = ShipmentItems.OrderLineItem "
    "AND (ShipmentItems.Item IS NULL OR OrderItems.Item = ShipmentItems.Item)";

// The customer a stored shipment billed: the one it is stored under, never its order's as it is
// now (schema step 18 stored one on every shipment an older build left without). Shipment
// Entry, the shipment save, the shipment navigator and the shipment search read it so.
inline constexpr const char *kBilledCustomer = "Shipment.Customer";

// Names of the active customers, by name.
QStringList activeCustomers();

// One order a customer can still ship ("Open" or "Partially Shipped").
struct OrderChoice {
    qint32 id = 0;
    QString label; // "PO-7 - 12/1/2026"
};
std::vector<OrderChoice> shippableOrders(const QString &customer);
QString orderLabel(const QString &orderNumber, const QDate &orderDate);
bool isShippable(const QString &status);

// The order as a new shipment starts from it.
struct OrderHeader {
    qint32 id = 0;
    QString customer, orderNumber, status, location, fob, shipMethod, terms, memo;
    QDate orderDate;
    db::Address shipTo, billTo;
    double discountPercent = 0, taxPercent = 0;
    Money freight, misc;
};
std::optional<OrderHeader> order(qint32 id);

// One order line as the line grid shows it.
struct Line {
    int lineNumber = 0; // OrderItems.ItemNumber
    qint32 item = 0;
    QString itemName, partNumber, category, description;
    qint64 ordered = 0;
    qint64 shipped = 0; // over every stored shipment
    Money priceEach, costEach;
    double cubesEach = 0, weightEach = 0;
};
std::vector<Line> orderLines(qint32 order);
// What a save checks of each order line, by line number: a Line without its texts and
// measures, read straight from the engine (a 1,000-line order is read at every shipment save).
struct StoredLine {
    qint32 item = 0;
    qint64 ordered = 0;
    qint64 shipped = 0;
    Money priceEach, costEach;
    double cubesEach = 0, weightEach = 0;
};
QHash<int, StoredLine> storedLines(qint32 order);

// Freight and miscellaneous billed by the order's shipments (reversals included), all of
// them or all but one.
struct Billed {
    Money freight, misc;
};
Billed billed(qint32 order, std::optional<qint32> exceptShipment = {});

// A stored shipment with what the window shows of its order and invoice.
struct StoredShipment {
    qint32 id = 0;
    qint32 orderId = 0;
    QString customer, orderNumber, location, fob, shipMethod, trackNumber, memo;
    QDate orderDate, shipDate;
    db::Address shipTo, billTo;
    Money freight, misc, orderFreight, orderMisc;
    double discountPercent = 0, taxPercent = 0;
    std::optional<int> revision;
    QString termName; // the invoice's terms
    qint64 changeNumber = 0; // Shipment.ChangeNumber (db/ChangeNumbers.h)
};
std::optional<StoredShipment> shipment(qint32 id);
// What the order's shipments hold of each line (their Qty added up, reversals included), by
// order line number.
QHash<int, qint64> shippedByLine(qint32 order);
// True when a stored shipment reverses that one (Shipment.ReversesShipment).
bool reversed(qint32 shipment);
// True when the stored shipment has not been reversed, bills something to take back, holds no
// line its order line no longer holds, and a reversal of it leaves no line of its order below 0
// shipped.
bool reversible(qint32 shipment);

// A stored shipment's line: the item it names and what it billed.
struct BilledLine {
    qint32 item = 0;
    QString itemName;
    ShipmentBilling::Billed billed;  // the line as stored
    ShipmentBilling::Layers layers;  // what its units were billed at (ShipmentItemLayers)
    Money priceEach; // as stored
};
// The layers of a stored line: its rows of ShipmentItemLayers where they add up to the line as
// stored, else the line itself as one layer (a line an older build stored, or that billed its
// units at one price).
ShipmentBilling::Layers layersOf(const ShipmentBilling::Billed &line, const ShipmentBilling::Layers &stored);
// What a stored shipment billed: its lines by order line number, its stored figures (none where
// an older save left its subtotal or total empty) and the shipment it reverses.
struct StoredBilling {
    std::map<int, BilledLine> lines;
    ShipmentBilling::Charges charges;
    std::optional<ShipmentBilling::Stored> figures;
    std::optional<qint32> reverses;
};
std::optional<StoredBilling> storedBilling(qint32 shipment);

} // namespace Shipments
