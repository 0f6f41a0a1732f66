/*
 * Builds a parameter window with a ticked list of locations, a name-or-category ordering choice
 * and a zero-quantity toggle, and hands these to Reports::PrintAvailableInventory. fillChoices
 * loads the location names. checkChoices refuses the run while no location is ticked. runReport
 * reads the ticked texts again, so the list it passes is whatever is ticked at that moment.
 */
#include "reports/frmAvailableInventoryReport.h"
#include "admin/core/Locations.h"
#include "platform/FormKit.h"
#include "platform/Ui.h"
#include "reports/Reports.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>

frmAvailableInventoryReport::frmAvailableInventoryReport(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Available Inventory Report"), 6000, 3900, parent)
{
    setObjectName(QStringLiteral("frmAvailableInventoryReport"));
    addCaption("Location", QStringLiteral("Location"), 120, 120, 1500);
    lstLocation = addCheckList("lstLocation", 120, 420, 3000, 2400);
    optName = placeControl<QRadioButton>(this, "optName", 3360, 420, 2500, 285);
    optName->setText(QStringLiteral("Order by Name"));
    optName->setChecked(true);
    optCat = placeControl<QRadioButton>(this, "optCat", 3360, 780, 2500, 285);
    optCat->setText(QStringLiteral("Order By Category"));
    chkAvail = placeControl<QCheckBox>(this, "chkAvail", 120, 2880, 4200, 285);
    chkAvail->setText(QStringLiteral("Show Zero Quantity Available Items"));
}

void frmAvailableInventoryReport::fillChoices()
{
    fillCheckList(lstLocation, Locations::names());
}

QString frmAvailableInventoryReport::checkChoices()
{
    return checkedTexts(lstLocation).isEmpty() ? QStringLiteral("You must select a location.") : QString();
}

void frmAvailableInventoryReport::runReport()
{
    // optName's state is the ordering flag, and false means the user chose order by category.
    Reports::PrintAvailableInventory(checkedTexts(lstLocation), chkAvail->isChecked(), optName->isChecked());
}
