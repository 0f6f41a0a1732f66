/*
 * Gathers a customer, a location, a date range and a detail toggle for the sales by customer
 * report. Both combos carry an all entry, and choosing it sends std::nullopt for that filter. The
 * toggle picks between the detail and the summary print functions, which take the same arguments.
 */
#include "reports/frmSalesByCustomer.h"
#include "admin/core/Locations.h"
#include "platform/Ui.h"
#include "reports/SalesReports.h"
#include "reports/core/SalesReportQueries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>

frmSalesByCustomer::frmSalesByCustomer(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Sales By Customer Report"), 5400, 2940, parent)
{
    setObjectName(QStringLiteral("frmSalesByCustomer"));
    cmbCustomer = addList("cmbCustomer", QStringLiteral("Customer"), 120, 120, 3500);
    cmbLocation = addList("cmbLocation", QStringLiteral("Location"), 120, 540, 3500, false);
    dtStart = addDatePicker("dtStart", QStringLiteral("Begin Date"), 120, 960);
    dtEnd = addDatePicker("dtEnd", QStringLiteral("End Date"), 120, 1380);
    chkDetail = placeControl<QCheckBox>(this, "chkDetail", 1680, 1800, 3500, 285);
    chkDetail->setText(QStringLiteral("Include Line Item Details"));
}

void frmSalesByCustomer::fillChoices()
{
    fillWithAll(cmbCustomer, QStringLiteral("**All Customers**"), SalesReportQueries::customerNames());
    fillWithAll(cmbLocation, QStringLiteral("**All Locations**"), Locations::names());
}

QString frmSalesByCustomer::permission() const
{
    // The sales by customer and location window uses this same permission name.
    return QStringLiteral("Sales By Customer");
}

void frmSalesByCustomer::runReport()
{
    // For example, choosing all customers and one location sends nullopt for the customer and that
    // location's name for the location.
    const auto customer = allChosen(cmbCustomer) ? std::nullopt : std::optional(cmbCustomer->currentText());
    const auto location = allChosen(cmbLocation) ? std::nullopt : std::optional(cmbLocation->currentText());
    if (chkDetail->isChecked())
        Reports::PrintSalesByCustomerDetail(customer, location, dtStart->date(), dtEnd->date());
    else
        Reports::PrintSalesByCustomer(customer, location, dtStart->date(), dtEnd->date());
}
