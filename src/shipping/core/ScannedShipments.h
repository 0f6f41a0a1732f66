#pragma once
// Shipments captured by the barcode scanner stations (ShipmentItemsBC): the batches, one per
// order and ship date, and the rows of one batch. The shipment save deletes a batch it ships.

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
// Deletes exactly the rows rows() reads; how many there were (0: another save took the batch).
int deleteBatch(const QVariant &orderId, const QVariant &shipDate);

} // namespace ScannedShipments
