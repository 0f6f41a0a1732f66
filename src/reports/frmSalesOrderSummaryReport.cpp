/*
 * Parameter window for the sales order summary. It takes a begin and an end date plus two check
 * boxes and has no lists to fill. runReport picks the detail or the plain summary printer from
 * chkShowDetail and passes both of them the open-orders flag and the two dates.
 */
#include "reports/frmSalesOrderSummaryReport.h"
#include "platform/Ui.h"
#include "reports/SalesReports.h"

#include <QCheckBox>
#include <QDateEdit>

frmSalesOrderSummaryReport::frmSalesOrderSummaryReport(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Sales Order Summary Report"), 5400, 2520, parent)
{
    setObjectName(QStringLiteral("frmSalesOrderSummaryReport"));
    dtStart = addDatePicker("dtStart", QStringLiteral("Begin Date"), 120, 120);
    dtEnd = addDatePicker("dtEnd", QStringLiteral("End Date"), 120, 540);
    // Both check boxes sit at x 1680, one above the other (y 960 and 1320), below the two date
    // pickers at y 120 and 540.
    chkOpenOrders = placeControl<QCheckBox>(this, "chkOpenOrders", 1680, 960, 3500, 285);
    chkOpenOrders->setText(QStringLiteral("Open Sales Orders Only"));
    chkShowDetail = placeControl<QCheckBox>(this, "chkShowDetail", 1680, 1320, 3500, 285);
    chkShowDetail->setText(QStringLiteral("Show Line Item Detail"));
}

void frmSalesOrderSummaryReport::fillChoices()
{
}

QString frmSalesOrderSummaryReport::permission() const
{
    // Uses the "Sales By Customer" permission name, not a name of its own.
    return QStringLiteral("Sales By Customer");
}

void frmSalesOrderSummaryReport::runReport()
{
    // The detail flag only selects which printer runs; the other arguments are the same for both.
    if (chkShowDetail->isChecked())
        Reports::PrintSalesOrderSummaryDetail(chkOpenOrders->isChecked(), dtStart->date(), dtEnd->date());
    else
        Reports::PrintSalesOrderSummary(chkOpenOrders->isChecked(), dtStart->date(), dtEnd->date());
}
