// Sales Order Entry: the commands on the order as a whole (save, save and ship, open, copy,
// re-open, close, void) and the loads of requisitions and scanned batches.
#include "orders/frmOrderEntry.h"

#include "orders/OrderEntryText.h"

#include "orders/core/Requisitions.h"
#include "orders/core/SalesOrders.h"
#include "orders/core/ScannedOrders.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MessageBox.h"
#include "platform/MoneyEdit.h"
#include "platform/PhoneEdit.h"
#include "platform/Ui.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/NumberText.h"
#include "platform/core/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

using namespace OrderEntryText;

namespace {

// A box's amount by the one strict reader; a text that is not one names the box's title in
// `unreadable` (the first such box), and the save refuses it.
std::optional<Money> amountOf(const MoneyEdit *box, const char *title, QString &unreadable)
{
    // Every reading the box reports is handled here: an empty box gives no value, a held amount is
    // taken as it is, and both unreadable readings fall through to recording the box's title.
    switch (box->reading()) {
    case MoneyEdit::Reading::Empty: return std::nullopt;
    case MoneyEdit::Reading::Held: return box->amount(); // in cents, as the box shows it
    case MoneyEdit::Reading::NotANumber:
    case MoneyEdit::Reading::TooLarge: break;
    }
    // Only the first unreadable box is named. If freight and misc are both unreadable,
    // unreadableBox stays "Invalid Freight", because draft() reads freight first.
    if (unreadable.isEmpty())
        unreadable = QLatin1String(title);
    // An unreadable box still gives a zero amount rather than nullopt, so the draft can tell it
    // from an empty box; the recorded title is what makes the save refuse it.
    return Money();
}

// Keeps the same contract as amountOf for the percent boxes. Empty trimmed text gives no value,
// text that NumberText::readMeasure accepts gives its number, and anything else gives 0.0 and
// records the title if none is recorded yet.
std::optional<double> numberOf(const QLineEdit *box, const char *title, QString &unreadable)
{
    // Trimmed first, so a box holding only spaces counts as empty rather than unreadable.
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const auto n = NumberText::readMeasure(text))
        return *n;
    if (unreadable.isEmpty())
        unreadable = QLatin1String(title);
    return 0.0;
}

// The sales type for which btnSave_Click asks about a missing product category and SaveOrder asks
// whether to print a pick ticket.
const char *kContainer = "Container";

} // namespace

// Wires the buttons that act on the whole order; each handler below runs on its button's clicked
// signal.
void frmOrderEntry::connectOrderCommands()
{
    connect(btnSave, &QPushButton::clicked, this, &frmOrderEntry::btnSave_Click);
    connect(btnSaveShip, &QPushButton::clicked, this, &frmOrderEntry::btnSaveShip_Click);
    connect(btnOpenOrder, &QPushButton::clicked, this, &frmOrderEntry::btnOpenOrder_Click);
    connect(btnCloseOrder, &QPushButton::clicked, this, &frmOrderEntry::btnCloseOrder_Click);
    connect(btnVoid, &QPushButton::clicked, this, &frmOrderEntry::btnVoid_Click);
    connect(btnLoadBCOrder, &QPushButton::clicked, this, &frmOrderEntry::btnLoadBCOrder_Click);
}

// ---------------------------------------------------------------- the save

