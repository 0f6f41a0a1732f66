/*
 * Inserts sales rows straight into the open database for tests: items, orders, order lines,
 * shipments, shipment lines, invoices and payments. Functions whose rows are referred to later
 * return the new row's number. Rows are linked only by the numbers the caller passes, so an order
 * is added before its lines, shipment and invoice, and a shipment before its lines. Fixed values
 * such as the customer Acme and set dates fill the columns the tests do not vary, and statusOf
 * reads an order's status back.
 */
#include "SalesData.h"

#include "db/Database.h"
#include "platform/core/Format.h"

#include <QSqlRecord>

namespace sales {

namespace {
QVariant orNull(const QVariant &v)
{
    // An invalid QVariant becomes a typed null Double, so the column gets SQL NULL:
    // addPayment(inv, 5, QVariant()) stores Amount 5 and Adjustment NULL.
    return v.isValid() ? v : QVariant(QMetaType(QMetaType::Double));
}
} // namespace

qint64 addItem(const QString &name, double factoryCost, double landedCost)
{
    QSqlQuery q = db::exec(
        QStringLiteral("INSERT INTO Item (Name, FactoryCost, LandedCost) VALUES (?, ?, ?)"), {name, factoryCost, landedCost});
    return db::lastInsertId(q);
}

qint64 addOrder(
    const QVariant &total, const QString &status, const QString &location, const QString &salesType, const QDate &orderDate)
{
    // A null status or location is bound as a typed null string so the column holds NULL, while an
    // empty but non-null string is stored as it is. The date goes in as isoDate text.
    QSqlQuery q = db::exec(QStringLiteral("INSERT INTO Orders (Status, Customer, OrderDate, Location, SalesType, Total) "
                                          "VALUES (?, 'Acme', ?, ?, ?, ?)"),
        {status.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(status), isoDate(orderDate),
            location.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(location), salesType, orNull(total)});
    return db::lastInsertId(q);
}

void addLine(qint64 order, int itemNumber, double quantity, qint64 item, int shipped, const QString &itemName)
{
    // CostEach is fixed at 1, so CostExt equals the quantity: quantity 3 stores CostExt 3.
    db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Quantity, Shipped, Item, CostEach, CostExt) "
                            "VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
        {order, itemNumber, itemName, quantity, shipped, item, quantity});
}

qint64 addShipment(qint64 order)
{
    QSqlQuery q = db::exec(
        QStringLiteral("INSERT INTO Shipment (OrderID, Customer, ShipDate) VALUES (?, 'Acme', '2026-12-02')"), {order});
    return db::lastInsertId(q);
}

void addShipmentLine(qint64 shipment, qint64 order, int orderLine, int qty, qint64 item, const QString &itemName)
{
    // As the shipment save stores it: the order line's item, and what the units bill and cost at
    // the order line's price and cost.
    const QSqlRecord l = db::firstRow(
        QStringLiteral("SELECT Item, ItemName, PriceEach, CostEach FROM OrderItems WHERE OrderID = ? AND ItemNumber = ?"),
        {order, orderLine});
    // When no order line matches, price and cost are 0, and the item and name are stored as
    // passed.
    const double price = l.isEmpty() ? 0 : l.value(2).toDouble();
    const double cost = l.isEmpty() ? 0 : l.value(3).toDouble();
    // An item of 0 takes the order line's item and an empty name takes the line's name. Qty 2 at
    // PriceEach 4.5 and CostEach 1 stores PriceExt 9 and CostExt 2.
    db::exec(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty, PriceEach, "
                            "PriceExt, CostEach, CostExt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {shipment, order, orderLine, item == 0 && !l.isEmpty() ? l.value(0) : QVariant(item),
            itemName.isEmpty() && !l.isEmpty() ? l.value(1).toString() : itemName, qty, price, price * qty, cost,
            cost * qty});
}

qint64 addInvoice(qint64 order, qint64 shipment)
{
    QSqlQuery q = db::exec(
        QStringLiteral("INSERT INTO Invoice (Shipment, OrderID, Customer) VALUES (?, ?, 'Acme')"), {shipment, order});
    return db::lastInsertId(q);
}

void addPayment(qint64 invoice, const QVariant &amount, const QVariant &adjustment)
{
    db::exec(QStringLiteral("INSERT INTO Payments (Invoice, Customer, EntryDate, Amount, Adjustment) "
                            "VALUES (?, 'Acme', '2026-12-03', ?, ?)"),
        {invoice, orNull(amount), orNull(adjustment)});
}

QString statusOf(qint64 order)
{
    return db::scalar(QStringLiteral("SELECT Status FROM Orders WHERE ID = ?"), {order}).toString();
}

} // namespace sales
