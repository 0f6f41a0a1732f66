/*
 * Fills the two box-label work tables with one row per label and reads them back for the layouts.
 * Rows come from an order's unshipped lines, a purchase order's unreceived lines, or a chosen set
 * of items with one label count for all. Each fill first builds a list of Pending entries, each
 * holding insert values and a copy count, then hands them to write(). write() checks the total
 * against kMaxLabels before it touches the table, then deletes every row and inserts each entry's
 * values count times. shipLabels and poLabels break ties by rowid, so equal keys come back in the
 * order they were written.
 */
#include "reports/core/BoxLabels.h"
#include "db/Database.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "reports/core/ItemReports.h"

#include <QSqlRecord>
#include <cmath>
#include <vector>

namespace BoxLabels {

namespace {

// A number made whole: to the nearest, a half to the even one.
qint64 whole(double v)
{
    // std::nearbyint follows the current rounding mode. Under the default mode, whole(2.5) is 2,
    // whole(3.5) is 4 and whole(-0.5) is 0.
    return qint64(std::nearbyint(v));
}

// A dimension, cubes or weight: the leading number of the item's value, 0 when empty.
double measure(const QVariant &v)
{
    // A null value gives 0 without parsing. Any other value is read as text through leadingNumber,
    // so a non-null empty value also goes through leadingNumber.
    return v.isNull() ? 0.0 : leadingNumber(v.toString());
}

// One label line: the values for one insert, and how many identical rows to write for it.
struct Pending {
    QVariantList values;
    qint64 count = 0;
};

// The total is summed and checked before the DELETE, so a refused run leaves the previous labels
// in place. For example, counts of 20000 and 15000 sum to 35000, which is above 32767, so the
// function returns -1 and nothing is deleted. An empty list still empties the table and returns 0.
// Every caller gives counts of zero or more.
qint64 write(const QString &table, const QString &insert, const std::vector<Pending> &rows)
{
    qint64 total = 0;
    for (const Pending &p : rows)
        total += p.count;
    if (total > kMaxLabels)
        return -1;
    db::exec(QStringLiteral("DELETE FROM ") + table);
    for (const Pending &p : rows)
        for (qint64 i = 0; i < p.count; ++i)
            db::execCached(insert, p.values);
    return total;
}

// The 18 columns take the first 13 values a fill builds, then the five from measures(), in this
// order.
const QString kShipInsert = QStringLiteral(
    "INSERT INTO tmpItemBoxLabelRptShip (OrderID, OrderLineNumber, OrderDate, CustOrderNumber, CustomerName, ShipTo, "
    "ShipToAddress1, ShipToCity, ShipToState, ShipToZip, ItemID, ItemName, ItemDescription, Height, Width, Depth, "
    "Cubes, Weight) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
// The 12 columns take 7 leading values, then the five from measures().
const QString kPOInsert = QStringLiteral(
    "INSERT INTO tmpItemBoxLabelRptPO (PONumber, POLineNumber, PODate, ItemID, ItemName, ItemDescription, "
    "VendorPartNumber, Height, Width, Depth, Cubes, Weight) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Reads five consecutive columns starting at `first`. In both source selects these are Height,
// Width, Depth, Cubes and Weight, and each becomes a number, with null read as 0.
QVariantList measures(const QSqlQuery &q, int first)
{
    QVariantList out;
    for (int i = first; i < first + 5; ++i)
        out << measure(q.value(i));
    return out;
}

// Turns item numbers into bind values for the IN list that placeholders() builds, one value per
// "?".
QList<QVariant> ids(const QList<qint32> &items)
{
    QVariantList out;
    for (qint32 i : items)
        out << i;
    return out;
}

// Collects the first column of every row as an int, in the statement's order.
QList<qint32> numbers(const QString &sql)
{
    QList<qint32> out;
    QSqlQuery q = db::exec(sql);
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

} // namespace

// The count is rounded half to even, and a negative count becomes 0. If leadingNumber reads 2.5,
// each item gets 2 labels. If it reads -3, each item gets none.
qint64 shipStyleCount(const QString &quantity)
{
    return std::max<qint64>(0, whole(leadingNumber(quantity)));
}

// The count is rounded down, so a reading of 2.9 gives 2 labels. A reading of -0.5 floors to -1,
// which is then clamped to 0.
qint64 poStyleCount(const QString &quantity)
{
    return std::max<qint64>(0, qint64(std::floor(leadingNumber(quantity))));
}

// The ordered and shipped quantities are each made whole before they are subtracted. For example,
// 5.4 ordered and 2.6 shipped become 5 and 3, giving 2 labels. A line whose item has no Item row
// still gets labels, with all five measures at 0.
qint64 fillOrder(qint32 order)
{
    QSqlQuery q = db::exec(
        QStringLiteral(
            "SELECT OrderItems.ItemNumber, OrderItems.Quantity, OrderItems.Shipped, Orders.OrderDate, Orders.OrderNumber, "
            "Orders.Customer, Orders.ShipTo, Orders.ShipToAddress1, Orders.ShipToCity, Orders.ShipToState, Orders.ShipToZip, "
            "OrderItems.Item, OrderItems.ItemName, Item.Description, Item.Height, Item.Width, Item.Depth, Item.Cubes, "
            "Item.Weight FROM (OrderItems LEFT JOIN Item ON OrderItems.Item = Item.ID) "
            "LEFT JOIN Orders ON OrderItems.OrderID = Orders.ID WHERE OrderItems.OrderID = ? ORDER BY OrderItems.ItemNumber"),
        {order});
    std::vector<Pending> rows;
    while (q.next()) {
        // Stored quantities as every reader reads them (storedNumber), made whole by the labels' rule.
        const qint64 quantity = whole(storedNumber(q.value(1)));
        const qint64 shipped = whole(storedNumber(q.value(2)));
        // A fully shipped or over-shipped line writes nothing, which also keeps every count
        // positive for write().
        if (quantity <= shipped)
            continue;
        Pending p;
        p.count = quantity - shipped;
        // The line number is stored as an integer and the item id as text. The remaining values
        // follow the SELECT's column order up to the item description.
        p.values = {order, q.value(0).toLongLong(), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7), q.value(8),
            q.value(9), q.value(10), q.value(11).toString(), q.value(12), q.value(13)};
        p.values += measures(q, 14);
        rows.push_back(std::move(p));
    }
    return write(QStringLiteral("tmpItemBoxLabelRptShip"), kShipInsert, rows);
}

// Works the same way as fillOrder, with the received quantity in place of the shipped one. A line
// is labelled only while its whole quantity exceeds its whole received amount.
qint64 fillPurchaseOrder(qint32 po)
{
    // The vendor part number is the purchase order line's, as the purchase order shows it.
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT PurchaseOrderItems.ItemNumber, PurchaseOrderItems.Quantity, PurchaseOrderItems.Received, "
                       "PurchaseOrder.PODate, PurchaseOrderItems.Item, PurchaseOrderItems.ItemName, Item.Description, "
                       "PurchaseOrderItems.VendorPartNumber, Item.Height, Item.Width, Item.Depth, Item.Cubes, Item.Weight "
                       "FROM (PurchaseOrderItems LEFT JOIN Item ON PurchaseOrderItems.Item = Item.ID) "
                       "LEFT JOIN PurchaseOrder ON PurchaseOrderItems.PO = PurchaseOrder.PO WHERE PurchaseOrderItems.PO = ? "
                       "ORDER BY PurchaseOrderItems.ItemNumber"),
        {po});
    std::vector<Pending> rows;
    while (q.next()) {
        const qint64 quantity = whole(storedNumber(q.value(1)));
        const qint64 received = whole(storedNumber(q.value(2)));
        if (quantity <= received)
            continue;
        Pending p;
        p.count = quantity - received;
        // The values are PO number, line number, PODate, item id as text, item name, description
        // and the line's vendor part number.
        p.values = {po, q.value(0).toLongLong(), q.value(3), q.value(4).toString(), q.value(5), q.value(6), q.value(7)};
        p.values += measures(q, 8);
        rows.push_back(std::move(p));
    }
    return write(QStringLiteral("tmpItemBoxLabelRptPO"), kPOInsert, rows);
}

namespace {
// Binds one "?" per item. Each matching item comes back once, in ID order, whatever the list order
// and even if the list repeats an item. Callers skip this call for an empty list.
QSqlQuery chosenItems(const QList<qint32> &items)
{
    return db::exec(QStringLiteral("SELECT ID, Name, Description, VendorPartNumber, Height, Width, Depth, Cubes, Weight "
                                   "FROM Item WHERE ID IN (%1) ORDER BY ID")
                        .arg(ItemReports::placeholders(items.size())),
        ids(items));
}
} // namespace

// Every chosen item gets the same count. For example, three items with a quantity of "2.5" give 2
// labels each, 6 rows in all. A count of 0 or an empty list empties the table and returns 0.
qint64 fillItemsShip(const QList<qint32> &items, const QString &quantity)
{
    const qint64 count = shipStyleCount(quantity);
    // Today's date, as ISO text, fills the OrderDate column of every chosen-item row.
    const QString today = Clock::today().toString(Qt::ISODate);
    std::vector<Pending> rows;
    if (!items.isEmpty()) {
        QSqlQuery q = chosenItems(items);
        while (q.next()) {
            Pending p;
            p.count = count;
            // With no order behind them, these rows carry 0 for the order and line numbers, "NA"
            // for the customer order number and customer name, and nulls for the five ship-to
            // fields.
            p.values = {0, 0, today, QStringLiteral("NA"), QStringLiteral("NA"), QVariant(), QVariant(), QVariant(), QVariant(),
                QVariant(), q.value(0).toString(), q.value(1), q.value(2)};
            p.values += measures(q, 4);
            rows.push_back(std::move(p));
        }
    }
    return write(QStringLiteral("tmpItemBoxLabelRptShip"), kShipInsert, rows);
}

// Works like fillItemsShip, but the count is rounded down by poStyleCount and the rows go to the
// purchase order table.
qint64 fillItemsPO(const QList<qint32> &items, const QString &quantity)
{
    const qint64 count = poStyleCount(quantity);
    const QString today = Clock::today().toString(Qt::ISODate);
    std::vector<Pending> rows;
    if (!items.isEmpty()) {
        QSqlQuery q = chosenItems(items);
        while (q.next()) {
            Pending p;
            p.count = count;
            // The PO number and line are 0 and the PODate is today. The vendor part number is the
            // item's own, since no purchase order line exists.
            p.values = {0, 0, today, q.value(0).toString(), q.value(1), q.value(2), q.value(3)};
            p.values += measures(q, 4);
            rows.push_back(std::move(p));
        }
    }
    return write(QStringLiteral("tmpItemBoxLabelRptPO"), kPOInsert, rows);
}

// The rowid tiebreak keeps the copies of one line together and in insertion order. Chosen-item
// rows all have line number 0, so they come back in item ID order.
QSqlQuery shipLabels()
{
    return db::exec(QStringLiteral(
        "SELECT OrderID, OrderLineNumber, OrderDate, CustOrderNumber, CustomerName, ShipTo, ShipToAddress1, ShipToCity, "
        "ShipToState, ShipToZip, ItemID, ItemName, ItemDescription, Height, Width, Depth, Cubes, Weight "
        "FROM tmpItemBoxLabelRptShip ORDER BY OrderLineNumber, rowid"));
}

// The sort column is one of two fixed names, so no caller text enters the statement.
QSqlQuery poLabels(bool byItemName)
{
    return db::exec(QStringLiteral(
        "SELECT PONumber, POLineNumber, PODate, ItemID, ItemName, ItemDescription, VendorPartNumber, Height, Width, "
        "Depth, Cubes, Weight FROM tmpItemBoxLabelRptPO ORDER BY %1, rowid")
                        .arg(byItemName ? QStringLiteral("ItemName") : QStringLiteral("POLineNumber")));
}

// Only surrounding whitespace is removed, so the barcode holds the item id exactly as stored apart
// from padding.
QString itemBarcode(const QString &itemId)
{
    return itemId.trimmed();
}

// A zero number, which is what chosen-item labels store, yields an empty string, so those labels
// show no document barcode.
QString documentBarcode(qint64 number)
{
    return number == 0 ? QString() : QString::number(number);
}

// Orders qualify when their status is Open or Partially Shipped, highest ID first.
QList<qint32> openOrders()
{
    return numbers(QStringLiteral("SELECT ID FROM Orders WHERE Status = 'Open' OR Status = 'Partially Shipped' "
                                  "ORDER BY ID DESC"));
}

// Only purchase orders with status Open qualify, highest number first.
QList<qint32> openPurchaseOrders()
{
    return numbers(QStringLiteral("SELECT PO FROM PurchaseOrder WHERE Status = 'Open' ORDER BY PO DESC"));
}

} // namespace BoxLabels