OrderSave::Draft frmOrderEntry::draft() const
{
    // Gathers the window's boxes into one OrderSave::Draft, which OrderSave::check validates and
    // OrderSave::save stores. Nothing here refuses a value; unreadable boxes are only recorded in
    // unreadableBox.
    OrderSave::Draft d;
    // An empty ID label means the order was never saved, so d.id is left unset.
    if (!lblID->text().isEmpty())
        d.id = lblID->text().toInt();
    // The edit number read when the order was opened goes with the save; it is 0 after
    // resetForOpen.
    d.openedEditNumber = m_openedEditNumber;
    d.statusShown = lblStatus->text();
    d.customer = cmbCustomer->currentText();
    d.location = cmbLocationOE->currentText();
    d.storedLocation = txtLocationOE->text();
    d.orderNumber = txtOrderNumber->text();
    d.terms = cmbTerms->currentText();
    d.salesType = cmbSalesType->currentText();
    d.fob = txtFOB->text();
    d.shipMethod = cmbShipMethod->currentText();
    d.productCategory = cmbProductCategory->currentText();
    // The sales rep name and ID lists are kept at the same indexes, so the ID is read from
    // cmbSalesRepID at the row chosen in cmbSalesRep. An ID text that is not a number leaves
    // d.salesRep unset.
    if (!cmbSalesRep->currentText().isEmpty()) {
        bool ok = false;
        const qint32 rep = cmbSalesRepID->itemText(cmbSalesRep->currentIndex()).toInt(&ok);
        if (ok)
            d.salesRep = rep;
    }
    d.orderDate = dtOrderDate->date();
    d.shipDate = txtShipDate->text();
    d.requestedShipDate = txtReqShipDate->text();
    d.requestedDeliveryDate = txtReqDeliveryDate->text();
    d.eta = txtETA->text();
    d.shipTo = {txtShipTo->text(), txtShipAddress1->text(), txtShipAddress2->text(), txtShipCity->text(),
        cmbShipState->currentText(), txtShipZip->text(), txtShipPhone->number(), txtShipFax->number()};
    d.billTo = {txtBillTo->text(), txtBillAddress1->text(), txtBillAddress2->text(), txtBillCity->text(),
        cmbBillState->currentText(), txtBillZip->text(), txtBillPhone->number(), txtBillFax->number()};
    // A mask with no digit typed is an empty contact, not "() -".
    d.shipToContact = txtShipContact->number();
    d.billToContact = txtBillContact->number();
    // Freight and misc are read before the two percents, so when several boxes are unreadable the
    // first in this order is the one named.
    d.freight = amountOf(txtFreight, "Invalid Freight", d.unreadableBox);
    d.misc = amountOf(txtMisc, "Invalid Miscellaneous", d.unreadableBox);
    d.discountPercent = numberOf(txtDiscountPercent, "Invalid Discount Percent", d.unreadableBox);
    d.taxPercent = numberOf(txtTaxPercent, "Invalid Tax Percent", d.unreadableBox);
    // Computed here, never typed: read exactly as computed.
    d.subTotal = amountIn(lblSubTotal);
    d.total = amountIn(lblTotal);
    d.totalCost = Money::fromText(txtTotalCost->text());
    d.cubes = leadingNumber(txtTotalCubes->text());
    d.weight = leadingNumber(txtTotalWeight->text());
    d.memo = txtMemo->text();
    d.directSale = chkDirectSale->isChecked();
    if (!txtDownPaymentID->text().isEmpty())
        d.downPaymentId = txtDownPaymentID->text().toInt();
    // The payment as the box shows it: an amount in cents, or the text it cannot hold.
    d.payment = txtPayment->reading() == MoneyEdit::Reading::Held ? txtPayment->amount()->toPlainText() : txtPayment->valueText();
    d.paymentType = cmbPaymentType->currentText();
    d.checkNumber = txtCheckNumber->text();
    // The current lines, the snapshot taken at open and the lines removed since then go into the
    // draft together. The snapshot is empty for an unsaved or copied order (see SnapshotItems).
    d.lines = m_lines.lines();
    d.snapshot = m_lines.snapshot();
    d.removed = m_lines.removedLines();
    // The scanned rows that LoadBCOrd bound to lines; SaveOrder clears them once the order is
    // stored.
    d.scannedRows = m_bcScannedRows;
    return d;
}

void frmOrderEntry::btnSave_Click()
{
    // Only a Container sale with no product category asks. Answering No stops here with nothing
    // saved; every other case goes straight to SaveOrder.
    if (cmbSalesType->currentText() == QLatin1String(kContainer) && cmbProductCategory->currentText().isEmpty()
        && !ask(QStringLiteral("You have not selected a Product Category for the container, are you sure you want to "
                               "continue?"),
            QStringLiteral("No Product Category Selected")))
        return;
    SaveOrder();
}

void frmOrderEntry::btnSaveShip_Click()
{
    // A direct sale is refused before the ship mark is set, so this path never leaves chkShip
    // checked.
    if (chkDirectSale->isChecked()) {
        say(QStringLiteral("You cannot Save and Ship for a Direct Sale."), QStringLiteral("Invalid Selection"));
        return;
    }
    // The mark lasts for this click only: a refused save leaves no hand-off for a later one.
    QPointer<frmOrderEntry> self(this);
    // SaveOrder reads chkShip after storing the order to decide whether to hand it to shipment
    // entry.
    chkShip->setChecked(true);
    btnSave_Click();
    // If the window is deleted during the save, the QPointer is null and chkShip is not touched.
    // Otherwise the mark is cleared whether the save succeeded or was refused.
    if (self)
        chkShip->setChecked(false);
}

