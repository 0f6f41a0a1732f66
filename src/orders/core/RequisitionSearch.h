#pragma once
// The requisition navigator's look-ups and its two status changes: requisitions left by the
// web application (OrderReqs, OrderReqItems) found by the navigator's criteria, the lines of
// one, and marking one "Approved" or "Denied" while it still waits for a decision.

#include "platform/core/Money.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace RequisitionSearch {

inline const char *kRequisition = "Requisition";
inline const char *kApproved = "Approved";
inline const char *kDenied = "Denied";

struct Criteria {
    QString customer;       // exact name, empty for any
    QString status;         // exact status, empty for any
    bool byReqDate = false; // from .. to, both days included
    QDate from, to;
    QString orderNumber; // the customer's reference contains it, taken literally
    std::optional<qint64> salesRep;
};

struct Requisition {
    qint32 id = 0;
    QString orderNumber, customer, reqDate, reqDelDate, status; // reqDate as stored (ISO)
    std::optional<Money> total;
    QString salesType, terms, memo, enteredBy;
};
// By customer, then requisition date (then number).
std::vector<Requisition> search(const Criteria &criteria);

struct Line {
    qint64 itemNumber = 0, item = 0;
    QString itemName, description;
    std::optional<double> quantity;
    std::optional<Money> priceEach, priceExt;
    std::optional<double> weightEach, weightExt, cubesEach, cubesExt;
};
std::vector<Line> lines(qint32 requisition);

// The status as stored now; none when there is no such requisition.
std::optional<QString> storedStatus(qint32 requisition);

// Whether order entry can take it: at least one line, and a customer that order entry offers
// (an active one), a reference, a sales type and terms it knows, and a requested delivery date.
bool convertible(qint32 requisition);

// Sets the status only while the stored one is exactly "Requisition" (letter case counts);
// false when it was not (another workstation or the web application decided since).
bool decide(qint32 requisition, const QString &status);
// An approval that order entry did not take: "Requisition" again, while it is "Approved".
void undoApproval(qint32 requisition);

} // namespace RequisitionSearch
