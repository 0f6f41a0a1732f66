#pragma once
// The sales order navigator's look-ups: orders by the navigator's criteria (optionally with
// what was paid on them), the lines of one order and an order's stored status. Read only.

#include "platform/core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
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
};

// One order as the orders grid shows it. Dates as stored (ISO, or free text for ShipDate).
struct OrderRow {
    qint32 id = 0;
    QString orderNumber, customer, orderDate, shipDate, requestedDeliveryDate, productCategory, status;
    std::optional<Money> total;
    std::optional<Money> paid; // Amount + Adjustment over all its invoices; none without payments
    QString zone;
    QString shipTo, shipToAddress1, shipToAddress2, shipToCity, shipToState, shipToZip, shipToPhone, shipToFax;
    QString dateAdded;
};

// The orders matching the criteria by customer, then reference (then number), handed one by
// one to `row` (the row is only valid during the call).
void search(const Criteria &criteria, const std::function<void(const OrderRow &)> &row);
// The statement search() reads the orders with, and its values.
struct Statement {
    QString sql;
    QVariantList binds;
};
Statement searchStatement(const Criteria &criteria);

// The ship-to address in one line: an empty second address line is left out with its separator.
QString shipToLine(const OrderRow &r);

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
