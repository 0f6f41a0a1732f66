#include "orders/core/OrderSearch.h"

#include "db/Database.h"
#include "db/RowReader.h"

#include <QHash>

namespace OrderSearch {

namespace {
struct Where {
    QString sql;
    QVariantList binds;
    void add(const QString &condition, const QVariantList &values)
    {
        sql += (sql.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + condition;
        binds += values;
    }
};

// The conditions in the navigator's order, over Orders left-joined to Customer.
Where conditions(const Criteria &c)
{
    Where w;
    if (!c.customer.isEmpty())
        w.add(QStringLiteral("Orders.Customer = ?"), {c.customer});
    if (!c.statuses.isEmpty()) {
        QStringList marks;
        QVariantList values;
        for (const QString &s : c.statuses) {
            marks << QStringLiteral("?");
            values << s;
        }
        w.add(QStringLiteral("Orders.Status IN (%1)").arg(marks.join(QLatin1Char(','))), values);
    }
    if (c.byOrderDate)
        // The next day's start as the upper end, so a stored time of day stays inside.
        w.add(QStringLiteral("Orders.OrderDate >= ? AND Orders.OrderDate < ?"),
            {c.from.toString(Qt::ISODate), c.to.addDays(1).toString(Qt::ISODate)});
    if (!c.orderNumber.isEmpty())
        w.add(QStringLiteral("Orders.OrderNumber LIKE ?") + QLatin1String(db::likeEscapeClause()),
            {QLatin1Char('%') + db::likeEscaped(c.orderNumber) + QLatin1Char('%')});
    if (!c.zone.isEmpty())
        w.add(QStringLiteral("Customer.Zone = ?"), {c.zone});
    if (!c.state.isEmpty())
        w.add(QStringLiteral("Customer.ShipState = ?"), {c.state});
    if (c.salesRep)
        w.add(QStringLiteral("Orders.SalesRep = ?"), {*c.salesRep});
    if (!c.location.isEmpty())
        w.add(QStringLiteral("Orders.Location = ?"), {c.location});
    return w;
}

const QString kFrom = QStringLiteral(" FROM Orders LEFT JOIN Customer ON Orders.Customer = Customer.Name");

// What was paid per listed order, summed as money (an empty amount or adjustment counts 0).
QHash<qint32, Money> paidAmounts(const Where &w)
{
    QString sql = QStringLiteral("SELECT Invoice.OrderID, Payments.Amount, Payments.Adjustment FROM Payments "
                                 "INNER JOIN Invoice ON Payments.Invoice = Invoice.ID");
    if (!w.sql.isEmpty())
        sql += QStringLiteral(" WHERE Invoice.OrderID IN (SELECT Orders.ID") + kFrom + w.sql + QLatin1Char(')');
    QHash<qint32, Money> paid;
    db::RowReader r(sql, w.binds);
    while (r.next()) {
        Money &sum = paid[qint32(r.integer(0))];
        if (!r.isNull(1))
            sum += Money::fromVariant(r.value(1));
        if (!r.isNull(2))
            sum += Money::fromVariant(r.value(2));
    }
    return paid;
}

std::optional<Money> money(const db::RowReader &r, int col)
{
    return r.isNull(col) ? std::nullopt : std::optional<Money>(Money::fromVariant(r.value(col)));
}

std::optional<double> measure(const db::RowReader &r, int col)
{
    return r.isNull(col) ? std::nullopt : std::optional<double>(r.real(col));
}
} // namespace

std::vector<CustomerEntry> customers()
{
    std::vector<CustomerEntry> out;
    db::RowReader r(QStringLiteral("SELECT Name, Inactive FROM Customer ORDER BY Name"));
    while (r.next())
        out.push_back({r.text(0), r.integer(1) == 1});
    return out;
}

Statement searchStatement(const Criteria &criteria)
{
    const Where w = conditions(criteria);
    return {QStringLiteral("SELECT Orders.ID, Orders.OrderNumber, Orders.Customer, Orders.OrderDate, Orders.ShipDate, "
                           "Orders.RequestedDeliveryDate, Orders.ProductCategory, Orders.Status, Orders.Total, "
                           "Customer.Zone, Orders.ShipTo, Orders.ShipToAddress1, Orders.ShipToAddress2, "
                           "Orders.ShipToCity, Orders.ShipToState, Orders.ShipToZip, Orders.ShipToPhone, "
                           "Orders.ShipToFax, Orders.DateAdded")
                + kFrom + w.sql + QStringLiteral(" ORDER BY Orders.Customer, Orders.OrderNumber, Orders.ID"),
        w.binds};
}

void search(const Criteria &criteria, const std::function<void(const OrderRow &)> &row)
{
    QHash<qint32, Money> paid;
    if (criteria.withPaid)
        paid = paidAmounts(conditions(criteria));
    const Statement st = searchStatement(criteria);
    db::RowReader r(st.sql, st.binds);
    OrderRow o;
    while (r.next()) {
        o.id = qint32(r.integer(0));
        o.orderNumber = r.text(1);
        o.customer = r.text(2);
        o.orderDate = r.text(3);
        o.shipDate = r.text(4);
        o.requestedDeliveryDate = r.text(5);
        o.productCategory = r.text(6);
        o.status = r.text(7);
        o.total = money(r, 8);
        o.zone = r.text(9);
        o.shipTo = r.text(10);
        o.shipToAddress1 = r.text(11);
        o.shipToAddress2 = r.text(12);
        o.shipToCity = r.text(13);
        o.shipToState = r.text(14);
        o.shipToZip = r.text(15);
        o.shipToPhone = r.text(16);
        o.shipToFax = r.text(17);
        o.dateAdded = r.text(18);
        o.paid.reset();
        if (criteria.withPaid) {
            const auto it = paid.constFind(o.id);
            if (it != paid.constEnd())
                o.paid = *it;
        }
        row(o);
    }
}

QString shipToLine(const OrderRow &r)
{
    const QString sep = QStringLiteral(", ");
    QString s = r.shipTo + sep + r.shipToAddress1 + sep;
    if (!r.shipToAddress2.isEmpty())
        s += r.shipToAddress2 + sep;
    return s + r.shipToCity + sep + r.shipToState + QLatin1Char(' ') + r.shipToZip;
}

std::vector<Line> lines(qint32 order)
{
    std::vector<Line> out;
    db::RowReader r(QStringLiteral("SELECT OrderItems.ItemNumber, Item.Name, Item.VendorPartNumber, OrderItems.ItemDescription, "
                                   "OrderItems.Category, OrderItems.Quantity, OrderItems.Shipped, OrderItems.PriceEach, "
                                   "OrderItems.PriceExt, OrderItems.WeightEach, OrderItems.WeightExt, OrderItems.CubesEach, "
                                   "OrderItems.CubesExt FROM OrderItems LEFT JOIN Item ON OrderItems.Item = Item.ID "
                                   "WHERE OrderItems.OrderID = ? ORDER BY OrderItems.ItemNumber"),
        {order});
    while (r.next()) {
        Line l;
        l.itemNumber = r.integer(0);
        l.itemName = r.text(1);
        l.vendorNo = r.text(2);
        l.description = r.text(3);
        l.category = r.text(4);
        l.quantity = measure(r, 5);
        l.shipped = r.integer(6);
        l.priceEach = money(r, 7);
        l.priceExt = money(r, 8);
        l.weightEach = measure(r, 9);
        l.weightExt = measure(r, 10);
        l.cubesEach = measure(r, 11);
        l.cubesExt = measure(r, 12);
        out.push_back(std::move(l));
    }
    return out;
}

std::optional<QString> storedStatus(qint32 order)
{
    const QSqlRecord r = db::firstRow(QStringLiteral("SELECT Status FROM Orders WHERE ID = ?"), {order});
    if (r.isEmpty())
        return std::nullopt;
    return r.value(0).toString();
}

} // namespace OrderSearch
