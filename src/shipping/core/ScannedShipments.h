#pragma once
// Shipments captured by the barcode scanner stations (ShipmentItemsBC): the batches, one per
// order and ship date, and the rows of one batch. Deleting a batch is part of the shipment save.

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace ScannedShipments {

struct Batch {
    QVariant orderId, shipDate; // as stored: the save deletes the batch by these
    QString customer;
    QString label; // Customer + "  -  " + OrderID + "  -  " + ShipDate
};
std::vector<Batch> batches();

struct Row {
    std::optional<int> lineNumber; // OrderItemNumber; none when empty
    std::optional<qint64> qty;     // Shipped; none when empty
    QString lineText;              // OrderItemNumber as stored, for messages
};
std::vector<Row> rows(const QVariant &orderId, const QVariant &shipDate);

} // namespace ScannedShipments
