#pragma once
// The sales order records: the order header, its lines and its down payment as stored, the
// sale types, and the rule of prices and costs by sale type that the order lines follow.

#include "db/Address.h"
#include "orders/core/OrderLines.h"
#include "platform/core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace SalesOrders {

// The values of Orders.Status.
inline const char *kOpen = "Open";
inline const char *kPartiallyShipped = "Partially Shipped";
inline const char *kFullyShipped = "Fully Shipped";
inline const char *kPartiallyPaid = "Partially Paid";
inline const char *kPaid = "Paid";
inline const char *kVoid = "Void";
inline const char *kClosed = "Closed";

// The one sale type priced from the warehouse price and landed cost.
inline const char *kRegular = "Regular";
inline const char *kContainer = "Container";

// One stored order; empty columns read as empty texts, 0 or no date.
struct OrderHeader {
    qint32 id = 0;
    QString status, customer, orderNumber;
    QDate orderDate;
    QString shipDate, requestedShipDate, requestedDeliveryDate, eta;
    QDate dateAdded;
    QString enteredBy, location, salesType, productCategory;
    bool directSale = false;
    std::optional<qint32> salesRep;
    QString salesRepName; // the rep's User.Name, empty when no such user
    QString terms, fob, shipMethod;
    db::Address shipTo, billTo;
    QString shipToContact, billToContact;
    Money freight, miscellaneous;
    double discountPercent = 0, taxPercent = 0;
    Money subTotal, total, totalCost;
    QString memo;
    // The change numbers of the last write, and of the last write to what order entry shows
    // and writes (db/ChangeNumbers.h).
    qint64 changeNumber = 0, editNumber = 0;
};

struct DownPayment {
    qint32 id = 0;
    qint32 orderId = 0;
    Money amount;
    QString paymentMethod, checkNo;
    bool movedToPayment = false;
};

// The order with its rep's name, or nothing.
std::optional<OrderHeader> find(qint32 id);
// The order's lines by ItemNumber; the price, cubes and weight extensions computed from the
// stored unit values, the cost extension as stored.
std::vector<OrderLine> lines(qint32 orderId);
// The first down payment stored for the order.
std::optional<DownPayment> firstDownPayment(qint32 orderId);

// Every sale type name, by name.
QStringList salesTypes();

// True when an order other than `exceptOrder` carries the customer's order number.
bool orderNumberUsed(const QString &orderNumber, std::optional<qint32> exceptOrder);
// True when a stored shipment of the order names any of its lines, a reversal included, or a
// scanned shipment of it waits to be loaded (its lines then keep their numbers: no line of the
// order is removed).
bool anyLineInShipments(qint32 orderId);
// True when the order has a stored line of that number.
bool lineStored(qint32 orderId, qint32 itemNumber);

// ---- Prices and costs by sale type: exactly "Regular" (letter case counts) takes the
// warehouse price and the landed cost, every other type the FOB price and the factory cost.
bool isRegular(const QString &salesType);

// What a new line takes from the item (empty columns read as 0 or empty text).
struct ItemForLine {
    qint32 id = 0;
    QString name;
    Money price, cost;
    double cubes = 0, weight = 0;
    QString vendorPartNumber, category, description;
};
// The item the name finds (db::uniquenames::findRow) priced for the sale type, or nothing.
std::optional<ItemForLine> itemForLine(const QString &name, const QString &salesType);

} // namespace SalesOrders
