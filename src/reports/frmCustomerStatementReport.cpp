/*
 * Collects a customer or all customers, a begin and end date and a zero-balance toggle, and passes
 * them to Reports::PrintCustomerStatements. The window overrides no checkChoices of its own, so
 * nothing here tests the choices before runReport.
 */
#include "reports/frmCustomerStatementReport.h"
#include "platform/Ui.h"
#include "reports/SalesReports.h"
#include "reports/core/SalesReportQueries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>

frmCustomerStatementReport::frmCustomerStatementReport(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Customer Statements"), 5400, 2520, parent)
{
    setObjectName(QStringLiteral("frmCustomerStatementReport"));
    cmbCustomer = addList("cmbCustomer", QStringLiteral("Customer"), 120, 120, 3500);
    dtStart = addDatePicker("dtStart", QStringLiteral("Begin Date"), 120, 540);
    dtEnd = addDatePicker("dtEnd", QStringLiteral("End Date"), 120, 960);
    chkZeroBalance = placeControl<QCheckBox>(this, "chkZeroBalance", 1680, 1380, 3500, 285);
    chkZeroBalance->setText(QStringLiteral("Print Zero Balance Statements"));
}

void frmCustomerStatementReport::fillChoices()
{
    fillWithAll(cmbCustomer, QStringLiteral("**All Customers**"), SalesReportQueries::customerNames());
}

QString frmCustomerStatementReport::permission() const
{
    return QStringLiteral("Customer Statement Report");
}

void frmCustomerStatementReport::runReport()
{
    // Choosing the combo's all entry, as allChosen judges it, sends std::nullopt instead of a
    // name, so no single customer is named to the report.
    Reports::PrintCustomerStatements(allChosen(cmbCustomer) ? std::nullopt : std::optional(cmbCustomer->currentText()),
        dtStart->date(), dtEnd->date(), chkZeroBalance->isChecked());
}
