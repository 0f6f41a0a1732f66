#pragma once
// Load BC Shipment: picks one scanned shipment batch and hands it to the window that opened
// it, which stays disabled while this dialog is open, however it closes.

#include "platform/ScannedBatchPicker.h"
#include "shipping/core/ScannedShipments.h"

#include <functional>
#include <vector>

class frmBCShip : public ScannedBatchPicker {
    Q_OBJECT
public:
    explicit frmBCShip(QWidget *parent = nullptr);

    // The window the batch goes into (disabled until this dialog closes) and what takes
    // the chosen batch: false keeps the dialog open.
    void setOwner(QWidget *owner, std::function<bool(const ScannedShipments::Batch &)> take);

protected:
    QStringList readBatches() override;
    bool takeBatch(int index) override;

private:
    std::function<bool(const ScannedShipments::Batch &)> m_take;
    std::vector<ScannedShipments::Batch> m_batches; // entry i of cmbOrder
};
