#pragma once
// The statements of the navigators' search printouts. Each criterion is added only when it
// is set, in a fixed order; every value is bound.

#include "orders/core/OrderSearchCriteria.h"
#include "shipping/core/ShipmentSearchCriteria.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace SearchQueries {

using OrderSearch = OrderSearchCriteria;
using ShipmentSearch = ShipmentSearchCriteria;

// " WHERE a AND b ..." (empty without criteria) and its values in order.
struct Criteria {
    QString sql;
    QVariantList binds;
};
Criteria orderCriteria(const OrderSearch &s);
Criteria shipmentCriteria(const ShipmentSearch &s);

// A whole statement and its values in order.
struct Statement {
    QString sql;
    QVariantList binds;
};

// One row per order line (one with empty line columns for an order without lines).
Statement orderSearchLongStatement(const OrderSearch &s);
// One row per shipment of each order (one with empty shipment columns without any).
Statement orderSearchShortStatement(const OrderSearch &s);
// One row per shipped line.
Statement shipmentSearchStatement(const ShipmentSearch &s);

// The same statements run.
QSqlQuery orderSearchLong(const OrderSearch &s);
QSqlQuery orderSearchShort(const OrderSearch &s);
QSqlQuery shipmentSearch(const ShipmentSearch &s);

} // namespace SearchQueries
