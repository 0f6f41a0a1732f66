/*
 * Offers the location names and passes the chosen name to Reports::PrintReorder, refusing the run
 * while the combo text is empty.
 */
#include "reports/frmReorderReport.h"
#include "admin/core/Locations.h"
#include "platform/FormKit.h"
#include "reports/Reports.h"

#include <QComboBox>

frmReorderReport::frmReorderReport(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Inventory Reorder Report"), 4800, 1400, parent)
{
    setObjectName(QStringLiteral("frmReorderReport"));
    cmbLocation = addList("cmbLocation", QStringLiteral("Location"), 120, 240, 2700);
}

void frmReorderReport::fillChoices()
{
    fillList(cmbLocation, Locations::names());
}

QString frmReorderReport::checkChoices()
{
    return cmbLocation->currentText().isEmpty() ? QStringLiteral("You must select a location.") : QString();
}

void frmReorderReport::runReport()
{
    // The location is passed by its visible name, not by any number.
    Reports::PrintReorder(cmbLocation->currentText());
}
