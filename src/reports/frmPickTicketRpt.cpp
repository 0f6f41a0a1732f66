/*
 * Lists order numbers and previews the chosen order's pick ticket through
 * Reports::PrintPickTicket. The same number list fills both the visible combo and a hidden twin,
 * so each index holds the same number in both.
 */
#include "reports/frmPickTicketRpt.h"
#include "platform/FormKit.h"
#include "reports/Reports.h"
#include "reports/core/DocumentQueries.h"
#include "platform/core/AppState.h"

#include <QComboBox>
#include <QLabel>

frmPickTicketRpt::frmPickTicketRpt(QWidget *parent) : ReportParamWindow(QStringLiteral("Pick Ticket Report"), 4440, 1500, parent)
{
    setObjectName(QStringLiteral("frmPickTicketRpt"));
    cmbOrders = addList("cmbOrders", QStringLiteral("Order Number:"), 120, 240, 2400);
    // findChild yields null when no descendant has this object name.
    lblOrders = findChild<QLabel *>(QStringLiteral("lblOrders"));
    cmbOrdersID = new QComboBox(this);
    cmbOrdersID->setObjectName(QStringLiteral("cmbOrdersID"));
    cmbOrdersID->hide();
}

void frmPickTicketRpt::fillChoices()
{
    const QList<qint32> numbers = DocumentQueries::orderNumbers();
    fillNumbers(cmbOrders, numbers);
    // Filling both combos from one list keeps their indexes aligned, and runReport depends on
    // that.
    fillNumbers(cmbOrdersID, numbers);
}

QString frmPickTicketRpt::permission() const
{
    return QStringLiteral("Pick Ticket Report");
}

QString frmPickTicketRpt::checkChoices()
{
    return cmbOrders->currentText().isEmpty() ? QStringLiteral("You must select an Invoice.") : QString();
}

void frmPickTicketRpt::runReport()
{
    // The number is the hidden list's entry at the index chosen in the visible one.
    const qint32 number = cmbOrdersID->itemText(cmbOrders->currentIndex()).toInt();
    // The ticket is previewed, with 1 as the last argument, as in the invoice window.
    Reports::PrintPickTicket(number, ReportMode::Preview, 1);
}
