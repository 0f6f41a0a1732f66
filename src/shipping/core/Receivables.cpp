#include "shipping/core/Receivables.h"
#include "db/ColumnValues.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/RowReader.h"
#include "db/RoundTrips.h"
#include "inventory/core/ItemColumns.h"
#include "orders/core/OrderStatus.h"
#include "platform/core/Format.h"
#include "platform/core/HeldNames.h"
#include "platform/core/NumberText.h"
#include "platform/core/Refusal.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <optional>

namespace Receivables {

namespace {
using ItemColumns::amount;
using ItemColumns::measure;

std::optional<qint32> number(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? std::optional<qint32>(qint32(n)) : std::nullopt;
}

// The texts of a long list read as they are stored.
QUtf8StringView utf8(const db::RowReader &q, int col)
{
    const QByteArrayView b = q.utf8(col);
    return QUtf8StringView(b.data(), b.size());
}

std::optional<qint32> number(const db::RowReader &q, int col)
{
    switch (q.type(col)) {
    case db::RowReader::Type::Null: return std::nullopt;
    case db::RowReader::Type::Integer: return qint32(q.integer(col));
    default: return number(q.value(col));
    }
}

std::vector<qint32> numbers(const QString &sql, const QVariantList &binds = {})
{
    std::vector<qint32> out;
    db::RowReader q(sql, binds);
    while (q.next())
        out.push_back(qint32(q.integer(0)));
    return out;
}

// A down payment waits only on an order of the customer who paid it (an order does not go to
// another customer while one waits, OrderSave): the payment it became stays while its order,
// locked, names another customer than the invoice it paid.
void refuseWhileTheOrderMoved(qint64 payment)
{
    const std::vector<QSqlRecord> moved = db::rows(
        QStringLiteral("SELECT d.OrderID, o.Customer, COALESCE(NULLIF(i.Customer, ''), p.Customer), d.Amount FROM SODownPayment d "
                       "JOIN Payments p ON p.ID = d.PaymentID LEFT JOIN Invoice i ON i.ID = p.Invoice "
                       "JOIN Orders o ON o.ID = d.OrderID WHERE d.PaymentID = ? ORDER BY d.ID"),
        {payment});
    for (const QSqlRecord &r : moved) {
        const QString order = r.value(0).toString(), now = r.value(1).toString(), paid = r.value(2).toString();
        if (now.compare(paid, Qt::CaseInsensitive) != 0 && !Money::fromVariant(r.value(3)).roundedToCents().isZero())
            throw Refusal(QString::fromLatin1(kOrderMoved).arg(payment).arg(order, paid, now), QLatin1String(kOrderMovedTitle));
    }
}

// Half away from zero.
std::int64_t roundDiv(__int128 n, __int128 d)
{
    __int128 q = n / d;
    const __int128 r = n % d;
    if (2 * (r < 0 ? -r : r) >= d)
        q += n < 0 ? -1 : 1;
    return std::int64_t(q);
}
} // namespace

std::vector<qint32> invoicesOf(const QString &customer)
{
    return numbers(QStringLiteral("SELECT ID FROM Invoice WHERE Customer = ? ORDER BY ID"), {customer});
}

OpenInvoice openInvoice(qint32 invoice)
{
    OpenInvoice out;
    Money total;
    const QSqlRecord r = db::firstRow(
        QStringLiteral("SELECT Total, InvoiceDate, TermDiscountDays, TermDiscount FROM Invoice WHERE ID = ?"), {invoice});
    if (!r.isEmpty()) {
        out.found = true;
        total = Money::fromVariant(r.value(0));
        out.invoiceDate = fromIsoDate(r.value(1));
        if (const auto days = measure(r.value(2)))
            out.discountDays = int(*days);
        out.discount = measure(r.value(3));
    }
    // Summed as money, row by row; an empty amount counts 0.
    Money paid;
    QSqlQuery q = db::exec(QStringLiteral("SELECT Amount, Adjustment FROM Payments WHERE Invoice = ? ORDER BY ID"), {invoice});
    while (q.next())
        paid += Money::fromVariant(q.value(0)) + Money::fromVariant(q.value(1));
    out.balance = total - paid;
    return out;
}

std::optional<Money> proposedDiscount(const OpenInvoice &invoice, const QDate &paymentDate)
{
    if (!invoice.found || !invoice.invoiceDate.isValid() || !paymentDate.isValid() || !invoice.discountDays || !invoice.discount)
        return std::nullopt;
    if (invoice.invoiceDate.daysTo(paymentDate) > *invoice.discountDays)
        return std::nullopt;
    // Only on what is owed: a balance of nothing, or a credit, takes no discount.
    const Money owed = invoice.balance.roundedToCents();
    if (owed <= Money())
        return std::nullopt;
    // balance x discount / 100 in cents: ticks x ticks carry 10^8, and cents are 1/100 of the
    // percentage's unit, so the quotient by 10^8 is the amount in cents.
    const Money rate = Money::fromDouble(*invoice.discount);
    const __int128 p = (__int128)invoice.balance.ticks() * rate.ticks();
    return std::min(Money::fromCents(roundDiv(p, (__int128)Money::kScale * Money::kScale)), owed);
}

Money newBalance(Money balance, Money payment, Money adjustment)
{
    return (balance - (payment + adjustment).roundedToCents()).roundedToCents();
}

void receivePayment(const PaymentEntry &p)
{
    // No box takes more; a figure beyond it was never typed and is not stored.
    if (!NumberText::withinAmountLimit(p.amount) || !NumberText::withinAmountLimit(p.adjustment))
        throw Refusal(QStringLiteral("The payment or adjustment amount is beyond what a payment can hold; nothing was saved."),
            QStringLiteral("Invalid Payment/Adjustment Amount"));
    db::Transaction tx;
    // Stored under its invoice's customer, not the window's: held first (the saves' lock order),
    // then the invoice's order, whose status the payment moves. The window's customer is the
    // invoice's but for a rename since the window listed it, so it is held before the invoice is
    // read: the invoice's customer then cannot change under the save, and the invoice is read once.
    const QString invoiceSql = QStringLiteral("SELECT Customer, OrderID FROM Invoice WHERE ID = ?");
    bool held = HeldNames::hold(HeldNames::Party::Customer, p.customer);
    QSqlRecord invoice = db::firstRowCached(invoiceSql, {p.invoice});
    const QString customer = invoice.isEmpty() ? p.customer : invoice.value(0).toString();
    if (customer != p.customer) {
        // Held after the read: renamed in between unless the invoice still names it.
        held = HeldNames::hold(HeldNames::Party::Customer, customer);
        invoice = db::firstRowCached(invoiceSql, {p.invoice});
    }
    // An invoice stored under a name nobody has (older data) is paid under it.
    if (invoice.isEmpty() ? !held : invoice.value(0).toString() != customer)
        throw HeldNames::renamedElsewhere(HeldNames::Party::Customer, customer);
    QString order = invoice.isEmpty() || invoice.value(1).isNull() ? QString() : invoice.value(1).toString();
    if (!order.isEmpty())
        db::lockDocument(QStringLiteral("Orders"), QStringLiteral("ID"), invoice.value(1));
    db::ColumnValues v;
    v.set(QStringLiteral("Invoice"), p.invoice);
    v.set(QStringLiteral("EntryDate"), isoDate(p.entryDate));
    v.set(QStringLiteral("Amount"), p.amount.toVariant());
    v.set(QStringLiteral("Adjustment"), p.adjustment.toVariant());
    v.set(QStringLiteral("Method"), p.method);
    v.setIfNotEmpty(QStringLiteral("CheckNum"), p.checkNum);
    v.set(QStringLiteral("Customer"), customer);
    v.set(QStringLiteral("EnteredBy"), p.enteredBy);
    v.insert(QStringLiteral("Payments"));
    OrderStatus::UpdateOrderStatus(order, QString::number(p.invoice));
    tx.commit();
}

std::vector<qint32> allInvoiceNumbers()
{
    return numbers(QStringLiteral("SELECT ID FROM Invoice ORDER BY ID"));
}

void searchInvoices(const InvoiceCriteria &c, const std::function<void(const InvoiceRow &)> &row)
{
    QStringList where;
    QVariantList binds;
    if (!c.customer.isEmpty()) {
        where << QStringLiteral("Customer = ?");
        binds << c.customer;
    }
    if (c.invoice) {
        where << QStringLiteral("ID = ?");
        binds << *c.invoice;
    }
    if (c.dated) {
        // Both days included, also for a stored value with a time of day.
        where << QStringLiteral("InvoiceDate >= ? AND InvoiceDate < ?");
        binds << isoDate(c.from) << isoDate(c.to.addDays(1));
    }
    QString sql = QStringLiteral("SELECT ID, Customer, InvoiceDate, DueDate, Subtotal, Freight, Miscellaneous, Discount, Tax, "
                                 "Total, TermName, Shipment, OrderID, MemoField FROM Invoice");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY Customer, ID");

    db::RowReader q(sql, binds);
    InvoiceRow r;
    while (q.next()) {
        r.id = qint32(q.integer(0));
        r.customer = utf8(q, 1);
        r.invoiceDate = utf8(q, 2);
        r.dueDate = utf8(q, 3);
        r.subtotal = amount(q, 4);
        r.freight = amount(q, 5);
        r.misc = amount(q, 6);
        r.discount = measure(q, 7);
        r.tax = measure(q, 8);
        r.total = amount(q, 9);
        r.termName = utf8(q, 10);
        r.shipment = number(q, 11);
        r.order = number(q, 12);
        r.memo = utf8(q, 13);
        row(r);
    }
}

std::vector<PaymentRow> paymentsOf(qint32 invoice)
{
    std::vector<PaymentRow> out;
    QSqlQuery q = db::exec(QStringLiteral("SELECT ID, EntryDate, Amount, Adjustment, Method, CheckNum, EnteredBy FROM Payments "
                                          "WHERE Invoice = ? ORDER BY ID"),
        {invoice});
    while (q.next()) {
        PaymentRow p;
        p.id = q.value(0).toLongLong();
        p.entryDate = fromIsoDate(q.value(1));
        p.amount = amount(q.value(2));
        p.adjustment = amount(q.value(3));
        p.method = q.value(4).toString();
        p.checkNum = q.value(5).toString();
        p.enteredBy = q.value(6).toString();
        out.push_back(std::move(p));
    }
    return out;
}

namespace {
std::function<void()> &reopenedHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void setReopenedHookForTests(std::function<void()> hook)
{
    reopenedHook() = std::move(hook);
}

bool deletePayment(qint64 payment)
{
    db::Transaction tx;
    // The order first (the saves' lock order): its invoice's, whose status follows, and that of a
    // down payment moved to it, which waits again. An order save that moves the order to another
    // customer then waits for the deletion and finds the down payment waiting, or the deletion
    // waits for the move and finds the order gone to another customer.
    const QSqlRecord found = db::firstRow(QStringLiteral("SELECT p.ID, (SELECT i.OrderID FROM Invoice i WHERE i.ID = p.Invoice), "
                                                         "(SELECT MIN(d.OrderID) FROM SODownPayment d WHERE d.PaymentID = p.ID) "
                                                         "FROM Payments p WHERE p.ID = ?"),
        {payment});
    if (found.isEmpty())
        return false;
    QList<qint64> orders;
    for (int c : {1, 2})
        if (!found.value(c).isNull() && !orders.contains(found.value(c).toLongLong()))
            orders.append(found.value(c).toLongLong());
    std::sort(orders.begin(), orders.end());
    for (const qint64 order : orders)
        db::lockDocument(QStringLiteral("Orders"), QStringLiteral("ID"), order);
    if (!found.value(2).isNull())
        refuseWhileTheOrderMoved(payment);
    QSqlQuery q = db::exec(QStringLiteral("DELETE FROM Payments WHERE ID = ?"), {payment});
    const bool deleted = q.numRowsAffected() > 0;
    // A down payment moved to this payment is a down payment again: the order shows it as not
    // yet received and the next shipment moves it.
    if (deleted) {
        db::exec(QStringLiteral("UPDATE SODownPayment SET MovedToPayment = 0, PaymentID = NULL WHERE PaymentID = ?"), {payment});
        if (reopenedHook())
            reopenedHook()();
    }
    // What was paid changed: the order's status follows (a void order stays void).
    if (deleted && !found.value(1).isNull())
        OrderStatus::update(found.value(1).toLongLong());
    tx.commit();
    return deleted;
}

} // namespace Receivables
