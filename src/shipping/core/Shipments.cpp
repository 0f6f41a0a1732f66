/*
 * Reads what shipment entry needs: active customers, shippable orders, an order's header and
 * lines, freight and miscellaneous already billed, a stored shipment, and what it billed line by
 * line with its price layers. Each function is a separate read over its own query. reversible ties
 * several together: it checks reversed, then storedBilling, then compares the shipment's lines
 * against shippedByLine and storedLines of its order. orderLines uses a cached query and finishes
 * it after reading.
 */
#include "shipping/core/Shipments.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/RowReader.h"
#include "platform/core/Format.h"

#include <QSqlRecord>
#include <cmath>

namespace Shipments {

namespace {
// Order and shipment reads both take their addresses through these column sets, with phone and fax
// left out.
db::AddressColumns shipToColumns()
{
    return db::AddressColumns::prefixed(QStringLiteral("ShipTo"), QStringLiteral("ShipTo")).withoutPhoneAndFax();
}
db::AddressColumns billToColumns()
{
    return db::AddressColumns::prefixed(QStringLiteral("BillTo"), QStringLiteral("BillTo")).withoutPhoneAndFax();
}

} // namespace

QStringList activeCustomers()
{
    // COALESCE treats a null Inactive as active; only a stored 1 leaves a customer out.
    return db::column(QStringLiteral("SELECT Name FROM Customer WHERE COALESCE(Inactive, 0) <> 1 ORDER BY Name"));
}

QString orderLabel(const QString &orderNumber, const QDate &orderDate)
{
    // "PO-7" with its order date gives "PO-7 - " followed by the date in short form.
    return orderNumber + QStringLiteral(" - ") + shortDate(orderDate);
}

bool isShippable(const QString &status)
{
    // Must name the same statuses as the filter in shippableOrders' SQL.
    return status == QLatin1String("Open") || status == QLatin1String("Partially Shipped");
}

std::vector<OrderChoice> shippableOrders(const QString &customer)
{
    std::vector<OrderChoice> out;
    // ID after OrderNumber keeps two orders with the same number in a fixed order.
    QSqlQuery q = db::exec(QStringLiteral("SELECT ID, OrderNumber, OrderDate FROM Orders WHERE Customer = ? "
                                          "AND (Status = 'Open' OR Status = 'Partially Shipped') ORDER BY OrderNumber, ID"),
        {customer});
    while (q.next())
        out.push_back({qint32(q.value(0).toLongLong()), orderLabel(q.value(1).toString(), fromIsoDate(q.value(2)))});
    return out;
}

std::optional<OrderHeader> order(qint32 id)
{
    // Columns are read by name from SELECT *; an unknown id gives an empty record and so no
    // header.
    const QSqlRecord r = db::firstRow(QStringLiteral("SELECT * FROM Orders WHERE ID = ?"), {id});
    if (r.isEmpty())
        return std::nullopt;
    OrderHeader h;
    h.id = id;
    h.customer = r.value(QStringLiteral("Customer")).toString();
    h.orderNumber = r.value(QStringLiteral("OrderNumber")).toString();
    h.status = r.value(QStringLiteral("Status")).toString();
    h.location = r.value(QStringLiteral("Location")).toString();
    h.fob = r.value(QStringLiteral("FOB")).toString();
    h.shipMethod = r.value(QStringLiteral("ShipMethod")).toString();
    h.terms = r.value(QStringLiteral("Terms")).toString();
    h.memo = r.value(QStringLiteral("Memo")).toString();
    h.orderDate = fromIsoDate(r.value(QStringLiteral("OrderDate")));
    h.shipTo = db::readAddress(r, shipToColumns());
    h.billTo = db::readAddress(r, billToColumns());
    h.discountPercent = r.value(QStringLiteral("DiscountPercent")).toDouble();
    h.taxPercent = r.value(QStringLiteral("TaxPercent")).toDouble();
    h.freight = Money::fromVariant(r.value(QStringLiteral("Freight")));
    h.misc = Money::fromVariant(r.value(QStringLiteral("Miscellaneous")));
    return h;
}

std::vector<Line> orderLines(qint32 order)
{
    std::vector<Line> out;
    // The query comes by reference from a cache, so it is finished after reading to release its
    // results before its next use.
    QSqlQuery &q = db::execCached(
        // The quantity and the shipped mark in whole units as every reader takes them (storedUnits),
        // the quantity from every digit stored.
        QStringLiteral("SELECT ItemNumber, Item, ItemName, VendorPartNumber, Category, ItemDescription, %1, Shipped, "
                       "PriceEach, CostEach, CubesEach, WeightEach FROM OrderItems WHERE OrderID = ? ORDER BY ItemNumber")
            .arg(db::exactNumber(QStringLiteral("Quantity"))),
        {order});
    while (q.next()) {
        Line l;
        l.lineNumber = q.value(0).toInt();
        l.item = qint32(q.value(1).toLongLong());
        l.itemName = q.value(2).toString();
        l.partNumber = q.value(3).toString();
        l.category = q.value(4).toString();
        l.description = q.value(5).toString();
        l.ordered = storedUnits(q.value(6));
        l.shipped = storedUnits(q.value(7));
        l.priceEach = Money::fromVariant(q.value(8));
        l.costEach = Money::fromVariant(q.value(9));
        l.cubesEach = q.value(10).toDouble();
        l.weightEach = q.value(11).toDouble();
        out.push_back(std::move(l));
    }
    q.finish();
    return out;
}

QHash<int, StoredLine> storedLines(qint32 order)
{
    QHash<int, StoredLine> out;
    db::RowReader r(QStringLiteral("SELECT ItemNumber, Item, %1, Shipped, PriceEach, CostEach, CubesEach, WeightEach "
                                   "FROM OrderItems WHERE OrderID = ? ORDER BY ItemNumber")
                        .arg(db::exactNumber(QStringLiteral("Quantity"))),
        {order});
    // Keyed by line number; QHash insert replaces, so should two rows share a number the later one
    // wins.
    while (r.next())
        out.insert(int(r.integer(0)), {qint32(r.integer(1)), storedUnits(r, 2), storedUnits(r, 3), Money::fromVariant(r.value(4)),
                                          Money::fromVariant(r.value(5)), r.real(6), r.real(7)});
    return out;
}

Billed billed(qint32 order, std::optional<qint32> exceptShipment)
{
    Billed b;
    // With exceptShipment, that one shipment is left out of the sums, giving what the order's
    // other shipments billed.
    QSqlQuery q = exceptShipment
                      ? db::exec(
                          QStringLiteral("SELECT Freight, Miscellaneous FROM Shipment WHERE OrderID = ? AND ID <> ? ORDER BY ID"),
                          {order, *exceptShipment})
                      : db::exec(
                          QStringLiteral("SELECT Freight, Miscellaneous FROM Shipment WHERE OrderID = ? ORDER BY ID"), {order});
    while (q.next()) {
        b.freight += Money::fromVariant(q.value(0));
        b.misc += Money::fromVariant(q.value(1));
    }
    return b;
}

std::optional<StoredShipment> shipment(qint32 id)
{
    // The LEFT JOIN keeps a shipment whose order row is gone, with the order fields null; the
    // subquery takes the terms of the lowest-numbered invoice, and none gives an empty termName.
    const QSqlRecord r = db::firstRow(
        QStringLiteral("SELECT Shipment.*, Orders.OrderDate AS OrderDate, Orders.OrderNumber AS OrderNumber, "
                       "Orders.Freight AS OrderFreight, Orders.Miscellaneous AS OrderMisc, %1 AS BilledTo, "
                       "(SELECT TermName FROM Invoice WHERE Invoice.Shipment = Shipment.ID ORDER BY Invoice.ID LIMIT 1) "
                       "AS InvoiceTerms FROM Shipment LEFT JOIN Orders ON Shipment.OrderID = Orders.ID WHERE Shipment.ID = ?")
            .arg(QLatin1String(kBilledCustomer)),
        {id});
    if (r.isEmpty())
        return std::nullopt;
    StoredShipment s;
    s.id = id;
    s.orderId = qint32(r.value(QStringLiteral("OrderID")).toLongLong());
    // The customer it billed, which stays when the order later goes to another customer.
    s.customer = r.value(QStringLiteral("BilledTo")).toString();
    s.orderNumber = r.value(QStringLiteral("OrderNumber")).toString();
    s.orderDate = fromIsoDate(r.value(QStringLiteral("OrderDate")));
    s.shipDate = fromIsoDate(r.value(QStringLiteral("ShipDate")));
    s.location = r.value(QStringLiteral("Location")).toString();
    s.fob = r.value(QStringLiteral("FOB")).toString();
    s.shipMethod = r.value(QStringLiteral("ShipMethod")).toString();
    s.trackNumber = r.value(QStringLiteral("TrackNumber")).toString();
    s.memo = r.value(QStringLiteral("Memo")).toString();
    s.shipTo = db::readAddress(r, shipToColumns());
    s.billTo = db::readAddress(r, billToColumns());
    s.freight = Money::fromVariant(r.value(QStringLiteral("Freight")));
    s.misc = Money::fromVariant(r.value(QStringLiteral("Miscellaneous")));
    s.orderFreight = Money::fromVariant(r.value(QStringLiteral("OrderFreight")));
    s.orderMisc = Money::fromVariant(r.value(QStringLiteral("OrderMisc")));
    s.discountPercent = r.value(QStringLiteral("DiscountPercent")).toDouble();
    s.taxPercent = r.value(QStringLiteral("TaxPercent")).toDouble();
    // A null Revision leaves revision empty rather than 0.
    const QVariant rev = r.value(QStringLiteral("Revision"));
    if (!rev.isNull())
        s.revision = rev.toInt();
    s.termName = r.value(QStringLiteral("InvoiceTerms")).toString();
    s.changeNumber = r.value(QStringLiteral("ChangeNumber")).toLongLong();
    return s;
}

QHash<int, qint64> shippedByLine(qint32 order)
{
    QHash<int, qint64> out;
    // Sums each line over all the order's shipments, each Qty counted with its stored sign.
    db::RowReader r(QStringLiteral("SELECT OrderLineItem, SUM(Qty) FROM ShipmentItems WHERE OrderID = ? GROUP BY OrderLineItem "
                                   "ORDER BY OrderLineItem"),
        {order});
    while (r.next())
        out.insert(int(r.integer(0)), r.integer(1));
    return out;
}

bool reversed(qint32 shipment)
{
    // Any shipment naming this one in ReversesShipment counts.
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM Shipment WHERE ReversesShipment = ?"), {shipment}).toLongLong() > 0;
}

bool reversible(qint32 shipment)
{
    if (reversed(shipment))
        return false;
    const QVariant order = db::scalar(QStringLiteral("SELECT OrderID FROM Shipment WHERE ID = ?"), {shipment});
    // Invalid means no shipment row was found; null means the shipment has no order.
    if (!order.isValid() || order.isNull())
        return false;
    const std::optional<StoredBilling> own = storedBilling(shipment);
    if (!own)
        return false;
    // A shipment of nothing has nothing to take back.
    bool billsSomething = !own->charges.freight.isZero() || !own->charges.misc.isZero();
    for (const auto &[number, line] : own->lines)
        billsSomething = billsSomething || line.billed.qty != 0;
    if (!billsSomething)
        return false;
    // Both maps are read for the shipment's order, not for the shipment itself.
    const QHash<int, qint64> shipped = shippedByLine(qint32(order.toLongLong()));
    const QHash<int, StoredLine> lines = storedLines(qint32(order.toLongLong()));
    for (const auto &[number, line] : own->lines) {
        // A line its order line no longer holds cannot be taken back through it.
        const auto it = lines.constFind(number);
        // Only a line that billed units needs its order line; a zero line may have lost it.
        if (line.billed.qty != 0 && (it == lines.constEnd() || it->item != line.item))
            return false;
        if (shipped.value(number, 0) - line.billed.qty < 0)
            return false;
    }
    return true;
}

// Stored layers are kept only when they add up to the line's qty, priceExt and costExt; layers 2
// units at 20 and 3 at 36 sum to 5 units at 56, matching a stored 5/56 line. Otherwise the line
// becomes one layer numbered 1, or none when its quantity is 0.
ShipmentBilling::Layers layersOf(const ShipmentBilling::Billed &line, const ShipmentBilling::Layers &stored)
{
    const ShipmentBilling::Billed sum = ShipmentBilling::sumOf(stored);
    if (!stored.empty() && sum.qty == line.qty && sum.priceExt == line.priceExt && sum.costExt == line.costExt)
        return stored;
    if (line.qty == 0)
        return {};
    return {{1, line.qty, line.priceExt, line.costExt}};
}

std::optional<StoredBilling> storedBilling(qint32 shipment)
{
    const QSqlRecord h = db::firstRow(
        QStringLiteral("SELECT Freight, Miscellaneous, DiscountPercent, TaxPercent, SubTotal, Total, Cubes, Weight, TotalCost, "
                       "ReversesShipment FROM Shipment WHERE ID = ?"),
        {shipment});
    if (h.isEmpty())
        return std::nullopt;
    StoredBilling out;
    if (!h.value(9).isNull())
        out.reverses = qint32(h.value(9).toLongLong());
    // Layers are gathered first by line number; the block ends their reader before the line reader
    // opens.
    std::map<int, ShipmentBilling::Layers> layers;
    {
        db::RowReader l(QStringLiteral("SELECT OrderLineItem, Layer, Qty, PriceExt, CostExt FROM ShipmentItemLayers "
                                       "WHERE ShipmentID = ? ORDER BY OrderLineItem, Layer"),
            {shipment});
        while (l.next())
            layers[int(l.integer(0))].push_back(
                {int(l.integer(1)), l.integer(2), Money::fromVariant(l.value(3)), Money::fromVariant(l.value(4))});
    }
    db::RowReader r(QStringLiteral("SELECT OrderLineItem, Item, ItemName, Qty, PriceEach, PriceExt, CostExt FROM ShipmentItems "
                                   "WHERE ShipmentID = ? ORDER BY OrderLineItem"),
        {shipment});
    ShipmentBilling::Stored stored;
    stored.charges = {Money::fromVariant(h.value(0)), Money::fromVariant(h.value(1)), h.value(2).toDouble(), h.value(3).toDouble()};
    out.charges = stored.charges;
    while (r.next()) {
        BilledLine l;
        l.item = qint32(r.integer(1));
        l.itemName = r.text(2);
        l.billed = {r.integer(3), Money::fromVariant(r.value(5)), Money::fromVariant(r.value(6))};
        l.priceEach = Money::fromVariant(r.value(4));
        // operator[] gives an empty Layers for a line with no layer rows, which layersOf then
        // replaces or leaves empty.
        l.layers = layersOf(l.billed, layers[int(r.integer(0))]);
        // stored.qty keeps only lines with units, while out.lines keeps every line.
        if (l.billed.qty != 0)
            stored.qty[int(r.integer(0))] = l.billed.qty;
        out.lines.emplace(int(r.integer(0)), std::move(l));
    }
    // A shipment with an empty subtotal or total returns its lines and charges without figures.
    if (h.value(4).isNull() || h.value(5).isNull())
        return out;
    stored.figures = {Money::fromVariant(h.value(4)), Money::fromVariant(h.value(5)), h.value(6).toDouble(), h.value(7).toDouble(),
        Money::fromVariant(h.value(8))};
    // The first invoice by ID; no invoice, or an empty column, gives an empty amount.
    const QSqlRecord i = db::firstRow(db::limitOne(QStringLiteral("SELECT Subtotal, Total, TotalCost, Freight, Miscellaneous "
                                                                  "FROM Invoice WHERE Shipment = ? ORDER BY ID")),
        {shipment});
    const auto amount = [&i](int col) {
        return i.isEmpty() || i.value(col).isNull() ? std::nullopt : std::optional<Money>(Money::fromVariant(i.value(col)));
    };
    stored.invoiceSubtotal = amount(0);
    stored.invoiceTotal = amount(1);
    stored.invoiceTotalCost = amount(2);
    stored.invoiceFreight = amount(3);
    stored.invoiceMisc = amount(4);
    out.figures = std::move(stored);
    return out;
}

} // namespace Shipments
