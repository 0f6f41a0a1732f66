#pragma once
// Orders scanned at the barcode stations (OrderItemBC): one batch is the rows sharing an
// order number, order date and sale type, each row an item name and a quantity.

#include <QSet>
#include <QString>
#include <vector>

namespace ScannedOrders {

struct ScannedLine {
    qint64 rowId = 0; // the row's own key: a save deletes exactly the rows it applied
    QString orderNumber, saleType, itemName;
    qint64 qty = 0;
};

// The batch's rows by item name; the key texts as the batch list read them.
std::vector<ScannedLine> batch(const QString &orderNumber, const QString &orderDate, const QString &saleType);
// Deletes the rows applied to an order (their rowid) whose item one of its lines holds
// (`itemsOnLines`, by name); a row whose line was removed before the save stays, and so do the
// rows a scanner stored after the batch was read. False when one of them is gone already
// (another save took it): the caller's transaction is then to roll back.
bool deleteApplied(const std::vector<qint64> &rowIds, const QSet<QString> &itemsOnLines);

} // namespace ScannedOrders
