#pragma once
// Shipment Entry as one workstation opens it: on an order of a customer, or on a stored shipment.
#include "Fixture.h"

#include "platform/Grid.h"
#include "shell/MDI.h"
#include "shipping/frmShipmentEntry.h"

#include <QComboBox>

namespace fx {

inline frmShipmentEntry *openShipmentEntry(TestDb &db)
{
    auto *w = new frmShipmentEntry;
    db.mdi()->addChild(w);
    return w;
}

inline frmShipmentEntry *openShipmentOnOrder(TestDb &db, const QString &customer, qint64 order)
{
    frmShipmentEntry *w = openShipmentEntry(db);
    w->cmbCustomer->setCurrentIndex(w->cmbCustomer->findText(customer));
    emit w->cmbCustomer->activated(w->cmbCustomer->currentIndex());
    const int i = w->cmbOrder->findData(qint32(order));
    w->cmbOrder->setCurrentIndex(i);
    emit w->cmbOrder->activated(i);
    return w;
}

inline frmShipmentEntry *openStoredShipment(TestDb &db, qint32 shipment)
{
    frmShipmentEntry *w = openShipmentEntry(db);
    w->OpenShipment(shipment);
    return w;
}

// Types into a line's "This Shipment" cell (rows count from 1); false when the grid refuses it.
inline bool typeThisShipment(frmShipmentEntry *w, int row, const QString &text)
{
    QAbstractItemModel *m = w->vsfgItems->model();
    return m->setData(m->index(row - 1, frmShipmentEntry::ColThisShipment), text, Qt::EditRole);
}

} // namespace fx
