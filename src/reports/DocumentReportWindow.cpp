/*
 * Builds five report windows from one class, each configured by a constant Row: its object name,
 * caption, list, permission, message, number source and print call. On opening, the window fills
 * its list from the row's number source. "Ok" is refused with the row's message while nothing is
 * chosen; otherwise the chosen number goes to the row's print call. Each subclass only exposes the
 * shared list and caption under its own field names.
 */
#include "reports/DocumentReportWindow.h"
#include "platform/core/AppState.h"
#include "reports/Reports.h"
#include "reports/core/DocumentQueries.h"

#include <QComboBox>
#include <QLabel>

namespace {

// These rows must outlive every window, because each window keeps a reference to its row rather
// than a copy.
const DocumentReportWindow::Row kSalesOrder{"frmSalesOrderRpt", "Sales Order Report", "cmbOrdersID", "Order Number:",
    "Sales Order Report", "You must select an Order.", DocumentQueries::orderNumbers, [](qint32 n) {
        Reports::PrintSalesOrder(n, AppState::CompanySettings.SalesOrderPrintQty, ReportMode::Preview, QString());
    }};
const DocumentReportWindow::Row kBackOrder{"frmSalesOrderBORpt", "Sales Order Back Order Report", "cmbOrdersID",
    "Order Number:", "Sales Order Report", "You must select an Order.", DocumentQueries::orderNumbers,
    [](qint32 n) { Reports::PrintSalesOrderBO(n); }};
// Only the pick ticket sets companionNumbers. Its window therefore also gets a hidden
// "cmbOrdersID" list beside the visible "cmbOrders".
const DocumentReportWindow::Row kPickTicket{"frmPickTicketRpt", "Pick Ticket Report", "cmbOrders", "Order Number:",
    "Pick Ticket Report", "You must select an Invoice.", DocumentQueries::orderNumbers,
    [](qint32 n) { Reports::PrintPickTicket(n, ReportMode::Preview, 1); }, true};
const DocumentReportWindow::Row kInvoice{"frmInvoiceReport", "Invoice Report", "cmbInvoice", "Invoice Number:",
    "Invoice Report", "You must select an Invoice.", DocumentQueries::invoiceNumbers,
    [](qint32 n) { Reports::PrintInvoice(n, ReportMode::Preview, 1); }};
const DocumentReportWindow::Row kPackingSlip{"frmPackingSlipRpt", "Packing Slip Report", "cmbShipment", "Shipment:",
    "Packing Slip Report", "You must select an Invoice.", DocumentQueries::shipmentNumbers, [](qint32 n) {
        Reports::PrintPackingSlip(n, ReportMode::Preview, AppState::CompanySettings.PackingSlipPrintQty);
    }};

// A combo box that is never shown. fillChoices gives it the same numbers, at the same indexes, as
// the visible list.
QComboBox *hiddenList(QWidget *parent, const char *name)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->hide();
    return list;
}

} // namespace

// The caption label is found by name: "lbl" plus the list's name after its first three letters, so
// "cmbInvoice" finds "lblInvoice", the label addList made. m_list is declared before m_caption, so
// the list and its label exist before this lookup runs.
DocumentReportWindow::DocumentReportWindow(const Row &row, QWidget *parent)
    : ReportParamWindow(QString::fromLatin1(row.caption), 4440, 1500, parent),
      m_list(addList(row.list, QString::fromLatin1(row.listCaption), 120, 240, 2400)),
      m_caption(findChild<QLabel *>(QLatin1String("lbl") + QLatin1String(row.list + 3))),
      m_numbers(row.companionNumbers ? hiddenList(this, "cmbOrdersID") : nullptr), m_row(row)
{
    setObjectName(QLatin1String(row.objectName));
}

void DocumentReportWindow::fillChoices()
{
    // Both lists get the same numbers in the same order, which keeps an index chosen in one valid
    // in the other.
    const QList<qint32> numbers = m_row.numbers();
    fillNumbers(m_list, numbers);
    if (m_numbers)
        fillNumbers(m_numbers, numbers);
}

QString DocumentReportWindow::permission() const
{
    return QString::fromLatin1(m_row.permission);
}

QString DocumentReportWindow::checkChoices()
{
    return m_list->currentText().isEmpty() ? QString::fromLatin1(m_row.nothingChosen) : QString();
}

void DocumentReportWindow::runReport()
{
    // With a companion list, the number is its entry at the index chosen in the visible one.
    const QString number = m_numbers ? m_numbers->itemText(m_list->currentIndex()) : m_list->currentText();
    // checkChoices has already refused an empty choice. A text that is empty or not a number would
    // become 0 here.
    m_row.print(number.toInt());
}

frmSalesOrderRpt::frmSalesOrderRpt(QWidget *parent)
    : DocumentReportWindow(kSalesOrder, parent), lblOrdersID(m_caption), cmbOrdersID(m_list)
{
}

frmSalesOrderBORpt::frmSalesOrderBORpt(QWidget *parent)
    : DocumentReportWindow(kBackOrder, parent), lblOrdersID(m_caption), cmbOrdersID(m_list)
{
}

frmPickTicketRpt::frmPickTicketRpt(QWidget *parent)
    : DocumentReportWindow(kPickTicket, parent), lblOrders(m_caption), cmbOrders(m_list), cmbOrdersID(m_numbers)
{
}

frmInvoiceReport::frmInvoiceReport(QWidget *parent)
    : DocumentReportWindow(kInvoice, parent), lblInvoice(m_caption), cmbInvoice(m_list)
{
}

frmPackingSlipRpt::frmPackingSlipRpt(QWidget *parent)
    : DocumentReportWindow(kPackingSlip, parent), lblShipment(m_caption), cmbShipment(m_list)
{
}
