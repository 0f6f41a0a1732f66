/*
 * Takes a customer or all customers and a date range and passes them to
 * Reports::PrintSalesByCustomerLocation. Unlike the sales by customer window, it has no location
 * combo and no detail toggle.
 */
#include "reports/frmSalesByCustomerLocation.h"
#include "platform/Ui.h"
#include "reports/SalesReports.h"
#include "reports/core/SalesReportQueries.h"

#include <QComboBox>
#include <QDateEdit>

frmSalesByCustomerLocation::frmSalesByCustomerLocation(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Sales By Customer and Location Report"), 5400, 2100, parent)
{
    setObjectName(QStringLiteral("frmSalesByCustomerLocation"));
    cmbCustomer = addList("cmbCustomer", QStringLiteral("Customer"), 120, 120, 3500);
    dtStart = addDatePicker("dtStart", QStringLiteral("Begin Date"), 120, 540);
    dtEnd = addDatePicker("dtEnd", QStringLiteral("End Date"), 120, 960);
}

void frmSalesByCustomerLocation::fillChoices()
{
    fillWithAll(cmbCustomer, QStringLiteral("**All Customers**"), SalesReportQueries::customerNames());
}

QString frmSalesByCustomerLocation::permission() const
{
    return QStringLiteral("Sales By Customer");
}

void frmSalesByCustomerLocation::runReport()
{
    // Choosing the all entry sends std::nullopt, so no single customer is named; the dates are
    // passed as picked.
    Reports::PrintSalesByCustomerLocation(
        allChosen(cmbCustomer) ? std::nullopt : std::optional(cmbCustomer->currentText()), dtStart->date(), dtEnd->date());
}
