#pragma once
// Load BC Order: picks one scanned order batch and hands it to sales order entry, which stays
// disabled while this window is open, however it closes.

#include "orders/core/ScannedOrderBatches.h"
#include "platform/Neighbours.h"
#include "platform/ScannedBatchPicker.h"

#include <vector>

class frmBCOrd : public ScannedBatchPicker, public IBCOrderDialog {
    Q_OBJECT
public:
    explicit frmBCOrd(QWidget *parent = nullptr);
    QObject *neighbourWindow() override { return this; }

    // Order entry's "Load BC Order": order entry is disabled until this window closes.
    void Open() override;

protected:
    QStringList readBatches() override;
    bool takeBatch(int index) override;

private:
    NeighbourHandle<IOrderEntry> m_entry;
    std::vector<ScannedOrderBatches::Batch> m_batches; // entry i of cmbOrder
};
