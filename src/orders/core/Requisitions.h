#pragma once
// Sales order requisitions entered in the web application (OrderReqs, OrderReqItems), as
// order entry loads them.

#include "db/Address.h"

#include <QString>
#include <optional>
#include <vector>

namespace Requisitions {

struct Line {
    QString itemName, priceEach, quantity; // as stored, for the line entry boxes
};

struct Requisition {
    qint32 id = 0;
    QString customer, orderNumber, salesType, reqDelDate, terms, memo;
    db::Address shipTo, billTo;
    QString shipToContact, billToContact;
    std::optional<qint32> salesRep; // a user number
    std::vector<Line> lines;        // in the order the rows come back
};

// The requisition with its lines, or nothing.
std::optional<Requisition> find(qint32 id);

} // namespace Requisitions
