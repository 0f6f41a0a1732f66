/*
 * Builds and runs the receivables and sales statements, binding each chosen value in the order its
 * placeholder appears in the text. A range runs from the first day to before the day after the
 * last, so for the 1st to the 31st the bounds are the 1st and the 32nd day's date, and times on
 * the 31st still count. statement() refills three work tables in a fixed order and then reads one
 * of them back; the others are single SELECTs, several of which put the paid-between subquery
 * before their WHERE, so its two values are bound first. itemMonths reshapes grouped rows into an
 * item-by-month grid.
 */
#include "reports/core/SalesReportQueries.h"
#include "db/Database.h"
#include "platform/core/Format.h"

#include <QMap>
#include <algorithm>
#include <tuple>

namespace SalesReportQueries {

namespace {
QString day(const QDate &d)
{
    return isoDate(d);
}
// The end of a range is the start of the day after it, so stored times of that day count.
QString dayAfter(const QDate &d)
{
    return isoDate(d.addDays(1));
}

// What was paid and adjusted on the invoice from `from` (bound first) to before `to`; null
// when there is no payment row. An empty amount or adjustment counts as 0.
const char *kPaidBetween = "(SELECT SUM(COALESCE(Payments.Amount, 0) + COALESCE(Payments.Adjustment, 0)) FROM Payments "
                           "WHERE Payments.Invoice = Invoice.ID AND Payments.EntryDate >= ? AND Payments.EntryDate < ?)";

// The invoice columns the sales statements share; Order is quoted because it is an SQL keyword,
// and the alias keeps the layout's field name.
const char *
    kInvoiceColumns = "Invoice.ID, Invoice.InvoiceDate, Invoice.Subtotal, Invoice.Freight, Invoice.Miscellaneous, Invoice.Discount, "
                      "Invoice.Tax, Invoice.Total, Invoice.OrderID AS \"Order\", Invoice.Shipment";

QString user()
{
    return db::ident(QStringLiteral("User"));
}
} // namespace

// Every call empties and refills the three work tables over all customers, whichever customer is
// asked for; only the final SELECT filters, and a later call replaces the earlier call's rows.
QSqlQuery statement(const std::optional<QString> &customer, const QDate &begin, const QDate &end)
{
    db::exec(QStringLiteral("DELETE FROM tmpCustomerInvoices"));
    // Opening invoiced per customer: the totals of every invoice dated before the first day,
    // rounded to 4 places. A customer with no earlier invoice gets no row, so its BeginInvoiced is
    // null below.
    db::exec(QStringLiteral("INSERT INTO tmpCustomerInvoices (Customer, Invoiced) "
                            "SELECT Customer, ROUND(SUM(Total), 4) FROM Invoice WHERE InvoiceDate < ? GROUP BY Customer"),
        {day(begin)});
    db::exec(QStringLiteral("DELETE FROM tmpCustomerPayments"));
    // Opening paid per customer, grouped by the payment row's own Customer column, with a missing
    // amount or adjustment taken as 0: amount 50 and a null adjustment count as 50.
    db::exec(QStringLiteral("INSERT INTO tmpCustomerPayments (Customer, Payments) "
                            "SELECT Customer, ROUND(SUM(COALESCE(Amount, 0) + COALESCE(Adjustment, 0)), 4) "
                            "FROM Payments WHERE EntryDate < ? GROUP BY Customer"),
        {day(begin)});
    db::exec(QStringLiteral("DELETE FROM tmpCustomerStatement"));

    // The insert head is shared by the invoice, payment and adjustment passes, so each SELECT must
    // give its 18 values in exactly this order.
    const QString columns = QStringLiteral(
        "INSERT INTO tmpCustomerStatement (BeginInvoiced, BeginPaid, Customer, BillTo, Address1, Address2, City, State, "
        "Zip, Phone, Contact, ID, OrderNumber, %1, Due, Term, Total, Memo) ").arg(db::ident(QStringLiteral("Date")));
    const QString customerBlock = QStringLiteral(
        "tmpCustomerInvoices.Invoiced, tmpCustomerPayments.Payments, Invoice.Customer, Customer.BillTo, "
        "Customer.BillAddress1, Customer.BillAddress2, Customer.BillCity, Customer.BillState, Customer.BillZip, "
        "Customer.BillPhone, Customer.BillContact");
    // Left joins, so a row stays when the customer record or either opening figure is missing; the
    // customer is matched by name.
    const QString customerJoins = QStringLiteral(
        " LEFT JOIN Customer ON Invoice.Customer = Customer.Name"
        " LEFT JOIN tmpCustomerInvoices ON Invoice.Customer = tmpCustomerInvoices.Customer"
        " LEFT JOIN tmpCustomerPayments ON Invoice.Customer = tmpCustomerPayments.Customer");
    db::exec(columns + QStringLiteral("SELECT ") + customerBlock
                 + QStringLiteral(", Invoice.ID, Orders.OrderNumber, Invoice.InvoiceDate, Invoice.DueDate, "
                                  "Invoice.TermName, Invoice.Total, Invoice.MemoField "
                                  "FROM Invoice LEFT JOIN Orders ON Invoice.OrderID = Orders.ID")
                 + customerJoins + QStringLiteral(" WHERE Invoice.InvoiceDate >= ? AND Invoice.InvoiceDate < ?"),
        {day(begin), dayAfter(end)});
    // Payment and adjustment rows take the paid invoice's customer; a payment whose invoice
    // is gone gives no row.
    for (const auto &[value, memo, extra] : {std::tuple{"Amount", "Pmt. Invoice: ", ""},
             std::tuple{"Adjustment", "Adj. Invoice: ", " AND Payments.Adjustment <> 0"}}) {
        // Each pass puts the payment's date in Date, method and check number in Term, the value
        // negated in Total and the memo text plus the invoice number in Memo: an amount of 40 on
        // invoice 17 becomes Total -40 with memo "Pmt. Invoice: 17". Only the adjustment pass
        // skips values of 0.
        db::exec(columns + QStringLiteral("SELECT ") + customerBlock
                     + QStringLiteral(", NULL, NULL, Payments.EntryDate, NULL, Payments.Method || ' ' || Payments.CheckNum, "
                                      "-Payments.%1, '%2' || Payments.Invoice "
                                      "FROM Payments JOIN Invoice ON Invoice.ID = Payments.Invoice")
                           .arg(QLatin1String(value), QLatin1String(memo))
                     + customerJoins + QStringLiteral(" WHERE Payments.EntryDate >= ? AND Payments.EntryDate < ?")
                     + QLatin1String(extra),
            {day(begin), dayAfter(end)});
    }

    QString sql = QStringLiteral(
        "SELECT BeginInvoiced, BeginPaid, Customer, BillTo, Address1, Address2, City, State, Zip, Phone, Contact, ID, "
        "OrderNumber, %1, Due, Term, Total, Memo FROM tmpCustomerStatement").arg(db::ident(QStringLiteral("Date")));
    QVariantList binds;
    if (customer) {
        sql += QStringLiteral(" WHERE Customer = ?");
        binds << *customer;
    }
    // Within one customer and day larger totals sort first, so an invoice of 100 comes before a
    // payment of -100 on that day; ID settles equal totals.
    sql += QStringLiteral(" ORDER BY Customer, %1, Total DESC, ID").arg(db::ident(QStringLiteral("Date")));
    return db::exec(sql, binds);
}

// Both placeholders take the day after asOf: invoices dated up to and including that day, and
// payments entered up to and including it. Paid is null for an invoice without payment rows, and
// paid-up invoices are not left out.
QSqlQuery openInvoices(const QDate &asOf)
{
    return db::exec(QStringLiteral("SELECT Invoice.Customer, Invoice.ID, Orders.OrderNumber, Invoice.InvoiceDate, "
                                   "Invoice.DueDate, Invoice.TermName, Invoice.Total, Invoice.MemoField, "
                                   "(SELECT SUM(COALESCE(Payments.Amount, 0) + COALESCE(Payments.Adjustment, 0)) "
                                   "FROM Payments WHERE Payments.Invoice = Invoice.ID AND Payments.EntryDate < ?) AS Paid "
                                   "FROM Invoice LEFT JOIN Orders ON Invoice.OrderID = Orders.ID "
                                   "WHERE Invoice.InvoiceDate < ? ORDER BY Invoice.Customer, Invoice.InvoiceDate, Invoice.ID"),
        {dayAfter(asOf), dayAfter(asOf)});
}

QSqlQuery salesByCustomer(const std::optional<QString> &customer, const std::optional<QString> &location, const QDate &begin,
    const QDate &end, bool detail)
{
    const Statement s = salesByCustomerStatement(customer, location, begin, end, detail);
    return db::exec(s.sql, s.binds);
}

// Binds follow the text: the paid subquery in the select list takes the first two values, the
// invoice date range the next two, then the customer and the location when given.
Statement salesByCustomerStatement(const std::optional<QString> &customer, const std::optional<QString> &location,
    const QDate &begin, const QDate &end, bool detail)
{
    QString invoices = QStringLiteral("SELECT Invoice.Customer, %1, Invoice.TotalCost, %2 AS Paid FROM Invoice")
                           .arg(QLatin1String(kInvoiceColumns), QLatin1String(kPaidBetween));
    QVariantList binds{day(begin), dayAfter(end)};
    // An inner join placed before WHERE, so with a location an invoice without a matching shipment
    // drops out.
    if (location)
        invoices += QStringLiteral(" JOIN Shipment ON Invoice.Shipment = Shipment.ID");
    invoices += QStringLiteral(" WHERE Invoice.InvoiceDate >= ? AND Invoice.InvoiceDate < ?");
    binds << day(begin) << dayAfter(end);
    if (customer) {
        invoices += QStringLiteral(" AND Invoice.Customer = ?");
        binds << *customer;
    }
    if (location) {
        invoices += QStringLiteral(" AND Shipment.Location = ?");
        binds << *location;
    }
    if (!detail)
        return {invoices + QStringLiteral(" ORDER BY Invoice.Customer, Invoice.InvoiceDate, Invoice.ID"), binds};

    // The lines the invoice's own shipment shipped. The paid figure is worked out once per
    // invoice, before the lines are joined, not once per line.
    const QString
        sql = db::withComputedOnce(QStringLiteral("Inv"), invoices)
              + QStringLiteral(
                  "SELECT Inv.Customer, Inv.ID, Inv.InvoiceDate, Inv.Subtotal, Inv.Freight, Inv.Miscellaneous, Inv.Discount, "
                  "Inv.Tax, Inv.Total, Inv.\"Order\", Inv.Shipment, Inv.TotalCost, Inv.Paid, "
                  "ShipmentItems.OrderLineItem AS ItemNumber, ShipmentItems.ItemName, Item.Description, ShipmentItems.Qty, "
                  "ShipmentItems.PriceEach, ShipmentItems.CostEach, ShipmentItems.PriceExt, ShipmentItems.CostExt "
                  "FROM Inv JOIN ShipmentItems ON Inv.Shipment = ShipmentItems.ShipmentID "
                  "LEFT JOIN Item ON ShipmentItems.Item = Item.ID "
                  "ORDER BY Inv.Customer, Inv.InvoiceDate, Inv.ID, ShipmentItems.OrderLineItem");
    // The binds stay as built, since every placeholder sits in the Inv part and the outer SELECT
    // adds none. The inner join on ShipmentItems drops an invoice whose shipment has no lines.
    return {sql, binds};
}

// The shipment is left-joined, so an invoice without one keeps its row with a null Location. The
// first two values feed the paid subquery, the same two the date range.
QSqlQuery salesByCustomerLocation(const std::optional<QString> &customer, const QDate &begin, const QDate &end)
{
    QString sql = QStringLiteral("SELECT Invoice.Customer, %1, Shipment.Location, Invoice.TotalCost, %2 AS Paid "
                                 "FROM Invoice LEFT JOIN Shipment ON Invoice.Shipment = Shipment.ID "
                                 "WHERE Invoice.InvoiceDate >= ? AND Invoice.InvoiceDate < ?")
                      .arg(QLatin1String(kInvoiceColumns), QLatin1String(kPaidBetween));
    QVariantList binds{day(begin), dayAfter(end), day(begin), dayAfter(end)};
    if (customer) {
        sql += QStringLiteral(" AND Invoice.Customer = ?");
        binds << *customer;
    }
    sql += QStringLiteral(" ORDER BY Invoice.Customer, Shipment.Location, Invoice.InvoiceDate, Invoice.ID");
    return db::exec(sql, binds);
}

// With cash the WHERE repeats the paid subquery, so in both branches two more day values follow
// the select list's two; without cash they bound the invoice date instead. The rep comes through
// the invoice's order, and rep 0 adds no rep filter.
QSqlQuery salesByRep(qint32 rep, const QDate &begin, const QDate &end, bool cash)
{
    QString sql = QStringLiteral("SELECT %3.Name, Invoice.Customer, %1, Invoice.TotalCost, %2 AS Paid, %3.ID AS RepID "
                                 "FROM Invoice LEFT JOIN Orders ON Invoice.OrderID = Orders.ID "
                                 "LEFT JOIN %3 ON Orders.SalesRep = %3.ID WHERE ")
                      .arg(QLatin1String(kInvoiceColumns), QLatin1String(kPaidBetween), user());
    QVariantList binds{day(begin), dayAfter(end)};
    if (cash) {
        // Paid in the range, and not 0 in cents (0.10 + 0.20 - 0.30 is nothing paid).
        sql += QStringLiteral("ROUND(COALESCE(%1, 0), 2) <> 0").arg(QLatin1String(kPaidBetween));
    } else {
        sql += QStringLiteral("Invoice.InvoiceDate >= ? AND Invoice.InvoiceDate < ?");
    }
    binds << day(begin) << dayAfter(end);
    if (rep != 0) {
        sql += QStringLiteral(" AND Orders.SalesRep = ?");
        binds << rep;
    }
    // Ordering by rep ID after the name keeps two reps of one name in separate runs of rows.
    sql += QStringLiteral(" ORDER BY %1.Name, %1.ID, Invoice.Customer, Invoice.InvoiceDate, Invoice.ID").arg(user());
    return db::exec(sql, binds);
}

// Shipment is joined only for the location filter: with no location its left join drops nothing,
// while the equality drops lines without a shipment when one is asked for.
QSqlQuery salesByItem(
    const std::optional<qint32> &item, const std::optional<QString> &location, const QDate &begin, const QDate &end)
{
    // What each shipment line billed and cost, as the invoice's shipment stored it: a line
    // shipped twice shows each part once. An item by its number, under its name now.
    QString sql = QStringLiteral(
        "SELECT Invoice.Customer, ShipmentItems.Item, COALESCE(Item.Name, ShipmentItems.ItemName) AS ItemName, "
        "Item.Description, Item.Vendor, ShipmentItems.Qty AS QtyShipped, ShipmentItems.CostEach, ShipmentItems.CostExt, "
        "ShipmentItems.PriceEach, ShipmentItems.PriceExt, Invoice.ID, Invoice.InvoiceDate, "
        "Invoice.Discount, Invoice.OrderID AS \"Order\", Invoice.Shipment "
        "FROM Invoice JOIN ShipmentItems ON Invoice.Shipment = ShipmentItems.ShipmentID "
        "LEFT JOIN Item ON ShipmentItems.Item = Item.ID "
        "LEFT JOIN Shipment ON ShipmentItems.ShipmentID = Shipment.ID "
        "WHERE Invoice.InvoiceDate >= ? AND Invoice.InvoiceDate < ?");
    QVariantList binds{day(begin), dayAfter(end)};
    if (item) {
        sql += QStringLiteral(" AND ShipmentItems.Item = ?");
        binds << *item;
    }
    if (location) {
        sql += QStringLiteral(" AND Shipment.Location = ?");
        binds << *location;
    }
    // Ordered by the name shown and then the item number, so lines of two items sharing a name do
    // not interleave.
    sql += QStringLiteral(" ORDER BY COALESCE(Item.Name, ShipmentItems.ItemName), ShipmentItems.Item, Invoice.InvoiceDate, "
                          "Invoice.ID, ShipmentItems.OrderLineItem");
    return db::exec(sql, binds);
}

// With detail each order line gets its own row, and an order without lines keeps one row with null
// line columns. Customer and rep are left-joined, so either may be null. Only the order date range
// is bound.
QSqlQuery salesOrderSummary(bool openOnly, const QDate &begin, const QDate &end, bool detail)
{
    QString sql = QStringLiteral(
        "SELECT Orders.ID, Orders.OrderNumber, Orders.OrderDate, Orders.ShipDate, Orders.RequestedShipDate, Orders.ETA, "
        "Customer.Name, Customer.Address1, Customer.Address2, Customer.City, Customer.State, Customer.Zip, "
        "Customer.Phone, Orders.ShipTo, Orders.ShipToAddress1, Orders.ShipToAddress2, Orders.ShipToCity, "
        "Orders.ShipToState, Orders.ShipToZip, Orders.ShipToContact, Orders.ShipToPhone, Orders.BillTo, "
        "Orders.BillToAddress1, Orders.BillToAddress2, Orders.BillToCity, Orders.BillToState, Orders.BillToZip, "
        "Orders.BillToPhone, Orders.BillToContact, Orders.Terms, Orders.Status, Orders.Memo, Orders.ShipMethod, "
        "Orders.SalesType, %1.Name AS Rep, Orders.TotalCost, Orders.Subtotal, Orders.Freight, Orders.Miscellaneous, "
        "Orders.DiscountPercent, Orders.TaxPercent, Orders.Total")
                      .arg(user());
    if (detail)
        sql += QStringLiteral(", OrderItems.ItemNumber, OrderItems.Item, OrderItems.ItemName, "
                              "OrderItems.ItemDescription AS Description, OrderItems.Quantity, OrderItems.Shipped, "
                              "OrderItems.Category, OrderItems.PriceEach, OrderItems.PriceExt, OrderItems.WeightEach, "
                              "OrderItems.WeightExt, OrderItems.CubesEach, OrderItems.CubesExt");
    sql += QStringLiteral(" FROM Orders LEFT JOIN Customer ON Orders.Customer = Customer.Name "
                          "LEFT JOIN %1 ON Orders.SalesRep = %1.ID")
               .arg(user());
    if (detail)
        sql += QStringLiteral(" LEFT JOIN OrderItems ON OrderItems.OrderID = Orders.ID");
    sql += QStringLiteral(" WHERE Orders.OrderDate >= ? AND Orders.OrderDate < ?");
    if (openOnly)
        sql += QStringLiteral(" AND Orders.Status = 'Open'");
    sql += QStringLiteral(" ORDER BY Orders.Customer, Orders.ID");
    if (detail)
        sql += QStringLiteral(", OrderItems.ItemNumber");
    return db::exec(sql, {day(begin), dayAfter(end)});
}

ItemMonths itemMonths(const QList<qint32> &items, const QString &location, const QDate &begin, const QDate &end)
{
    ItemMonths out;
    // An empty list returns no months and no rows without running a statement, since the IN list
    // needs at least one value.
    if (items.isEmpty())
        return out;
    QStringList marks;
    QVariantList binds;
    // One placeholder per item, so three items give IN (?,?,?); the location and the two days then
    // follow in their placeholders' order.
    for (qint32 id : items) {
        marks << QStringLiteral("?");
        binds << id;
    }
    binds << location << day(begin) << dayAfter(end);
    QSqlQuery q = db::exec(QStringLiteral("SELECT Item.ID, Item.Name, %2 AS Month, SUM(ShipmentItems.Qty) "
                                          "FROM ShipmentItems JOIN Shipment ON ShipmentItems.ShipmentID = Shipment.ID "
                                          "JOIN Item ON ShipmentItems.Item = Item.ID "
                                          "WHERE ShipmentItems.Item IN (%1) AND Shipment.Location = ? "
                                          "AND Shipment.ShipDate >= ? AND Shipment.ShipDate < ? "
                                          "GROUP BY Item.ID, Item.Name, Month ORDER BY Item.ID, Month")
                               .arg(marks.join(QLatin1Char(',')), db::monthText(QStringLiteral("Shipment.ShipDate"))),
        binds);
    struct Found {
        qint32 id;
        QString name;
        QMap<QString, qint64> byMonth;
    };
    // found is keyed by item number; months serves as a sorted set, so its keys give each month
    // seen once, in ascending text order.
    QMap<qint32, Found> found;
    QMap<QString, bool> months;
    while (q.next()) {
        const qint32 id = q.value(0).toInt();
        Found &f = found[id];
        f.id = id;
        f.name = q.value(1).toString();
        const QString month = q.value(2).toString();
        // Added rather than assigned, so a month met twice for one item still totals.
        f.byMonth[month] += q.value(3).toLongLong();
        months.insert(month, true);
    }
    out.months = months.keys();
    QList<Found> list = found.values();
    std::stable_sort(list.begin(), list.end(),
        [](const Found &a, const Found &b) { return a.name != b.name ? a.name < b.name : a.id < b.id; });
    for (const Found &f : list) {
        ItemMonths::Row r{f.id, f.name, {}};
        // One quantity per month in months, 0 where the item shipped nothing: with months January
        // and March and 5 shipped only in March, the quantities are 0 and 5.
        for (const QString &m : out.months)
            r.quantities << f.byMonth.value(m, 0);
        out.rows << r;
    }
    return out;
}

QStringList customerNames()
{
    return db::column(QStringLiteral("SELECT Name FROM Customer ORDER BY Name"));
}

QList<Named> items()
{
    QList<Named> out;
    QSqlQuery q = db::exec(QStringLiteral("SELECT ID, Name FROM Item ORDER BY Name"));
    while (q.next())
        out << Named{q.value(0).toInt(), q.value(1).toString()};
    return out;
}

// Name is selected before ID, so column 1 is the number and column 0 the name.
QList<Named> salesReps()
{
    QList<Named> out;
    QSqlQuery q = db::exec(QStringLiteral("SELECT Name, ID FROM %1 WHERE Type = 'Sales Rep' ORDER BY Name").arg(user()));
    while (q.next())
        out << Named{q.value(1).toInt(), q.value(0).toString()};
    return out;
}

} // namespace SalesReportQueries
