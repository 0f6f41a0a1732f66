/*
 * Offers the invoice numbers in a combo and previews the chosen invoice through
 * Reports::PrintInvoice.
 */
#include "reports/frmInvoiceReport.h"
#include "platform/FormKit.h"
#include "reports/Reports.h"
#include "reports/core/DocumentQueries.h"
#include "platform/core/AppState.h"

#include <QComboBox>
#include <QLabel>

frmInvoiceReport::frmInvoiceReport(QWidget *parent) : ReportParamWindow(QStringLiteral("Invoice Report"), 4440, 1500, parent)
{
    setObjectName(QStringLiteral("frmInvoiceReport"));
    cmbInvoice = addList("cmbInvoice", QStringLiteral("Invoice Number:"), 120, 240, 2400);
    // findChild looks the label up by object name among this window's descendants and yields null
    // if none has that name.
    lblInvoice = findChild<QLabel *>(QStringLiteral("lblInvoice"));
}

void frmInvoiceReport::fillChoices()
{
    const QList<qint32> numbers = DocumentQueries::invoiceNumbers();
    fillNumbers(cmbInvoice, numbers);
}

QString frmInvoiceReport::permission() const
{
    return QStringLiteral("Invoice Report");
}

QString frmInvoiceReport::checkChoices()
{
    return cmbInvoice->currentText().isEmpty() ? QStringLiteral("You must select an Invoice.") : QString();
}

void frmInvoiceReport::runReport()
{
    // The combo text is the invoice number; text that does not parse gives 0 from toInt, though
    // checkChoices has already refused empty text.
    const qint32 number = cmbInvoice->currentText().toInt();
    Reports::PrintInvoice(number, ReportMode::Preview, 1);
}
