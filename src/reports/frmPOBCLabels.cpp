/*
 * Lists the open purchase order numbers and prints box labels for the chosen order through
 * BCMod::PrintPOBoxLabels.
 */
#include "reports/frmPOBCLabels.h"
#include "reports/BCMod.h"
#include "reports/core/BoxLabels.h"

#include <QComboBox>

frmPOBCLabels::frmPOBCLabels(QWidget *parent) : ReportParamWindow(QStringLiteral("PO Barcode Labels"), 4440, 1500, parent)
{
    setObjectName(QStringLiteral("frmPOBCLabels"));
    cmbOrders = addList("cmbOrders", QStringLiteral("PO Number:"), 120, 240, 2400);
}

void frmPOBCLabels::fillChoices()
{
    fillNumbers(cmbOrders, BoxLabels::openPurchaseOrders());
}

QString frmPOBCLabels::permission() const
{
    // This window answers with the purchase order entry permission name rather than a name of its
    // own report.
    return QStringLiteral("Purchase Order Entry");
}

QString frmPOBCLabels::checkChoices()
{
    return cmbOrders->currentText().isEmpty() ? QStringLiteral("You must select a Purchase Order.") : QString();
}

void frmPOBCLabels::runReport()
{
    BCMod::PrintPOBoxLabels(chosenNumber(cmbOrders));
}
