/*
 * Lists shipment numbers and previews the chosen shipment's packing slip through
 * Reports::PrintPackingSlip.
 */
#include "reports/frmPackingSlipRpt.h"
#include "platform/FormKit.h"
#include "reports/Reports.h"
#include "reports/core/DocumentQueries.h"
#include "platform/core/AppState.h"

#include <QComboBox>
#include <QLabel>

frmPackingSlipRpt::frmPackingSlipRpt(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Packing Slip Report"), 4440, 1500, parent)
{
    setObjectName(QStringLiteral("frmPackingSlipRpt"));
    cmbShipment = addList("cmbShipment", QStringLiteral("Shipment:"), 120, 240, 2400);
    // findChild yields null when no descendant has this object name.
    lblShipment = findChild<QLabel *>(QStringLiteral("lblShipment"));
}

void frmPackingSlipRpt::fillChoices()
{
    const QList<qint32> numbers = DocumentQueries::shipmentNumbers();
    fillNumbers(cmbShipment, numbers);
}

QString frmPackingSlipRpt::permission() const
{
    return QStringLiteral("Packing Slip Report");
}

QString frmPackingSlipRpt::checkChoices()
{
    return cmbShipment->currentText().isEmpty() ? QStringLiteral("You must select an Invoice.") : QString();
}

void frmPackingSlipRpt::runReport()
{
    const qint32 number = cmbShipment->currentText().toInt();
    // The combo text is taken as the shipment number, and text that does not parse gives 0. The
    // last argument comes from AppState::CompanySettings.PackingSlipPrintQty, where the invoice
    // and pick ticket windows pass 1.
    Reports::PrintPackingSlip(number, ReportMode::Preview, AppState::CompanySettings.PackingSlipPrintQty);
}
