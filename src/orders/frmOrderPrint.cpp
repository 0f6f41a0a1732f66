/*
 * Builds a small window of check boxes and copy counts for four print jobs. On Print, it sends
 * each ticked job for every order selected in the open sales order navigator. The constructor lays
 * out the controls in twips and wires Print and Cancel, and loadActions fixes the frame and places
 * it over the main window. btnPrint_Click runs every ticked count through checkQty before anything
 * prints, then calls the Print helpers in a fixed order, each looping the orders through the
 * reports neighbour. A refused count keeps the window open; in every other case it closes, even
 * when no navigator is open and nothing printed.
 */
#include "orders/frmOrderPrint.h"

#include "orders/OrderSelection.h"
#include "orders/frmOrderNavigator.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Neighbours.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"
#include "platform/MainWindow.h"
#include "platform/core/CompanyChecks.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
// A check box placed in twips, widened when its caption needs more room.
QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text, int x, int y, int w)
{
    // Every box is 255 twips high. The caption test below only ever widens it: a caption needing
    // 120 pixels where the contents area gives 100 grows the box by 20 pixels.
    auto *c = placeControl<QCheckBox>(parent, name, x, y, w, 255);
    c->setText(text);
    QStyleOptionButton opt;
    opt.initFrom(c);
    opt.text = text;
    const int room = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, c).width();
    const int need = c->fontMetrics().horizontalAdvance(text);
    if (need > room)
        c->resize(c->width() + need - room, c->height());
    return c;
}

// All three count boxes share one left edge and size and differ only in their top, so they line up
// beside their check boxes; each starts at one copy.
QLineEdit *qtyBox(QWidget *parent, const char *name, int top)
{
    auto *box = placeControl<QLineEdit>(parent, name, 2565, top, 375, 285);
    box->setAlignment(Qt::AlignCenter);
    box->setText(QStringLiteral("1"));
    return box;
}

// Surrounding spaces are ignored, and text that is not a whole number gives 0 copies. The count is
// read again for each order printed.
int copies(const QLineEdit *box)
{
    return box->text().trimmed().toInt();
}
} // namespace

frmOrderPrint::frmOrderPrint(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmOrderPrint"));
    setWindowTitle(QStringLiteral("Print Selection"));
    chkSalesOrder = checkBox(this, "chkSalesOrder", QStringLiteral("Sales Order"), 120, 120, 1335);
    lblSalesOrderQty = label(this, "lblSalesOrderQty", QStringLiteral("Qty"), 2160, 135, 330);
    txtSalesOrderQty = qtyBox(this, "txtSalesOrderQty", 120);
    chkAcknowledgement = checkBox(this, "chkAcknowledgement", QStringLiteral("Acknowledgement"), 120, 480, 1695);
    lblAcknowledgementQty = label(this, "lblAcknowledgementQty", QStringLiteral("Qty"), 2160, 495, 330);
    txtAcknowledgementQty = qtyBox(this, "txtAcknowledgementQty", 480);
    chkPickTicket = checkBox(this, "chkPickTicket", QStringLiteral("Pick Ticket"), 120, 840, 1695);
    lblPickTicketQty = label(this, "lblPickTicketQty", QStringLiteral("Qty"), 2160, 855, 330);
    txtPickTicketQty = qtyBox(this, "txtPickTicketQty", 840);
    makeRoomForCaptions({{lblSalesOrderQty, txtSalesOrderQty}, {lblAcknowledgementQty, txtAcknowledgementQty},
        {lblPickTicketQty, txtPickTicketQty}});
    chkBCLabels = checkBox(this, "chkBCLabels", QStringLiteral("BC Shipping Labels"), 120, 1200, 1815);
    btnPrint = placeControl<QPushButton>(this, "btnPrint", 3000, 120, 1095, 375);
    btnPrint->setText(QStringLiteral("Print"));
    btnCancel = placeControl<QPushButton>(this, "btnCancel", 3000, 600, 1095, 375);
    btnCancel->setText(QStringLiteral("Cancel"));
    connect(btnPrint, &QPushButton::clicked, this, &frmOrderPrint::btnPrint_Click);
    connect(btnCancel, &QPushButton::clicked, this, &ChildForm::closeForm);
}

