#pragma once
// Box label rows: each run empties its work table and writes one row per label, inside the
// caller's transaction, so that another workstation never reads a half-filled table.

#include <QList>
#include <QSqlQuery>
#include <QString>

namespace BoxLabels {

// The most labels one run writes.
constexpr qint64 kMaxLabels = 32767;

// Each returns the number of label rows written, or -1 (nothing written, the table left as
// it was) when the run would write more than kMaxLabels.
// One row per unit of each order line not yet shipped.
qint64 fillOrder(qint32 order);
// One row per unit of each purchase order line not yet received.
qint64 fillPurchaseOrder(qint32 po);
// `quantity` read by the leading-number rule and made whole (a half to the even one) rows
// per item, shipment style.
qint64 fillItemsShip(const QList<qint32> &items, const QString &quantity);
// One row per whole number from 1 up to `quantity` per item, purchase order style.
qint64 fillItemsPO(const QList<qint32> &items, const QString &quantity);

// Labels per item of the two item styles.
qint64 shipStyleCount(const QString &quantity);
qint64 poStyleCount(const QString &quantity);

// The label rows as the layouts read them: by line number (or item name), equal keys in the
// order they were written.
QSqlQuery shipLabels();
QSqlQuery poLabels(bool byItemName);

// What a label's barcodes hold: the item number, and the order or purchase order number
// (nothing for 0, the chosen-item labels).
QString itemBarcode(const QString &itemId);
QString documentBarcode(qint64 number);

// The numbers the label windows offer, newest first.
QList<qint32> openOrders();
QList<qint32> openPurchaseOrders();

} // namespace BoxLabels
