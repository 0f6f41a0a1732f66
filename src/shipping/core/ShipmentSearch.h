#pragma once
// The shipment navigator's search: shipments by the customer they billed, their order's
// reference, tracking number and ship date, and the lines one shipment shipped.

#include "db/Address.h"
#include "platform/core/Money.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace ShipmentSearch {

struct Criteria {
    QString customer;    // the customer the shipment billed (Shipments::kBilledCustomer); empty: any
    QString orderNumber; // contained in the order's reference
    QString trackNumber; // contained in the tracking number
    bool dated = false;  // ship date from .. to, both days included
    QDate from, to;
};

// One shipment (one row per invoice, should a shipment have several).
struct Row {
    qint32 shipment = 0;
    std::optional<qint32> invoice;
    std::optional<qint32> order;
    QString customer, orderNumber;
    QDate shipDate;
    db::Address shipTo; // name, two address lines, city, state, zip
    QString trackNumber;
    std::optional<bool> invoiced;
};
// Ordered by the order's customer, then its reference (then the shipment number).
void search(const Criteria &criteria, const std::function<void(const Row &)> &row);

// One shipped line, as the shipment billed it, with its order line.
struct Line {
    int lineNumber = 0; // OrderItems.ItemNumber
    std::optional<double> ordered;
    std::optional<qint64> qty; // this shipment's; negative in a reversing shipment
    QString itemName, description;
    std::optional<Money> priceEach, priceExt;
    std::optional<double> cubesEach, weightEach;
};
// The shipment's lines in order line order.
std::vector<Line> lines(qint32 shipment);

} // namespace ShipmentSearch