void frmOrderEntry::SaveOrder()
{
    // The draft is taken once, so the checks, the container question and the save all see the same
    // values while dialogs are shown.
    const OrderSave::Draft d = draft();
    // OrderSave::check returns one problem. Each case shows its message and returns before
    // anything is stored.
    switch (OrderSave::check(d, AppState::HasPermission(QStringLiteral("Order Entry")))) {
    case OrderSave::Problem::Permission:
        Msg::show(QLatin1String(OrderSave::kNoPermission), QLatin1String(OrderSave::kNoPermissionTitle), Msg::Buttons::OK,
            Msg::Icon::Exclamation);
        return;
    case OrderSave::Problem::Required: say(QLatin1String(OrderSave::kRequired), QLatin1String(OrderSave::kRequiredTitle)); return;
    case OrderSave::Problem::DirectSaleRequired:
        say(QLatin1String(OrderSave::kDirectSaleRequired), QLatin1String(OrderSave::kRequiredTitle));
        return;
    case OrderSave::Problem::NotNumeric: {
        // A number too large is said to be one, as leaving the box says it.
        QString text = QLatin1String(OrderSave::kNotNumeric);
        // Drops the 8-character "Invalid " prefix, so "Invalid Tax Percent" gives the caption "Tax
        // Percent" for the too-large message.
        const QString caption = d.unreadableBox.mid(8); // "Invalid Freight" names the box
        // The named box is read again to choose between its too-large message and the generic
        // not-numeric one. For the percents, the raw text is tested against
        // NumberText::kLargestMeasure.
        if (d.unreadableBox == QLatin1String("Invalid Freight") && txtFreight->reading() == MoneyEdit::Reading::TooLarge)
            text = MoneyEdit::tooLargeText(caption);
        else if (d.unreadableBox == QLatin1String("Invalid Miscellaneous") && txtMisc->reading() == MoneyEdit::Reading::TooLarge)
            text = MoneyEdit::tooLargeText(caption);
        else if (d.unreadableBox == QLatin1String("Invalid Discount Percent")
                 && NumberText::tooLarge(txtDiscountPercent->text(), NumberText::kLargestMeasure))
            text = NumberText::tooLargeMeasureText(caption);
        else if (d.unreadableBox == QLatin1String("Invalid Tax Percent")
                 && NumberText::tooLarge(txtTaxPercent->text(), NumberText::kLargestMeasure))
            text = NumberText::tooLargeMeasureText(caption);
        // The dialog's title is the recorded box title itself, for example "Invalid Freight".
        say(text, d.unreadableBox);
        return;
    }
    case OrderSave::Problem::PaymentNotNumeric:
        say(txtPayment->reading() == MoneyEdit::Reading::TooLarge ? MoneyEdit::tooLargeText(QStringLiteral("Payment Amount"))
                                                                  : QLatin1String(OrderSave::kPaymentNotNumeric),
            QLatin1String(OrderSave::kInvalidEntryTitle));
        // Focus returns to the payment box so the amount can be corrected at once.
        txtPayment->setFocus();
        return;
    case OrderSave::Problem::None: break;
    }
    // Non-container sales always print a pick ticket. For a container, the answer decides, and it
    // is asked before the save while nothing is stored yet.
    bool pickTicket = true;
    if (d.salesType == QLatin1String(kContainer))
        pickTicket = ask(
            QStringLiteral("Do you want to print a Pick Ticket for this Container Sale?"), QStringLiteral("Pick Ticket Print"));

    // Set only when OrderSave::save returns. The inner scope ends the hourglass before any print
    // or message that follows.
    std::optional<OrderSave::Outcome> out;
    {
        HourglassGuard hourglass;
        if (!guarded([&] { out = OrderSave::save(d); }))
            return; // shown; nothing stored, the window as it was
    }
    // From here on the order is stored. The scanned batches and rows went with this save, so they
    // are cleared and cannot be bound to it again.
    lblID->setText(QString::number(out->orderId));
    BCOrderLoaded = false;
    m_bcBatches.clear();
    m_bcScannedRows.clear();

    const auto &company = AppState::CompanySettings;
    // The order is stored: a print that fails is shown and the rest of the save goes on.
    if (IReports *reports = Neighbours::reports()) {
        // When the save reports an invoice ID, the invoice is printed instead of the sales order.
        // Each print takes its copy count from the company settings.
        if (pickTicket)
            guarded([&] { reports->PrintPickTicket(out->orderId, ReportMode::PrintNow, company.PickTicketPrintQty); });
        if (out->invoiceId)
            guarded([&] { reports->PrintInvoice(*out->invoiceId, ReportMode::PrintNow, company.InvoicePrintQty); });
        else
            guarded([&] { reports->PrintSalesOrder(out->orderId, company.SalesOrderPrintQty, ReportMode::PrintNow, QString()); });
    }
    // Checked only during a Save and Ship click; shipment entry receives the customer and the new
    // order ID.
    if (chkShip->isChecked())
        if (IShipmentEntry *shipment = Neighbours::shipmentEntry())
            shipment->SelectOrder(d.customer, out->orderId); // not there: the window stays open without it
    // Reached after every stored save, whether or not the prints succeeded.
    closeForm();
}

