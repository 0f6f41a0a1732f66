#pragma once
// Orders scanned at the barcode stations (OrderItemBC): one batch is the rows sharing an
// order number, order date and sale type, each row an item name and a quantity.

#include "db/LoadedRows.h"

#include <QSet>
#include <QString>
#include <vector>

namespace ScannedOrders {

struct ScannedLine {
    db::LoadedRow loaded; // its rowid and columns as read: a save deletes exactly the rows it applied
    QString orderNumber, saleType, itemName;
    qint64 qty = 0;
};

// The batch's rows by item name; the key texts as the batch list read them.
std::vector<ScannedLine> batch(const QString &orderNumber, const QString &orderDate, const QString &saleType);

// A row loaded into an order, and the key of the line it became (OrderLine::key).
struct AppliedRow {
    db::LoadedRow row;
    qint32 lineKey = 0;
};
// Deletes the rows whose line the order saves (`savedLines`, by key), each as it was loaded; a
// row whose line was removed before the save stays, also when another line holds its item, and
// so do the rows a scanner stored after the batch was read. False when one of them, deleted or
// staying, is gone (another save took it) or changed: the caller's transaction is then to roll
// back.
bool deleteApplied(const std::vector<AppliedRow> &rows, const QSet<qint32> &savedLines);

} // namespace ScannedOrders
