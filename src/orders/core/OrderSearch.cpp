/*
 * Runs the order navigator's search over Orders left-joined to Customer, building one WHERE clause
 * and its binds from the criteria and reusing it for the order rows, the paid amounts and the
 * re-search. search reads the rows, the optional paid sums and a Mark inside one read transaction.
 * reSearch later takes that Mark and, when the customer zones are unchanged, streams only the
 * orders changed since the mark and then the matching ids in list order, returning none whenever a
 * full search is needed. Smaller reads list the customers, an order's lines and its stored status.
 */
#include "orders/core/OrderSearch.h"

#include "db/ChangeNumbers.h"
#include "db/Database.h"
#include "db/RowReader.h"
#include "platform/core/Format.h"

#include <QHash>

namespace OrderSearch {

namespace {
// The binds stay in the same order as the ? marks the conditions add, since the placeholders are
// positional.
struct Where {
    QString sql;
    QVariantList binds;
    void add(const QString &condition, const QVariantList &values)
    {
        // The first condition opens with WHERE and each later one with AND, so sql is either empty
        // or starts " WHERE ". reSearch relies on this when it appends its own condition.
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
    // One mark per status: two statuses give "Orders.Status IN (?,?)" with both values bound in
    // order.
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
    // The number matches anywhere in the stored one: "12" binds "%12%", with any LIKE wildcards in
    // the typed text escaped.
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

// The left join keeps an order whose customer has no Customer row, with a null zone, unless a zone
// or state condition is set.
const QString kFrom = QStringLiteral(" FROM Orders LEFT JOIN Customer ON Orders.Customer = Customer.Name");

// What was paid per listed order, summed as money (an empty amount or adjustment counts 0).
QHash<qint32, Money> paidAmounts(const Where &w)
{
    // The payments are limited by a subquery over the same FROM and WHERE, so w.binds serve
    // unchanged; with no criteria every payment is read.
    QString sql = QStringLiteral("SELECT Invoice.OrderID, Payments.Amount, Payments.Adjustment FROM Payments "
                                 "INNER JOIN Invoice ON Payments.Invoice = Invoice.ID");
    if (!w.sql.isEmpty())
        sql += QStringLiteral(" WHERE Invoice.OrderID IN (SELECT Orders.ID") + kFrom + w.sql + QLatin1Char(')');
    sql += QStringLiteral(" ORDER BY Payments.ID");
    QHash<qint32, Money> paid;
    db::RowReader r(sql, w.binds);
    while (r.next()) {
        // An order's entry is made on its first payment row, and both the amount and the
        // adjustment add to it: 100.00 with an adjustment of 5.00 adds 105.00.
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

namespace {
const QString kColumns = QStringLiteral(
    "SELECT Orders.ID, Orders.OrderNumber, Orders.Customer, Orders.OrderDate, Orders.ShipDate, "
    "Orders.RequestedDeliveryDate, Orders.ProductCategory, Orders.Status, Orders.Total, Customer.Zone, Orders.ShipTo, "
    "Orders.ShipToAddress1, Orders.ShipToAddress2, Orders.ShipToCity, Orders.ShipToState, Orders.ShipToZip, "
    "Orders.ShipToPhone, Orders.ShipToFax, Orders.DateAdded");
const QString kOrderBy = QStringLiteral(" ORDER BY Orders.Customer, Orders.OrderNumber, Orders.ID");

// Views the column's UTF-8 bytes as the reader holds them; read hands each view to the OrderRow
// field while the reader is still on that row.
QUtf8StringView text(const db::RowReader &r, int col)
{
    const QByteArrayView b = r.utf8(col);
    return QUtf8StringView(b.data(), b.size());
}

// The row of a statement that selects kColumns.
void read(const db::RowReader &r, OrderRow &o)
{
    o.id = qint32(r.integer(0));
    o.orderNumber = text(r, 1);
    o.customer = text(r, 2);
    o.orderDate = text(r, 3);
    o.shipDate = text(r, 4);
    o.requestedDeliveryDate = text(r, 5);
    o.productCategory = text(r, 6);
    o.status = text(r, 7);
    o.total = money(r, 8);
    o.zone = text(r, 9);
    o.shipTo = text(r, 10);
    o.shipToAddress1 = text(r, 11);
    o.shipToAddress2 = text(r, 12);
    o.shipToCity = text(r, 13);
    o.shipToState = text(r, 14);
    o.shipToZip = text(r, 15);
    o.shipToPhone = text(r, 16);
    o.shipToFax = text(r, 17);
    o.dateAdded = text(r, 18);
}

// Where the database stands, read inside the search's read transaction.
Mark currentMark(const db::MarkedRead &read)
{
    Mark m;
    m.changes = read.mark();
    // The zone every row shows comes from the customer's record, which takes no change
    // number: a digest of the names and zones tells whether any of them changed.
    quint64 h = 14695981039346656037ULL;
    auto mix = [&h](QByteArrayView bytes, uchar tag) {
        for (const char c : bytes) {
            h ^= uchar(c);
            h *= 1099511628211ULL;
        }
        h ^= tag;
        h *= 1099511628211ULL;
    };
    // Ordered by ID so the same table always gives the same digest; a customer added or removed
    // changes it too.
    db::RowReader r(QStringLiteral("SELECT Name, Zone FROM Customer ORDER BY ID"));
    while (r.next()) {
        const bool noName = r.isNull(0), noZone = r.isNull(1);
        mix(r.utf8(0), noName ? 1 : 2);
        mix(r.utf8(1), noZone ? 3 : 4);
    }
    m.customerZones = h;
    return m;
}
} // namespace

Statement searchStatement(const Criteria &criteria)
{
    const Where w = conditions(criteria);
    return {kColumns + kFrom + w.sql + kOrderBy, w.binds};
}

Mark search(const Criteria &criteria, const std::function<void(const OrderRow &)> &row)
{
    // One read: the rows, the paid amounts and the mark all as of the same moment.
    db::MarkedRead tx;
    // The mark is read in the same transaction as the rows, so a later reSearch from it misses no
    // change made after these rows were read.
    const Mark mark = currentMark(tx);
    QHash<qint32, Money> paid;
    if (criteria.withPaid)
        paid = paidAmounts(conditions(criteria));
    const Statement st = searchStatement(criteria);
    db::RowReader r(st.sql, st.binds);
    OrderRow o;
    while (r.next()) {
        read(r, o);
        // The row is reused across orders: without the reset an order with no payment would show
        // the previous order's sum.
        o.paid.reset();
        if (criteria.withPaid) {
            const auto it = paid.constFind(o.id);
            if (it != paid.constEnd())
                o.paid = *it;
        }
        row(o);
    }
    tx.commit();
    return mark;
}

std::optional<Mark> reSearch(const Criteria &criteria, const Mark &since, int maxChanged,
    const std::function<void(const OrderRow &)> &changed, const std::function<bool(qint32)> &order)
{
    // A search with paid amounts, or a mark never set, returns none, and the caller must search
    // again in full.
    if (criteria.withPaid || !since.changes.isSet())
        return std::nullopt;
    db::MarkedRead tx;
    const Mark now = currentMark(tx);
    // A changed digest means any row's zone may be stale, so nothing short of a full search
    // serves.
    if (!now.changes.isSet() || now.customerZones != since.customerZones)
        return std::nullopt;
    const Where w = conditions(criteria);
    if (now.changes != since.changes) {
        QVariantList binds = w.binds;
        // ordersChangedSince adds its binds to a copy, leaving w.binds as they are for the ids
        // statement below.
        const QString changedSince = tx.ordersChangedSince(since.changes, binds);
        db::RowReader r(kColumns + kFrom + w.sql + (w.sql.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
                            + changedSince + QStringLiteral(" ORDER BY Orders.ID"),
            binds);
        OrderRow o;
        int n = 0;
        while (r.next()) {
            // Beyond maxChanged rows the re-search gives up and returns none, after changed has
            // already been called for the first maxChanged rows.
            if (++n > maxChanged)
                return std::nullopt;
            read(r, o);
            changed(o);
        }
    }
    // Which orders match and in what order, from the statement itself: an order deleted, or
    // one that no longer matches, is simply not among them.
    db::RowReader ids(QStringLiteral("SELECT Orders.ID") + kFrom + w.sql + kOrderBy, w.binds);
    // order returning false ends the re-search with none, without committing.
    while (ids.next())
        if (!order(qint32(ids.integer(0))))
            return std::nullopt;
    tx.commit();
    return now;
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
        // A null quantity stays none, while Shipped is always read as units.
        l.quantity = r.isNull(5) ? std::nullopt : std::optional<double>(storedNumber(r, 5));
        l.shipped = storedUnits(r, 6);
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
    // No row means no such order, which differs from an order whose status is empty.
    if (r.isEmpty())
        return std::nullopt;
    return r.value(0).toString();
}

} // namespace OrderSearch
