/*
 * Reads the requisition tables for the navigator and makes its two guarded status writes. search()
 * builds its WHERE clause one criterion at a time, appending each condition's values to the binds
 * in the same order as its placeholders. lines() and storedStatus() read one requisition, and
 * convertible() checks one in a single query. decide() and undoApproval() change Status only from
 * an expected stored value, so when two workstations decide the same requisition only the first
 * write takes effect.
 */
#include "orders/core/RequisitionSearch.h"

#include "db/Database.h"
#include "db/RowReader.h"
#include "platform/core/Format.h"

namespace RequisitionSearch {

namespace {
// A null column stays empty instead of becoming an amount.
std::optional<Money> money(const db::RowReader &r, int col)
{
    return r.isNull(col) ? std::nullopt : std::optional<Money>(Money::fromVariant(r.value(col)));
}

std::optional<double> measure(const db::RowReader &r, int col)
{
    return r.isNull(col) ? std::nullopt : std::optional<double>(r.real(col));
}
} // namespace

std::vector<Requisition> search(const Criteria &c)
{
    QString where;
    QVariantList binds;
    // The first condition opens the clause with WHERE and each later one joins with AND; with no
    // criteria set, every requisition is read.
    auto add = [&](const QString &condition, const QVariantList &values) {
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + condition;
        binds += values;
    };
    if (!c.customer.isEmpty())
        add(QStringLiteral("Customer = ?"), {c.customer});
    if (!c.status.isEmpty())
        add(QStringLiteral("Status = ?"), {c.status});
    if (c.byReqDate)
        add(QStringLiteral("ReqDate >= ? AND ReqDate < ?"), {c.from.toString(Qt::ISODate), c.to.addDays(1).toString(Qt::ISODate)});
    if (!c.orderNumber.isEmpty())
        add(QStringLiteral("OrderNumber LIKE ?") + QLatin1String(db::likeEscapeClause()),
            {QLatin1Char('%') + db::likeEscaped(c.orderNumber) + QLatin1Char('%')});
    if (c.salesRep)
        add(QStringLiteral("SalesRep = ?"), {*c.salesRep});

    std::vector<Requisition> out;
    db::RowReader r(QStringLiteral("SELECT ID, OrderNumber, Customer, ReqDate, ReqDelDate, Status, Total, SalesType, Terms, "
                                   "Memo, EnteredBy FROM OrderReqs")
                        + where + QStringLiteral(" ORDER BY Customer, ReqDate, ID"),
        binds);
    while (r.next()) {
        Requisition q;
        q.id = qint32(r.integer(0));
        q.orderNumber = r.text(1);
        q.customer = r.text(2);
        q.reqDate = r.text(3);
        q.reqDelDate = r.text(4);
        q.status = r.text(5);
        q.total = money(r, 6);
        q.salesType = r.text(7);
        q.terms = r.text(8);
        q.memo = r.text(9);
        q.enteredBy = r.text(10);
        out.push_back(std::move(q));
    }
    return out;
}

std::vector<Line> lines(qint32 requisition)
{
    std::vector<Line> out;
    db::RowReader r(QStringLiteral("SELECT ItemNumber, Item, ItemName, Description, Quantity, PriceEach, PriceExt, WeightEach, "
                                   "WeightExt, CubesEach, CubesExt FROM OrderReqItems WHERE ReqID = ? ORDER BY ItemNumber"),
        {requisition});
    while (r.next()) {
        Line l;
        l.itemNumber = r.integer(0);
        l.item = r.integer(1);
        l.itemName = r.text(2);
        l.description = r.text(3);
        // A null quantity stays empty; any other value is read through storedNumber().
        l.quantity = r.isNull(4) ? std::nullopt : std::optional<double>(storedNumber(r, 4));
        l.priceEach = money(r, 5);
        l.priceExt = money(r, 6);
        l.weightEach = measure(r, 7);
        l.weightExt = measure(r, 8);
        l.cubesEach = measure(r, 9);
        l.cubesExt = measure(r, 10);
        out.push_back(std::move(l));
    }
    return out;
}

std::optional<QString> storedStatus(qint32 requisition)
{
    const QSqlRecord r = db::firstRow(QStringLiteral("SELECT Status FROM OrderReqs WHERE ID = ?"), {requisition});
    if (r.isEmpty())
        return std::nullopt;
    return r.value(0).toString();
}

bool convertible(qint32 requisition)
{
    // A row comes back only when every condition holds, so an invalid result means not
    // convertible, also when no requisition has that ID; a null Inactive counts as active.
    const QVariant ok = db::scalar(
        QStringLiteral("SELECT 1 FROM OrderReqs r WHERE r.ID = ? "
                       "AND TRIM(COALESCE(r.OrderNumber, '')) <> '' AND TRIM(COALESCE(r.ReqDelDate, '')) <> '' "
                       "AND EXISTS (SELECT 1 FROM Customer c WHERE c.Name = r.Customer AND COALESCE(c.Inactive, 0) <> 1) "
                       "AND EXISTS (SELECT 1 FROM SalesType s WHERE s.Name = r.SalesType) "
                       "AND EXISTS (SELECT 1 FROM Term t WHERE t.Name = r.Terms) "
                       "AND EXISTS (SELECT 1 FROM OrderReqItems i WHERE i.ReqID = r.ID)"),
        {requisition});
    return ok.isValid();
}

bool decide(qint32 requisition, const QString &status)
{
    // The stored Status is part of the WHERE clause, so no row is touched once it has moved on
    // from Requisition, and the affected row count tells whether this call made the decision.
    QSqlQuery q = db::exec(QStringLiteral("UPDATE OrderReqs SET Status = ? WHERE ID = ? AND %1 = ?").arg(db::exactText(QStringLiteral("Status"))),
        {status, requisition, QString::fromLatin1(kRequisition)});
    return q.numRowsAffected() > 0;
}

void undoApproval(qint32 requisition)
{
    // The outcome is not checked: a requisition that is no longer Approved is left as it is.
    db::exec(
        QStringLiteral("UPDATE OrderReqs SET Status = ? WHERE ID = ? AND %1 = ?").arg(db::exactText(QStringLiteral("Status"))),
        {QString::fromLatin1(kRequisition), requisition, QString::fromLatin1(kApproved)});
}

} // namespace RequisitionSearch
