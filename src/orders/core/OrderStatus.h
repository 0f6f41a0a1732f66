#pragma once
// The order status rule's writes: an order's status (platform/core/OrderStatusRule.h) stored
// by order save, shipment save, payment receipt and database maintenance.

#include "platform/core/OrderStatusRule.h"

#include <QString>

namespace OrderStatus {

// Recomputes and stores the status of one order. A "Void" order keeps its status (it is
// returned as it is). Returns the order's status, or an empty text when there is no such order.
QString update(qint64 orderId);

// The order an invoice belongs to; 0 when there is no such invoice or it names none.
qint64 orderOfInvoice(qint64 invoiceId);

// Recomputes every order whose stored status is neither "Void" nor empty and writes those
// whose status changes: a short transaction per batch of orders, which locks them as their
// saves do before it reads them and runs again when the server ends it to break a deadlock
// (inside a caller's transaction, all of it in that one). Returns how many were written.
int updateAll();

// The shared entry point. With an order number, recomputes that order. With an empty order
// number, finds the order through the invoice number and puts its number into orderId.
// Nothing is written when no order can be named.
void UpdateOrderStatus(QString &orderId, const QString &invoiceId);

} // namespace OrderStatus
