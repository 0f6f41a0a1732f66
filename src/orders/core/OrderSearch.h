#pragma once
// The sales order navigator's look-ups: orders by the navigator's criteria (optionally with
// what was paid on them), the lines of one order and an order's stored status. Read only.

#include "db/ChangeNumbers.h"
#include "platform/core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

namespace OrderSearch {

// Every customer, active or not, by name, with whether it is inactive (the customer list and
// its inactive warning).
struct CustomerEntry {
    QString name;
    bool inactive = false;
};
std::vector<CustomerEntry> customers();

struct Criteria {
    QString customer;         // exact name, empty for any
    QStringList statuses;     // any of these, empty for any status (an empty one too)
    bool byOrderDate = false; // from .. to, both days included
    QDate from, to;
    QString orderNumber; // the customer's reference contains it, taken literally
    QString zone, state; // of the customer's record
    std::optional<qint64> salesRep;
    QString location;
    bool withPaid = false; // also sum the payments on the orders' invoices
    bool operator==(const Criteria &) const = default;
};

// One order as the orders grid shows it. Texts as stored (dates ISO, or free text for
// ShipDate), as UTF-8 views into the statement's current row.
struct OrderRow {
    qint32 id = 0;
    QUtf8StringView orderNumber, customer, orderDate, shipDate, requestedDeliveryDate, productCategory, status;
    std::optional<Money> total;
    std::optional<Money> paid; // Amount + Adjustment over all its invoices; none without payments
    QUtf8StringView zone;
    QUtf8StringView shipTo, shipToAddress1, shipToAddress2, shipToCity, shipToState, shipToZip, shipToPhone, shipToFax;
    QUtf8StringView dateAdded;
};

// Where the database stood when a search read it: what tells the orders written since, and
// the customers' zones that the rows show.
struct Mark {
    db::ChangeMark changes; // not set: no search
    quint64 customerZones = 0;
};

// The orders matching the criteria by customer, then reference (then number), handed one by
// one to `row` (the row is only valid during the call). Returns where the database stood.
Mark search(const Criteria &criteria, const std::function<void(const OrderRow &)> &row);
// The statement search() reads the orders with, and its values.
struct Statement {
    QString sql;
    QVariantList binds;
};
Statement searchStatement(const Criteria &criteria);

// The same search again, for a caller that holds the rows of an earlier one with the same
// criteria, made at `since`: only the orders written after it are read whole. First the
// matching orders changed since (or new) come through `changed`, by number; then
// the number of every matching order through `order`, in the search's order. Returns where the
// database stands now, or nothing (and hands nothing more) when the rows cannot be known that
// way: paid amounts are asked for (a payment deleted leaves no change number), the customers'
// zones are no longer those of `since`, more than `maxChanged` orders changed, or `order`
// returned false (its caller holds no row for that number).
std::optional<Mark> reSearch(const Criteria &criteria, const Mark &since, int maxChanged,
    const std::function<void(const OrderRow &)> &changed, const std::function<bool(qint32)> &order);

// The ship-to address in one line, handed piece by piece to `append`: an empty second
// address line is left out with its separator.
template <typename Append> void shipToLine(const OrderRow &r, Append &&append)
{
    const QUtf8StringView sep(", ");
    append(r.shipTo);
    append(sep);
    append(r.shipToAddress1);
    append(sep);
    if (!r.shipToAddress2.isEmpty()) {
        append(r.shipToAddress2);
        append(sep);
    }
    append(r.shipToCity);
    append(sep);
    append(r.shipToState);
    append(QUtf8StringView(" "));
    append(r.shipToZip);
}

struct Line {
    qint64 itemNumber = 0;
    QString itemName, vendorNo; // the item's current name and part number; empty when it is gone
    QString description, category;
    std::optional<double> quantity;
    qint64 shipped = 0;
    std::optional<Money> priceEach, priceExt;
    std::optional<double> weightEach, weightExt, cubesEach, cubesExt;
};
// The order's lines by line number.
std::vector<Line> lines(qint32 order);

// The order's status as stored now; none when there is no such order.
std::optional<QString> storedStatus(qint32 order);

} // namespace OrderSearch
