#pragma once
// The order status rule: an order's status from what its lines have shipped and what has been
// paid on its invoices, and what it reads to decide it. Order save, shipment save, payment
// receipt and database maintenance write what it decides (orders/core/OrderStatus.h); the schema
// step that brought older orders' totals to the cents rule decided by it too.

#include "platform/core/Money.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace OrderStatus {

// What the rule reads of one order.
struct Inputs {
    bool allShipped = true;   // every line shipped exactly its quantity (an order without lines is)
    bool someShipped = false; // some line has a shipped sum other than 0 (negative included)
    Money paid;               // Amount + Adjustment of the payments on the order's invoices
    Money total;              // the order's stored Total
};

// "Open", "Partially Shipped", "Fully Shipped", "Paid" or "Partially Paid". Amounts are
// compared in cents.
QString decide(const Inputs &in);

// True for the status "Void", compared exactly, as the order window compares it.
bool isVoid(const QVariant &status);

// One order as the rule reads it.
struct OrderRow {
    qint64 id = 0;
    QVariant stored; // the status as stored
    Inputs in;
};
// Reads what the rule needs for the orders numbered from `first` to `last`: each of them
// (`all`), or those whose stored status is neither "Void" nor empty, by number.
std::vector<OrderRow> readInputs(qint64 first, qint64 last, bool all);

} // namespace OrderStatus
