#pragma once
// Shipments captured by the barcode scanner stations (ShipmentItemsBC): the batches, one per
// order and ship date, and the rows of one batch. The shipment save deletes the rows it loaded
// into its lines, by their rowid and the values loaded: rows a scanner stores after the load, and
// rows no line took, stay for a later load.

#include "db/LoadedRows.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace ScannedShipments {

struct Batch {
    QVariant orderId, shipDate; // as stored (no ship date reads empty): the batch is loaded by these
    QString customer;
    QString label; // Customer + "  -  " + OrderID + "  -  " + ShipDate
};
std::vector<Batch> batches();

struct Row {
    db::LoadedRow loaded;          // its rowid and the columns read, for the save to delete it by
    std::optional<int> lineNumber; // OrderItemNumber; none when empty
    std::optional<qint64> qty;     // Shipped; none when empty
    QString lineText;              // OrderItemNumber as stored, for messages
};
std::vector<Row> rows(const QVariant &orderId, const QVariant &shipDate);
// Deletes the rows a shipment loaded, each as it was loaded; false when one of them is gone
// (another save took it since) or changed, and then the caller's transaction must store nothing.
bool deleteLoaded(const std::vector<db::LoadedRow> &rows);

} // namespace ScannedShipments
