/*
 * Parameter window for shipment barcode labels. Its one order list is filled from
 * BoxLabels::openOrders, and it rejects an empty choice. It prints box labels for the chosen order
 * through BCMod::PrintOrderBoxLabels, which gets the number from chosenNumber.
 */
#include "reports/frmShipBCLabels.h"
#include "reports/BCMod.h"
#include "reports/core/BoxLabels.h"

#include <QComboBox>

frmShipBCLabels::frmShipBCLabels(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Shipment Barcode Labels"), 4440, 1500, parent)
{
    setObjectName(QStringLiteral("frmShipBCLabels"));
    cmbOrders = addList("cmbOrders", QStringLiteral("Order Number:"), 120, 240, 2400);
}

void frmShipBCLabels::fillChoices()
{
    fillNumbers(cmbOrders, BoxLabels::openOrders());
}

QString frmShipBCLabels::permission() const
{
    // Gated by the order-entry permission rather than a report permission.
    return QStringLiteral("Order Entry");
}

QString frmShipBCLabels::checkChoices()
{
    return cmbOrders->currentText().isEmpty() ? QStringLiteral("You must select an Order.") : QString();
}

void frmShipBCLabels::runReport()
{
    BCMod::PrintOrderBoxLabels(chosenNumber(cmbOrders));
}