// ---------------------------------------------------------------- opening a stored order

QList<QWidget *> frmOrderEntry::namedControls() const
{
    // Collects the controls that are enabled and disabled as the order's state changes;
    // resetForOpen, applyViewOnly and ReopenOrder all work through this list.
    QList<QWidget *> out;
    for (QWidget *w : findChildren<QWidget *>()) {
        const QString name = w->objectName();
        // Unnamed widgets, Qt's own "qt_" children and widgets whose names end in "Caption" are
        // left out, so they never change state here.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name.endsWith(QLatin1String("Caption")))
            continue;
        // Frames and tab pages hold the controls; they keep their look.
        if (qobject_cast<QGroupBox *>(w))
            continue;
        out << w;
    }
    return out;
}

void frmOrderEntry::resetForOpen()
{
    // Everything is enabled first so the locks of a previously opened order (view only, payment or
    // header) do not carry over. Then item entry follows its permission, and the computed displays
    // are disabled again.
    for (QWidget *w : namedControls())
        w->setEnabled(true);
    btnAddItem->setEnabled(AppState::HasPermission(QStringLiteral("Item Entry")));
    for (QWidget *w :
        std::initializer_list<QWidget *>{lblQtyAvail, lblPriceExt, lblWeightExt, lblCubesExt, txtTotalCubes, txtTotalWeight})
        w->setEnabled(false);
    // The scan state, payment mark and customer marks are cleared, so nothing from the previous
    // order goes with the next save.
    BCOrderLoaded = false;
    BCOrderNumber.clear();
    BCOrderDate.clear();
    BCSaleType.clear();
    m_bcBatches.clear();
    m_bcScannedRows.clear();
    txtAddedFromPO->clear();
    m_weightsHidden = false;
    m_paymentMoved = false;
    m_storedCustomer.clear();
    m_customerShown.clear();
    // Zero means no order is opened; OpenOrder sets the stored edit number.
    m_openedEditNumber = 0;
    chkShip->setChecked(false);
    txtLocationOE->clear();
    lblID->clear();
    lblStatus->clear();
    ClearLineItem();
    // Both the lines and their snapshot are emptied before showLines redraws the grid.
    m_lines.clear();
    m_lines.clearSnapshot();
    showLines();
}

