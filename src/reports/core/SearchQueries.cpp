/*
 * Turns the navigators' order and shipment searches into WHERE clauses with their bound values and
 * joins those onto fixed SELECTs. A local Builder takes each criterion together with its values,
 * so placeholders and binds stay in one order however many criteria are set. The statement
 * functions add the ORDER BY after the criteria, and the run functions execute exactly the text
 * the builders return.
 */
#include "reports/core/SearchQueries.h"
#include "db/Database.h"
#include "shipping/core/Shipments.h"

namespace SearchQueries {

namespace {
// Holds the Criteria being built; the first criterion opens with WHERE and each later one with
// AND, so with nothing set sql stays empty.
class Builder {
public:
    void add(const QString &criterion, const QVariantList &binds)
    {
        c.sql += (c.sql.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + criterion;
        c.binds += binds;
    }
    // A date column between two days, both included also for values with a time of day.
    void dateRange(const QString &column, const QDate &from, const QDate &to)
    {
        // Two values: the first day and the day after the last, so a search of the 1st to the 3rd
        // binds the 1st and the 4th.
        add(QStringLiteral("%1 >= ? AND %1 < ?").arg(column), {from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)});
    }
    // The text goes through db::likeEscaped with the matching escape clause and is wrapped in %,
    // so it matches anywhere in the column.
    void contains(const QString &column, const QString &text)
    {
        add(column + QStringLiteral(" LIKE ?") + QLatin1String(db::likeEscapeClause()),
            {QLatin1Char('%') + db::likeEscaped(text) + QLatin1Char('%')});
    }
    Criteria c;
};

QString as(const char *name)
{
    return QStringLiteral(" AS ") + db::ident(QLatin1String(name));
}
} // namespace

Criteria orderCriteria(const OrderSearch &s)
{
    Builder b;
    if (!s.customer.isEmpty())
        b.add(QStringLiteral("Orders.Customer = ?"), {s.customer});
    // One placeholder per chosen status, bound in list order.
    if (!s.statuses.isEmpty()) {
        QStringList marks;
        QVariantList values;
        for (const QString &st : s.statuses) {
            marks << QStringLiteral("?");
            values << st;
        }
        b.add(QStringLiteral("Orders.Status IN (%1)").arg(marks.join(QLatin1Char(','))), values);
    }
    // The dates apply only when dateFlag is 1; any other value leaves the range out.
    if (s.dateFlag == 1)
        b.dateRange(QStringLiteral("Orders.OrderDate"), s.from, s.to);
    if (!s.orderNumber.isEmpty())
        b.contains(QStringLiteral("Orders.OrderNumber"), s.orderNumber);
    if (!s.zone.isEmpty())
        b.add(QStringLiteral("Customer.Zone = ?"), {s.zone});
    if (!s.state.isEmpty())
        b.add(QStringLiteral("Customer.ShipState = ?"), {s.state});
    // The rep is matched by number: text that trims to an integer binds it, so " 12 " binds 12,
    // while other text binds null, and = against null is never true, so no order matches.
    if (!s.salesRep.isEmpty()) {
        bool ok = false;
        const qint64 rep = s.salesRep.trimmed().toLongLong(&ok);
        b.add(QStringLiteral("Orders.SalesRep = ?"), {ok ? QVariant(rep) : QVariant()});
    }
    return b.c;
}

Criteria shipmentCriteria(const ShipmentSearch &s)
{
    Builder b;
    // The customer is compared with the billed-customer expression from Shipments, the same one
    // the shipment statement selects and orders by.
    if (!s.customer.isEmpty())
        b.add(QLatin1String(Shipments::kBilledCustomer) + QStringLiteral(" = ?"), {s.customer});
    if (s.dateFlag == 1)
        b.dateRange(QStringLiteral("Shipment.ShipDate"), s.from, s.to);
    if (!s.orderNumber.isEmpty())
        b.contains(QStringLiteral("Orders.OrderNumber"), s.orderNumber);
    return b.c;
}

// Left joins keep an order without a customer record, without lines, or with a line whose item is
// gone.
Statement orderSearchLongStatement(const OrderSearch &s)
{
    const Criteria c = orderCriteria(s);
    const QString sql = QStringLiteral(
        "SELECT Orders.OrderNumber, Orders.Customer, Orders.OrderDate, Orders.ShipDate, Orders.Status, Orders.Total, "
        "Customer.Zone, Orders.ShipTo, Orders.ShipToAddress1, Orders.ShipToAddress2, Orders.ShipToCity, "
        "Orders.ShipToState, Orders.ShipToZip, Orders.ShipToPhone, Orders.ShipToFax, Orders.ID, OrderItems.ItemNumber, "
        "Item.Name AS ItemName, Item.VendorPartNumber AS VendorNo, OrderItems.ItemDescription, OrderItems.Category, "
        "OrderItems.Quantity, OrderItems.Shipped, OrderItems.PriceEach, OrderItems.PriceExt, OrderItems.WeightEach, "
        "OrderItems.WeightExt, OrderItems.CubesEach, OrderItems.CubesExt "
        "FROM ((Orders LEFT JOIN Customer ON Orders.Customer = Customer.Name) "
        "LEFT JOIN OrderItems ON Orders.ID = OrderItems.OrderID) LEFT JOIN Item ON OrderItems.Item = Item.ID");
    return {sql + c.sql + QStringLiteral(" ORDER BY Orders.Customer, Orders.OrderNumber, Orders.ID, OrderItems.ItemNumber"),
        c.binds};
}

Statement orderSearchShortStatement(const OrderSearch &s)
{
    const Criteria c = orderCriteria(s);
    // The dotted aliases keep the order's and the shipment's IDs as separate named columns.
    const QString sql = QStringLiteral(
        "SELECT Orders.ID%1, Orders.OrderNumber, Orders.Customer, Orders.ProductCategory, Orders.RequestedShipDate, "
        "Orders.RequestedDeliveryDate, Orders.ETA, Orders.OrderDate, Orders.Status, Orders.Total, Customer.Zone, "
        "Shipment.ShipTo, Shipment.ShipToAddress1, Shipment.ShipToAddress2, Shipment.ShipToCity, Shipment.ShipToState, "
        "Shipment.ShipToZip, Shipment.ID%2, Shipment.ShipDate, Shipment.TrackNumber "
        "FROM (Orders LEFT JOIN Customer ON Orders.Customer = Customer.Name) "
        "LEFT JOIN Shipment ON Orders.ID = Shipment.OrderID")
                            .arg(as("Orders.ID"), as("Shipment.ID"));
    return {sql + c.sql + QStringLiteral(" ORDER BY Orders.Customer, Orders.OrderNumber, Orders.ID, Shipment.ID"), c.binds};
}

Statement shipmentSearchStatement(const ShipmentSearch &s)
{
    const Criteria c = shipmentCriteria(s);
    // Each shipped line finds its order line through the Shipments join condition; the billed
    // customer fills the Customer column and leads the ordering.
    const QString sql = QStringLiteral(
        "SELECT %4 AS Customer, Orders.OrderNumber, Shipment.ID%1, Shipment.ShipDate, Orders.ID%2, Shipment.ShipTo, "
        "Shipment.ShipToAddress1, Shipment.ShipToAddress2, Shipment.ShipToCity, Shipment.ShipToState, "
        "Shipment.ShipToZip, Shipment.Invoiced, ShipmentItems.OrderLineItem AS ItemNumber, ShipmentItems.ItemName, "
        "OrderItems.ItemDescription, OrderItems.Quantity, ShipmentItems.Qty AS Shipped, ShipmentItems.PriceEach, "
        "ShipmentItems.PriceExt, OrderItems.CubesEach, OrderItems.CubesExt, OrderItems.WeightEach, OrderItems.WeightExt "
        "FROM ((Shipment LEFT JOIN ShipmentItems ON Shipment.ID = ShipmentItems.ShipmentID) "
        "LEFT JOIN Orders ON Shipment.OrderID = Orders.ID) "
        "LEFT JOIN OrderItems ON %3")
                            .arg(as("Shipment.ID"), as("Orders.ID"), QLatin1String(Shipments::kShippedOrderLine),
                                QLatin1String(Shipments::kBilledCustomer));
    return {sql + c.sql
                + QStringLiteral(" ORDER BY %1, Shipment.ID, ShipmentItems.OrderLineItem").arg(QLatin1String(Shipments::kBilledCustomer)),
        c.binds};
}

QSqlQuery orderSearchLong(const OrderSearch &s)
{
    const Statement st = orderSearchLongStatement(s);
    return db::exec(st.sql, st.binds);
}

QSqlQuery orderSearchShort(const OrderSearch &s)
{
    const Statement st = orderSearchShortStatement(s);
    return db::exec(st.sql, st.binds);
}

QSqlQuery shipmentSearch(const ShipmentSearch &s)
{
    const Statement st = shipmentSearchStatement(s);
    return db::exec(st.sql, st.binds);
}

} // namespace SearchQueries
