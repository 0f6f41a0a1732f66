#include "orders/frmBCOrd.h"

namespace {
// OK closes the window even when order entry has gone meanwhile or failed to take the batch.
const ScannedBatchPicker::Config kConfig{"frmBCOrd", "Load BC Order", 0, 975, 1080, 4095, true};
} // namespace

frmBCOrd::frmBCOrd(QWidget *parent) : ScannedBatchPicker(kConfig, parent) {}

void frmBCOrd::Open()
{
    IOrderEntry *entry = Neighbours::orderEntry();
    m_entry = NeighbourHandle<IOrderEntry>(entry);
    setOwnerWindow(entry ? entry->neighbourWindow() : nullptr, [entry](bool enabled) { entry->setFormEnabled(enabled); });
}

QStringList frmBCOrd::readBatches()
{
    m_batches = ScannedOrderBatches::batches();
    return labelsOf(m_batches);
}

bool frmBCOrd::takeBatch(int index)
{
    IOrderEntry *entry = m_entry.get();
    if (!entry)
        return false;
    const ScannedOrderBatches::Batch &b = m_batches.at(size_t(index));
    entry->SetBCOrderLoaded(b.orderNumber, b.orderDate, b.saleType);
    entry->LoadBCOrd();
    return true;
}