void frmOrderEntry::OpenOrder(qint32 orderId)
{
    // The copy flag is read and cleared at once, before anything can fail, so it never applies to
    // a later open. The navigator sets it just before calling OpenOrder.
    const bool copying = frmOrderEntry::CopyingOrder;
    frmOrderEntry::CopyingOrder = false;
    guarded([&] {
        const auto h = SalesOrders::find(orderId);
        // An order that is not found leaves the window as it was, without the reset below.
        if (!h)
            return;
        HourglassGuard hourglass;
        resetForOpen();
        // A stored sales rep missing from the list is added to both lists at the same new index.
        // The lookup below then finds it, and the two lists stay aligned.
        if (h->salesRep && cmbSalesRepID->findText(QString::number(*h->salesRep), Qt::MatchExactly) < 0) {
            cmbSalesRep->addItem(h->salesRepName);
            cmbSalesRepID->addItem(QString::number(*h->salesRep));
        }
        // A stored direct sale keeps its check box locked after resetForOpen enabled it.
        if (h->directSale)
            chkDirectSale->setEnabled(false);
        lblID->setText(QString::number(h->id));
        // Kept for the next draft(), which passes it to the save.
        m_openedEditNumber = h->editNumber;
        m_storedCustomer = h->customer;
        if (!h->customer.isEmpty())
            setCustomerText(h->customer);

        // Both helpers skip empty stored values, so an empty field leaves the box as resetForOpen
        // left it.
        auto fill = [](QLineEdit *box, const QString &value) {
            if (!value.isEmpty())
                box->setText(value);
        };
        auto choose = [](QComboBox *box, const QString &value) {
            if (!value.isEmpty())
                chooseStoredEntry(box, value);
        };
        fill(txtOrderNumber, h->orderNumber);
        choose(cmbTerms, h->terms);
        choose(cmbSalesType, h->salesType);
        fill(txtFOB, h->fob);
        // The location is chosen in the list and also kept as text in txtLocationOE, which draft()
        // sends as storedLocation.
        if (!h->location.isEmpty()) {
            chooseStoredEntry(cmbLocationOE, h->location);
            txtLocationOE->setText(h->location);
        }
        if (h->salesRep) {
            // The lookup finds the rep, since a missing one was added above, and both lists take
            // the same index.
            const int rep = cmbSalesRepID->findText(QString::number(*h->salesRep), Qt::MatchExactly);
            cmbSalesRep->setCurrentIndex(rep);
            cmbSalesRepID->setCurrentIndex(rep);
        }
        if (h->orderDate.isValid())
            dtOrderDate->setDate(h->orderDate);
        choose(cmbShipMethod, h->shipMethod);
        fill(txtReqShipDate, h->requestedShipDate);
        fill(txtReqDeliveryDate, h->requestedDeliveryDate);
        fill(txtShipDate, h->shipDate);
        fill(txtETA, h->eta);
        // An empty stored status is shown as open.
        lblStatus->setText(h->status.isEmpty() ? QLatin1String(SalesOrders::kOpen) : h->status);

        txtMemo->setText(h->memo);
        txtBillTo->setText(h->billTo.name);
        txtBillAddress1->setText(h->billTo.address1);
        txtBillAddress2->setText(h->billTo.address2);
        txtBillCity->setText(h->billTo.city);
        chooseOrClear(cmbBillState, h->billTo.state);
        txtBillZip->setText(h->billTo.zip);
        txtBillContact->setText(h->billToContact);
        txtBillPhone->setText(h->billTo.phone);
        txtBillFax->setText(h->billTo.fax);
        txtShipTo->setText(h->shipTo.name);
        txtShipAddress1->setText(h->shipTo.address1);
        txtShipAddress2->setText(h->shipTo.address2);
        txtShipCity->setText(h->shipTo.city);
        chooseOrClear(cmbShipState, h->shipTo.state);
        txtShipZip->setText(h->shipTo.zip);
        txtShipContact->setText(h->shipToContact);
        txtShipPhone->setText(h->shipTo.phone);
        txtShipFax->setText(h->shipTo.fax);
        // Stored amounts are written as plain text, the form that the money boxes read back in
        // draft().
        txtFreight->setText(h->freight.toPlainText());
        txtDiscountPercent->setText(plainNumber(h->discountPercent));
        txtTaxPercent->setText(plainNumber(h->taxPercent));
        txtMisc->setText(h->miscellaneous.toPlainText());
        lblSubTotal->setText(h->subTotal.toPlainText());
        lblTotal->setText(h->total.toPlainText());
        chooseOrClear(cmbProductCategory, h->productCategory);

        // Only the first down payment is shown; without one, the payment boxes stay empty.
        if (const auto dp = SalesOrders::firstDownPayment(h->id)) {
            txtDownPaymentID->setText(QString::number(dp->id));
            txtPayment->setText(dp->amount.toPlainText());
            chooseOrClear(cmbPaymentType, dp->paymentMethod);
            txtCheckNumber->setText(dp->checkNo);
            // A payment already moved locks the payment boxes through applyPaymentLock; a copy
            // never takes that lock.
            m_paymentMoved = dp->movedToPayment && !copying;
        }
        RefreshGrid();

        // A copy keeps the header and lines but becomes a new unsaved order: no ID, today's date,
        // open status, nothing shipped and no payment. No snapshot is taken, as for any order
        // without an ID.
        if (copying) {
            lblID->clear();
            dtOrderDate->setDate(Clock::today());
            lblStatus->setText(QLatin1String(SalesOrders::kOpen));
            std::vector<OrderLine> lines = m_lines.lines();
            // Every line's shipped count is zeroed; for example, a line of 10 with 4 shipped
            // becomes 10 with 0 shipped.
            for (OrderLine &l : lines)
                l.shipped = 0;
            m_lines.setLines(std::move(lines));
            showLines();
            // The source's down payment was the source's customer paying for it: a copy starts
            // with nothing paid.
            txtDownPaymentID->clear();
            txtPayment->clear();
            cmbPaymentType->setCurrentIndex(-1);
            cmbPaymentType->setEditText(QString());
            txtCheckNumber->clear();
        } else {
            // A closed order becomes view only; any other status gets only the payment lock. The
            // header lock follows in both cases and acts only when something has shipped.
            if (h->status == QLatin1String(SalesOrders::kClosed))
                applyViewOnly();
            else
                applyPaymentLock();
            applyHeaderLock();
            // Taken after the lines are loaded, so the snapshot holds them as stored.
            SnapshotItems();
        }
        UpdateTotals();
        // Once the order has lines, its sales type can no longer be changed.
        if (!m_lines.isEmpty())
            cmbSalesType->setEnabled(false);
    });
}