void frmOrderPrint::loadActions()
{
    fixedFrame(this, 4170, 1530, false);
    if (QMdiSubWindow *sub = subWindow()) {
        if (MainWindow::isUp()) {
            const QSize main = MainWindow::size();
            // This centres the window in the main window's height less 600 twips, so it sits that
            // much above true centre. For example, with a 760-pixel main window, 600 twips as 40
            // pixels and a 200-pixel window: (760 − 40) / 2 − 100 = 260.
            const int top = (main.height() - twips(600)) / 2 - sub->height() / 2;
            const int left = main.width() / 2 - sub->width() / 2;
            sub->move(left, top);
        }
    }
}

bool frmOrderPrint::checkQty(QLineEdit *box, int defaultCount)
{
    // A count of zero or less in the company settings still fills an emptied box with 1.
    if (box->text().isEmpty())
        box->setText(QString::number(std::max(1, defaultCount)));
    // An empty problem text means the count passes. Otherwise the message shows and focus returns
    // to the box so it can be corrected.
    const QString problem = Company::printQtyProblem(box->text());
    if (problem.isEmpty())
        return true;
    Msg::show(problem, QString::fromLatin1(Company::kInvalidEntry));
    returnFocus(box);
    return false;
}

void frmOrderPrint::btnPrint_Click()
{
    bool refused = false;
    guarded([this, &refused] {
        // The cast gives null when no window has that name or the one found offers no order
        // selection; both cases print nothing.
        auto *navigator = dynamic_cast<IOrderSelection *>(MainWindow::findWindow(QStringLiteral("frmOrderNavigator")));
        if (frmOrderNavigator::OrderNavigatorOpen && navigator) {
            // Every count is checked before anything prints.
            const int soCount = AppState::CompanySettings.SalesOrderPrintQty;
            // The evaluation stops at the first refused box, so only one message shows.
            // Acknowledgements default to the sales order count, and pick tickets to one copy.
            if ((chkSalesOrder->isChecked() && !checkQty(txtSalesOrderQty, soCount))
                || (chkAcknowledgement->isChecked() && !checkQty(txtAcknowledgementQty, soCount))
                || (chkPickTicket->isChecked() && !checkQty(txtPickTicketQty, 1))) {
                // The flag carries the refusal out of the guarded block so the window stays open
                // for correction.
                refused = true;
                return;
            }
            // The selection is read once, so every ticked job prints the same orders.
            const QList<qint32> orders = navigator->selectedOrders();
            if (chkSalesOrder->isChecked())
                PrintSalesOrders(orders);
            if (chkAcknowledgement->isChecked())
                PrintAcknowledgements(orders);
            if (chkPickTicket->isChecked())
                PrintPickTickets(orders);
            if (chkBCLabels->isChecked())
                PrintBCLabels(orders);
        }
    });
    if (!refused)
        closeForm();
}

// Each print helper does nothing when there is no reports neighbour.
void frmOrderPrint::PrintSalesOrders(const QList<qint32> &orders)
{
    if (IReports *reports = Neighbours::reports())
        for (qint32 order : orders)
            reports->PrintSalesOrder(order, copies(txtSalesOrderQty), ReportMode::PrintNow, QString());
}

void frmOrderPrint::PrintAcknowledgements(const QList<qint32> &orders)
{
    if (IReports *reports = Neighbours::reports())
        for (qint32 order : orders)
            reports->PrintSalesOrder(
                order, copies(txtAcknowledgementQty), ReportMode::PrintNow, QStringLiteral("ACKNOWLEDGEMENT"));
}

void frmOrderPrint::PrintPickTickets(const QList<qint32> &orders)
{
    if (IReports *reports = Neighbours::reports())
        for (qint32 order : orders)
            reports->PrintPickTicket(order, ReportMode::PrintNow, copies(txtPickTicketQty));
}

void frmOrderPrint::PrintBCLabels(const QList<qint32> &orders)
{
    if (IReports *reports = Neighbours::reports())
        for (qint32 order : orders)
            reports->PrintOrderBoxLabels(order);
}
