#pragma once
// Orders scanned at the barcode stations (OrderItemBC): one batch is the rows sharing an
// order number, order date and sale type, each row an item name and a quantity.

#include <QString>
#include <vector>

namespace ScannedOrders {

struct ScannedLine {
    QString orderNumber, saleType, itemName;
    qint64 qty = 0;
};

// The batch's rows by item name; the key texts as the batch list read them.
std::vector<ScannedLine> batch(const QString &orderNumber, const QString &orderDate, const QString &saleType);
// Deletes exactly that batch's rows; how many there were (0: another save took the batch).
int deleteBatch(const QString &orderNumber, const QString &orderDate, const QString &saleType);

} // namespace ScannedOrders
