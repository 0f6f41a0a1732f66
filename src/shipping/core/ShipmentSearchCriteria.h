#pragma once
// The criteria the shipment navigator hands to its search printout (IReports).

#include <QDate>
#include <QString>

struct ShipmentSearchCriteria {
    QString customer;
    QString orderNumber;
    int dateFlag = 0; // 1: the ship date range applies
    QDate from, to;
};