void frmOrderEntry::SnapshotItems()
{
    // Cleared first, so an unsaved order never keeps an older snapshot.
    m_lines.clearSnapshot();
    if (!lblID->text().isEmpty())
        m_lines.takeSnapshot();
}

void frmOrderEntry::applyViewOnly()
{
    // Everything named is disabled, then the open button, exit, the items grid and the tabs are
    // enabled again so the order can be viewed and re-opened.
    for (QWidget *w : namedControls())
        w->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{btnOpenOrder, btnExit, vsfgItems, tbsInfo})
        w->setEnabled(true);
}

void frmOrderEntry::applyPaymentLock()
{
    // Already a payment on an invoice: what is shown here can no longer change it.
    for (QWidget *w : std::initializer_list<QWidget *>{txtPayment, cmbPaymentType, txtCheckNumber})
        w->setEnabled(!m_paymentMoved);
}

void frmOrderEntry::applyHeaderLock()
{
    // Nothing shipped (a sum of 0 or less) leaves the header as it is.
    if (OrderSave::shippedSum(m_lines.lines()) <= 0)
        return;
    // Once any quantity has shipped, these header fields are locked until the window is reset.
    for (QWidget *w : std::initializer_list<QWidget *>{cmbCustomer, txtOrderNumber, cmbTerms, cmbSalesType, cmbSalesRep,
             dtOrderDate, txtShipDate, cmbShipMethod, txtReqShipDate, txtETA})
        w->setEnabled(false);
}

void frmOrderEntry::btnOpenOrder_Click()
{
    ReopenOrder();
}

void frmOrderEntry::ReopenOrder()
{
    // Only the status label and the controls change here; the open status is stored with the next
    // save.
    if (!ask(QStringLiteral("Are you sure you want to open this order?"), QStringLiteral("Open Order Confirmations")))
        return;
    lblStatus->setText(QLatin1String(SalesOrders::kOpen));
    for (QWidget *w : namedControls())
        w->setEnabled(true);
    btnAddItem->setEnabled(AppState::HasPermission(QStringLiteral("Item Entry")));
    // As in OpenOrder, an order with lines keeps its sales type fixed.
    if (!m_lines.isEmpty())
        cmbSalesType->setEnabled(false);
    // Unlike resetForOpen, this also keeps the direct sale box and both totals disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{chkDirectSale, lblQtyAvail, lblPriceExt, lblCubesExt, lblWeightExt,
             txtTotalCubes, txtTotalWeight, lblSubTotal, lblTotal})
        w->setEnabled(false);
    // The payment and header locks are laid again over the enabled controls, as OpenOrder does.
    applyPaymentLock();
    applyHeaderLock();
}

// ---------------------------------------------------------------- close and void

void frmOrderEntry::btnCloseOrder_Click()
{
    // After the confirmation, the lines are rewritten by OrderSave::closeToShipped and redrawn
    // with new totals. Nothing is stored until the order is saved.
    if (!ask(QStringLiteral("Are you sure you want to close this order?"), QStringLiteral("Close Confirmation")))
        return;
    std::vector<OrderLine> lines = m_lines.lines();
    OrderSave::closeToShipped(lines);
    m_lines.setLines(std::move(lines));
    showLines();
    UpdateTotals();
}

