/*
 * Takes a single as-of date and hands it to Reports::PrintOpenInvoices. No list needs filling, so
 * fillChoices is empty, and the window has no checkChoices override.
 */
#include "reports/frmOpenInvoicesReport.h"
#include "platform/Ui.h"
#include "reports/SalesReports.h"

#include <QDateEdit>

frmOpenInvoicesReport::frmOpenInvoicesReport(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Open Invoices Report"), 4440, 1320, parent)
{
    setObjectName(QStringLiteral("frmOpenInvoicesReport"));
    dtStart = addDatePicker("dtStart", QStringLiteral("As Of:"), 120, 180);
}

void frmOpenInvoicesReport::fillChoices()
{
}

QString frmOpenInvoicesReport::permission() const
{
    return QStringLiteral("Open Invoices Report");
}

void frmOpenInvoicesReport::runReport()
{
    Reports::PrintOpenInvoices(dtStart->date());
}
