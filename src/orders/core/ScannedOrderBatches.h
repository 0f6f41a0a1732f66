#pragma once
// The order batches the barcode stations left in OrderItemBC, as the picker lists them.

#include <QString>
#include <vector>

namespace ScannedOrderBatches {

// One batch: its three key values exactly as stored, so order entry loads and later deletes
// exactly that batch, and the text the list shows.
struct Batch {
    QString orderNumber, orderDate, saleType;
    QString label; // "AA1  -  2026-12-02  -  Regular"
};

// Every batch, by reference, date and sale type.
std::vector<Batch> batches();

} // namespace ScannedOrderBatches