void frmOrderEntry::btnVoid_Click()
{
    // The checks run in this order: shipped lines first, then an unsaved order, then the
    // confirmation.
    if (OrderSave::anyShipped(m_lines.lines())) {
        say(QStringLiteral("One of more items have been shipped. This Order cannot be voided."),
            QStringLiteral("Cannot Void Order"));
        return;
    }
    if (lblID->text().isEmpty()) {
        say(QStringLiteral("This order has not been saved, so it cannot be voided."), QStringLiteral("Cannot Void Order"));
        return;
    }
    if (!ask(QStringLiteral("Are you sure you want ot void this Order?"), QStringLiteral("Void Order Confirmation")))
        return;
    // The void status reaches the save through draft().statusShown, and SaveOrder runs its usual
    // checks on it.
    lblStatus->setText(QLatin1String(SalesOrders::kVoid));
    SaveOrder();
}

// ---------------------------------------------------------------- loads

void frmOrderEntry::btnLoadBCOrder_Click()
{
    // A customer is required before the scan dialog opens.
    if (cmbCustomer->currentText().isEmpty()) {
        say(QStringLiteral("You must select a Customer before loading a BC scanned Order."),
            QStringLiteral("No Customer Selected"));
        return;
    }
    // Without a dialog nothing happens, and the window stays enabled.
    if (IBCOrderDialog *dialog = Neighbours::bcOrderDialog()) {
        // Until the dialog closes; it enables the window again (setFormEnabled).
        setEnabled(false);
        dialog->Open();
    }
}

// Called by the scan dialog to enable the window again when it closes.
void frmOrderEntry::setFormEnabled(bool enabled)
{
    setEnabled(enabled);
}

// Records the batch the dialog chose; LoadBCOrd builds its key from these fields.
void frmOrderEntry::SetBCOrderLoaded(const QString &orderNumber, const QString &orderDate, const QString &saleType)
{
    BCOrderLoaded = true;
    BCOrderNumber = orderNumber;
    BCOrderDate = orderDate;
    BCSaleType = saleType;
}

