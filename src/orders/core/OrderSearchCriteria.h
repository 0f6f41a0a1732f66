#pragma once
// The criteria the sales order navigator hands to its search printouts (IReports).

#include <QDate>
#include <QString>
#include <QStringList>

struct OrderSearchCriteria {
    QString customer;
    QString orderNumber;  // part of the customer's reference
    QStringList statuses; // empty: any status
    QString state, zone;  // of the customer's record
    int dateFlag = 0;     // 1: the order date range applies
    QDate from, to;       // both days included
    QString salesRep;     // the rep's user number as text; not a number matches nothing
};
