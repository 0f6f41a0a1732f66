/*
 * Lists the scanned shipment batches and hands the one picked to the owner window's callback,
 * which setOwner must install; the owner is disabled while the dialog is in use.
 */
#include "shipping/frmBCShip.h"

namespace {
// A batch the owner refuses keeps the dialog open.
const ScannedBatchPicker::Config kConfig{"frmBCShip", "Load BC Shipment", 60, 1185, 1320, 3855, false};
} // namespace

frmBCShip::frmBCShip(QWidget *parent) : ScannedBatchPicker(kConfig, parent) {}

void frmBCShip::setOwner(QWidget *owner, std::function<bool(const ScannedShipments::Batch &)> take)
{
    m_take = std::move(take);
    setOwnerWindow(owner, [owner](bool enabled) { owner->setEnabled(enabled); });
}

QStringList frmBCShip::readBatches()
{
    m_batches = ScannedShipments::batches();
    return labelsOf(m_batches);
}

bool frmBCShip::takeBatch(int index)
{
    // Without a callback nothing is taken; index must fall within the list the last readBatches
    // read.
    return m_take && m_take(m_batches.at(size_t(index)));
}