void frmOrderEntry::LoadBCOrd()
{
    const OrderSave::ScanBatch key{BCOrderNumber, BCOrderDate, BCSaleType};
    guarded([&] {
        const QString title = QStringLiteral("Scanned Order Not Loaded");
        const QString name = key.orderNumber.isEmpty() ? QStringLiteral("(no order number)") : key.orderNumber;
        // A batch already in m_bcBatches is refused, so the same scans are never loaded twice into
        // one order.
        if (std::find(m_bcBatches.begin(), m_bcBatches.end(), key) != m_bcBatches.end()) {
            say(QStringLiteral("The scanned order %1 is already loaded into this order; nothing was loaded.").arg(name), title);
            return;
        }
        ClearLineItem();
        const auto rows = ScannedOrders::batch(key.orderNumber, key.orderDate, key.saleType);
        // No rows means the batch is no longer waiting. ClearLineItem has already run, so the
        // totals are refreshed before returning.
        if (rows.empty()) {
            say(QStringLiteral("The scanned order %1 is no longer waiting: it was saved at another workstation. Nothing was "
                               "loaded.")
                    .arg(name),
                title);
            UpdateTotals();
            return;
        }
        // The batch's sale type prices its lines: without one the list offers, none can be priced.
        const int saleType = rows.front().saleType.isEmpty()
                                 ? -1
                                 : cmbSalesType->findText(rows.front().saleType, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // An empty sale type gives -1 without a lookup. The lookup is exact and case-sensitive, so
        // "container" does not match "Container".
        if (saleType < 0) {
            say(rows.front().saleType.isEmpty()
                    ? QStringLiteral("The scanned order %1 has no sale type, so its lines cannot be priced. Nothing was loaded.")
                          .arg(name)
                    : QStringLiteral("The scanned order %1 has the sale type \"%2\", which is not in the list. Nothing "
                                     "was loaded.")
                          .arg(name, rows.front().saleType),
                title);
            return;
        }
        // The batch's sale type and order number replace the ones shown.
        cmbSalesType->setCurrentIndex(saleType);
        txtOrderNumber->setText(rows.front().orderNumber);
        // Taken before the lines: the batch is not loaded into this order again, also when none of
        // its items could be listed.
        m_bcBatches.push_back(key);
        for (const auto &row : rows) {
            const int found = cmbItem->findText(row.itemName, Qt::MatchExactly | Qt::MatchCaseSensitive);
            // The "(Add New Item)" list entry is not an item, so a row with that name is skipped
            // like a missing one. Each skipped row shows its own message.
            if (found < 0 || row.itemName == QLatin1String("(Add New Item)")) {
                say(QStringLiteral("Item: %1 not found in list.").arg(row.itemName), QStringLiteral("Item Not Found"));
                continue;
            }
            setItemText(row.itemName);
            // Each row goes through the same item fields and insert as a line typed by hand.
            txtQty->setText(QString::number(row.qty));
            // The line count before and after the insert shows whether the insert took the row.
            const int before = m_lines.count();
            btnInsert_Click();
            // Only a row that became a line goes with the save, bound to that line; the others
            // stay for a later load.
            if (m_lines.count() > before)
                m_bcScannedRows.push_back({row.loaded, m_lines.lines().back().key});
        }
        UpdateTotals();
    });
    // Set from the batches held, also when the load above failed, so it is true only while this
    // order holds a loaded batch.
    BCOrderLoaded = !m_bcBatches.empty();
}

bool frmOrderEntry::LoadRequisition(qint32 requisition)
{
    // Refused while a saved order is open in the window.
    if (!lblID->text().isEmpty()) {
        say(QStringLiteral("Save or close the order in Sales Order Entry before converting a requisition."),
            QStringLiteral("Order Entry In Use"));
        return false;
    }
    // The requisition's customer would take over those lines with no word.
    if (!m_lines.isEmpty()) {
        say(QStringLiteral("Sales Order Entry holds an unsaved order. Save or clear it before converting a requisition."),
            QStringLiteral("Order Entry In Use"));
        return false;
    }
    // Stays false when the requisition is not found or the load throws.
    bool loaded = false;
    guarded([&] {
        const auto r = Requisitions::find(requisition);
        if (!r)
            return;
        ClearLineItem();
        setCustomerText(r->customer);
        txtOrderNumber->setText(r->orderNumber);
        chooseOrClear(cmbSalesType, r->salesType);
        txtReqDeliveryDate->setText(r->reqDelDate);
        chooseOrClear(cmbTerms, r->terms);
        txtShipTo->setText(r->shipTo.name);
        txtShipAddress1->setText(r->shipTo.address1);
        txtShipAddress2->setText(r->shipTo.address2);
        txtShipCity->setText(r->shipTo.city);
        chooseOrClear(cmbShipState, r->shipTo.state);
        txtShipZip->setText(r->shipTo.zip);
        txtShipContact->setText(r->shipToContact);
        txtShipPhone->setText(r->shipTo.phone);
        txtShipFax->setText(r->shipTo.fax);
        txtBillTo->setText(r->billTo.name);
        txtBillAddress1->setText(r->billTo.address1);
        txtBillAddress2->setText(r->billTo.address2);
        txtBillCity->setText(r->billTo.city);
        chooseOrClear(cmbBillState, r->billTo.state);
        txtBillZip->setText(r->billTo.zip);
        txtBillContact->setText(r->billToContact);
        txtBillPhone->setText(r->billTo.phone);
        txtBillFax->setText(r->billTo.fax);
        txtMemo->setText(r->memo);
        // The rep is chosen only when its ID is in the list; otherwise the rep shown is left as it
        // is.
        if (r->salesRep) {
            const int rep = cmbSalesRepID->findText(QString::number(*r->salesRep), Qt::MatchExactly);
            if (rep >= 0) {
                cmbSalesRepID->setCurrentIndex(rep);
                cmbSalesRep->setCurrentIndex(rep);
            }
        }
        for (const Requisitions::Line &line : r->lines) {
            // The same item rule as the scanned load: a missing name or "(Add New Item)" is
            // skipped with a message.
            if (cmbItem->findText(line.itemName, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0
                || line.itemName == QLatin1String("(Add New Item)")) {
                say(QStringLiteral("Item: %1 not found in list.").arg(line.itemName), QStringLiteral("Item Not Found"));
                continue;
            }
            setItemText(line.itemName);
            // The requisition's price and quantity go in as text before each insert.
            txtPriceEach->setText(line.priceEach);
            txtQty->setText(line.quantity);
            btnInsert_Click();
        }
        UpdateTotals();
        // Converted only when order entry took a line: an order without lines can never be saved.
        loaded = !m_lines.isEmpty();
        if (!loaded)
            say(QStringLiteral("No line of the requisition could be loaded into Sales Order Entry, so it stays a requisition."),
                QStringLiteral("Cannot Convert Requisition"));
    });
    // True tells the caller that the requisition became order lines.
    return loaded;
}
