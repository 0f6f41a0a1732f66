#pragma once
// The statements of the printed documents: each returns the layout's fields in order,
// under the column names the reports know them by, for one record number.

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>

namespace DocumentQueries {

// One row per order line (one row with empty line fields for an order without lines); the
// down payment is the order's total down payment, so no line is listed twice.
QSqlQuery salesOrder(qint32 order);
// One row per order line with its shipped quantity summed over the shipment lines (null
// when never shipped). The pick ticket and the back order document read the same rows.
QSqlQuery pickTicket(qint32 order);
// One row per line of the invoice's shipment.
QSqlQuery invoice(qint32 invoice);
// Per payment of the invoice in entry order: Method + ":" + CheckNum + " " + Amount
// ("$#,##0.00") + CR LF; a null part adds nothing in its place.
QString invoicePaymentsText(qint32 invoice);
QSqlQuery packingSlip(qint32 shipment);
QSqlQuery purchaseOrder(qint32 po);
// The lines one receipt took in: the purchase order, the day (any time of day) and the
// receipt's number of that day.
QSqlQuery purchaseOrderReceipt(qint32 po, const QDate &receiptDate, int receiptNo);

// The numbers the document windows offer, newest first.
QList<qint32> orderNumbers();
QList<qint32> invoiceNumbers();
QList<qint32> shipmentNumbers();

} // namespace DocumentQueries
