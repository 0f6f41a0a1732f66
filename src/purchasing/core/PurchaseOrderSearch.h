#pragma once
// The purchase order navigator's look-ups: stored purchase orders by vendor, status, date
// range and part of the number, and the lines of one purchase order. Read only.

#include "platform/core/Money.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace PurchaseOrderSearch {

struct Criteria {
    QString vendor;                // exact name (any letter case), empty for all
    QString status;                // exact status, empty for all
    std::optional<QDate> from, to; // both set: PODate within them, both days included
    QString numberContains;        // taken literally: the number's text holds it anywhere
};

struct Found {
    qint32 po = 0;
    QString vendor;
    QString poDate, shipDate; // as stored: ISO dates (anything else is shown as it is)
    QString eta, trackNumber, status, location;
    std::optional<Money> total;
    std::optional<double> totalCubes, totalWeight;
};
// By vendor, then number.
std::vector<Found> search(const Criteria &criteria);

// One stored line; an empty optional: nothing stored.
struct Line {
    qint32 number = 0;
    std::optional<qint64> item;
    QString vendorPartNumber;
    std::optional<qint64> quantity, received;
    std::optional<Money> priceEach, priceExt;
    std::optional<double> cubesEach, cubesExt, weightEach, weightExt;
};
// By line number.
std::vector<Line> lines(qint32 po);

} // namespace PurchaseOrderSearch
