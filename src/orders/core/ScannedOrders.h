#pragma once
// Orders scanned at the barcode stations (OrderItemBC): one batch is the rows sharing an
// order number, order date and sale type, each row an item name and a quantity.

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
// Deletes exactly these rows (their rowid); how many were still there. Rows a scanner stored
// after the batch was read are not among them and stay.
qint64 deleteRows(const std::vector<qint64> &rowIds);

} // namespace ScannedOrders
