/*
 * Enters a shipment against one order, or edits or reverses a stored one, and saves it through
 * ShipmentSave. The constructor builds the controls; loadActions fills the lists and starts in New
 * mode. Choosing a customer lists its shippable orders. Choosing an order makes FillOrder show the
 * header and RefreshGrid build m_lines, m_kinds and m_qty, whose index i belongs to grid row i +
 * 1. Typed quantities, Ship All and scanned batches change m_qty, and UpdateTotals turns it into a
 * plan whose bills fill the rows and totals. Save drafts the same quantities, stores them, reloads
 * the stored billing, may print, and closes.
 */
#include "shipping/frmShipmentEntry.h"
#include "admin/core/Locations.h"
#include "admin/core/ReferenceLists.h"
#include "admin/core/Terms.h"
#include "platform/ControlTable.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MessageBox.h"
#include "platform/MoneyEdit.h"
#include "platform/Ui.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/NumberText.h"
#include "platform/core/Refusal.h"
#include "platform/MainWindow.h"
#include "platform/TypeAhead.h"
#include "platform/core/AppState.h"
#include "shipping/frmBCShip.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <limits>

namespace {
// Shown by NewShipment when the order, read again, is no longer shippable.
const QString kClosedOrder = QStringLiteral(
    "No shipments can be made for this order.  This order has either been closed or voided.");

// The inverse of showAddress: six controls read back into one address. The state is the combo's
// current text, empty when none is chosen.
db::Address addressOf(QLineEdit *name, QLineEdit *a1, QLineEdit *a2, QLineEdit *city, QComboBox *state, QLineEdit *zip)
{
    db::Address a;
    a.name = name->text();
    a.address1 = a1->text();
    a.address2 = a2->text();
    a.city = city->text();
    a.state = state->currentText();
    a.zip = zip->text();
    return a;
}
} // namespace

void frmShipmentEntry::choose(QComboBox *box, const QString &text)
{
    // The blocker keeps the combo's change signals from reaching handlers while it is set from
    // code. An empty text, or one the list lacks, leaves nothing chosen. The match ignores case,
    // so "ny" finds "NY".
    const QSignalBlocker block(box);
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text, Qt::MatchFixedString));
}

void frmShipmentEntry::showAddress(
    const db::Address &a, QLineEdit *name, QLineEdit *a1, QLineEdit *a2, QLineEdit *city, QComboBox *state, QLineEdit *zip)
{
    name->setText(a.name);
    a1->setText(a.address1);
    a2->setText(a.address2);
    city->setText(a.city);
    choose(state, a.state);
    zip->setText(a.zip);
}

frmShipmentEntry::frmShipmentEntry(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmShipmentEntry"));
    setWindowTitle(QStringLiteral("Shipment Entry"));
    // The order matters: setUpBoxes and connectHandlers use the pointers that placeAllControls
    // fills.
    placeAllControls();
    setUpBoxes();
    connectHandlers();
}

void frmShipmentEntry::placeAllControls()
{
    using R = ControlRow;
    const Qt::Alignment right = Qt::AlignRight;
    // placeControls creates each control under the given parent and stores it through the pointer
    // passed with it; a row can name a caption label and the control beside it.
    placeControls(this, {{&Frame1, "Frame1", {120, 0, 4215, 2985}, "Order Info"}});
    placeControls(Frame1, {
        {{&Label1, "Label1", "Customer", {90, 330, 1365}, right}, &cmbCustomer, "cmbCustomer", {1560, 300, 2535, 315}},
        {{&Label2, "Label2", "Order Number", {90, 720, 1365}, right}, &cmbOrder, "cmbOrder", {1560, 690, 2535, 315}},
        {{&Label3, "Label3", "Shipment Date", {90, 1110, 1365}, right}, &dtDate, "dtDate", {1560, 1080, 1575, 315}},
        {{&Label4, "Label4", "Ship From", {90, 1500, 1365}, right}, &cmbLocation, "cmbLocation", {1560, 1470, 2535, 315}},
        {{&Label5, "Label5", "Ship Via", {90, 1890, 1365}, right}, &cmbShipMethod, "cmbShipMethod", {1560, 1860, 2535, 315}},
        {{&Label6, "Label6", "Tracking #", {90, 2280, 1365}, right}, &txtTrackNumber, "txtTrackNumber", {1560, 2250, 2535, 315}},
        {{&Label7, "Label7", "Terms", {90, 2670, 1365}, right}, &cmbTerms, "cmbTerms", {1560, 2640, 2535, 315}},
    });

    placeControls(this, {{&SSTab1, "SSTab1", {4440, 60, 4290, 2925}}});
    // The first page holds the ship-to address and FOB, the second the bill-to address.
    QWidget *shipPage = addPage(SSTab1, "SSTab1Page0", QStringLiteral(" Shipping Address"));
    QWidget *billPage = addPage(SSTab1, "SSTab1Page1", QStringLiteral("Billing Address"));
    placeControls(shipPage, {
        {{&Label8, "Label8", "Ship To", {60, 150, 1035}, right}, &txtShipTo, "txtShipTo", {1200, 120, 2880, 315}},
        {{&Label9, "Label9", "Address 1", {60, 540, 1035}, right}, &txtShipAddress1, "txtShipAddress1", {1200, 510, 2880, 315}},
        {{&Label10, "Label10", "Address 2", {60, 930, 1035}, right}, &txtShipAddress2, "txtShipAddress2", {1200, 900, 2880, 315}},
        {{&Label11, "Label11", "City", {60, 1320, 1035}, right}, &txtShipCity, "txtShipCity", {1200, 1290, 2880, 315}},
        {{&Label12, "Label12", "State/Zip", {60, 1710, 1035}, right}, &cmbShipState, "cmbShipState", {1200, 1680, 900, 315}},
        {&txtShipZip, "txtShipZip", {2220, 1680, 1860, 315}},
        {{&Label13, "Label13", "FOB", {60, 2100, 1035}, right}, &txtFOB, "txtFOB", {1200, 2070, 2880, 315}},
    });
    placeControls(billPage, {
        {{&Label14, "Label14", "Bill To", {60, 150, 1035}, right}, &txtBillTo, "txtBillTo", {1200, 120, 2880, 315}},
        {{&Label15, "Label15", "Address 1", {60, 540, 1035}, right}, &txtBillAddress1, "txtBillAddress1", {1200, 510, 2880, 315}},
        {{&Label16, "Label16", "Address 2", {60, 930, 1035}, right}, &txtBillAddress2, "txtBillAddress2", {1200, 900, 2880, 315}},
        {{&Label17, "Label17", "City", {60, 1320, 1035}, right}, &txtBillCity, "txtBillCity", {1200, 1290, 2880, 315}},
        {{&Label18, "Label18", "State/Zip", {60, 1710, 1035}, right}, &cmbBillState, "cmbBillState", {1200, 1680, 900, 315}},
        {&txtBillZip, "txtBillZip", {2220, 1680, 1860, 315}},
    });

    placeControls(this, {{&Frame2, "Frame2", {120, 3060, 3495, 1275}, "Memo"}});
    placeControls(Frame2, {{&txtMemo, "txtMemo", {120, 270, 3255, 885}}});
    txtMemo->setMaxLength(254);

    // The order's, the earlier bills' and this bill's freight and miscellaneous charges.
    const Qt::Alignment centre = Qt::AlignHCenter;
    placeControls(this, {
        R::caption({&Label19, "Label19", "Order Amt.", {4440, 3060, 1335}, centre}),
        R::caption({&Label20, "Label20", "Prev. Billed", {5880, 3060, 1335}, centre}),
        R::caption({&Label21, "Label21", "This Bill", {7320, 3060, 1335}, centre}),
        R::caption({&Label22, "Label22", "Freight", {3720, 3390, 660}, right}),
        R::caption({&Label23, "Label23", "Misc.", {3720, 3810, 660}, right}),
        {&txtOrderFreight, "txtOrderFreight", {4440, 3360, 1335, 315}},
        {&txtPrevFreight, "txtPrevFreight", {5880, 3360, 1335, 315}},
        {&txtFreight, "txtFreight", {7320, 3360, 1335, 315}},
        {&txtOrderMisc, "txtOrderMisc", {4440, 3780, 1335, 315}},
        {&txtPrevMisc, "txtPrevMisc", {5880, 3780, 1335, 315}},
        {&txtMisc, "txtMisc", {7320, 3780, 1335, 315}},

        // The totals row.
        R::caption({&Label24, "Label24", "Cubes", {120, 4380, 1335}, centre}),
        R::caption({&Label25, "Label25", "Weight", {1560, 4380, 1335}, centre}),
        R::caption({&Label26, "Label26", "Discount %", {3000, 4380, 1335}, centre}),
        R::caption({&Label27, "Label27", "Tax %", {4440, 4380, 1335}, centre}),
        R::caption({&Label28, "Label28", "Subtotal", {5880, 4380, 1335}, centre}),
        R::caption({&Label29, "Label29", "Total", {7320, 4380, 1335}, centre}),
        {&txtCubes, "txtCubes", {120, 4620, 1335, 315}},
        {&txtWeight, "txtWeight", {1560, 4620, 1335, 315}},
        {&txtDiscount, "txtDiscount", {3000, 4620, 1335, 315}},
        {&txtTax, "txtTax", {4440, 4620, 1335, 315}},
        {&txtSubtotal, "txtSubtotal", {5880, 4620, 1335, 315}},
        {&txtTotal, "txtTotal", {7320, 4620, 1335, 315}},

        {&Frame3, "Frame3", {120, 4980, 8610, 1800}, "Shipment Selection"},
    });
    placeControls(Frame3, {{&vsfgItems, "vsfgItems", {120, 270, 8370, 1440}}});
    // vsfgItemsCopy is a hidden 100 by 100 grid that CreateCopyGrid fills with a snapshot of the
    // rows.
    placeControls(this, {
        {&vsfgItemsCopy, "vsfgItemsCopy", {0, 0, 100, 100}},
        {&btnLoadBCShip, "btnLoadBCShip", {240, 6840, 1335, 375}, "Load BC Ship"},
        {&btnOrder, "btnOrder", {1680, 6840, 1095, 375}, "Order"},
        {&btnEdit, "btnEdit", {2880, 6840, 1095, 375}, "Edit"},
        {&btnReverse, "btnReverse", {4080, 6840, 1095, 375}, "Reverse"},
        {&btnShipAll, "btnShipAll", {5280, 6840, 1095, 375}, "Ship All"},
        {&btnSave, "btnSave", {6480, 6840, 1095, 375}, "Save"},
        {&btnExit, "btnExit", {7680, 6840, 1095, 375}, "Exit"},
    });
    vsfgItemsCopy->hide();
}

void frmShipmentEntry::setUpBoxes()
{
    for (QLabel *l : {Label1, Label2, Label3, Label4, Label5, Label6, Label7})
        makeRoomForCaption(l);
    for (QLabel *l : {Label8, Label9, Label10, Label11, Label12, Label13, Label14, Label15, Label16, Label17, Label18})
        makeRoomForCaption(l);
    // All seven lists ignore the wheel; every one but cmbTerms also gets type-ahead.
    for (QComboBox *c : {cmbCustomer, cmbOrder, cmbLocation, cmbShipMethod, cmbTerms, cmbShipState, cmbBillState})
        ignoreWheel(c);
    for (QComboBox *c : {cmbCustomer, cmbOrder, cmbLocation, cmbShipMethod, cmbShipState, cmbBillState})
        installTypeAhead(c);
    selectAllOnFocus({txtFOB, txtShipTo, txtFreight});
    // Each text box is limited to its column in the Shipment table, found by that table's and
    // column's names.
    limitToColumn(txtTrackNumber, "Shipment", "TrackNumber");
    limitToColumn(txtFOB, "Shipment", "FOB");
    limitToColumn(txtShipTo, "Shipment", "ShipTo");
    limitToColumn(txtShipAddress1, "Shipment", "ShipToAddress1");
    limitToColumn(txtShipAddress2, "Shipment", "ShipToAddress2");
    limitToColumn(txtShipCity, "Shipment", "ShipToCity");
    limitToColumn(txtShipZip, "Shipment", "ShipToZip");
    limitToColumn(txtBillTo, "Shipment", "BillTo");
    limitToColumn(txtBillAddress1, "Shipment", "BillToAddress1");
    limitToColumn(txtBillAddress2, "Shipment", "BillToAddress2");
    limitToColumn(txtBillCity, "Shipment", "BillToCity");
    limitToColumn(txtBillZip, "Shipment", "BillToZip");
}

void frmShipmentEntry::connectHandlers()
{
    connect(cmbCustomer, &QComboBox::activated, this, [this] { guarded([this] { customerChosen(); }); });
    connect(cmbOrder, &QComboBox::activated, this, [this] { guarded([this] { orderChosen(); }); });
    // Over 250 characters the memo answers with a message and takes the focus back; the box's own
    // cap is 254.
    onFocusLeave(txtMemo, [this] {
        if (txtMemo->text().size() > 250) {
            Msg::show(QStringLiteral("This field can only be up to 250 characters."), QStringLiteral("Too Much Data"));
            returnFocus(txtMemo);
        }
    });
    // Both boxes are settled on leaving and the totals recomputed whether or not the text was
    // accepted. UpdateTotals then blanks the total while either box is unreadable.
    for (MoneyEdit *box : {txtFreight, txtMisc})
        onFocusLeave(box, [this, box] {
            // The amount billed is the one the box shows, in cents; a text it cannot hold is
            // answered here, not only by the save.
            const QString caption = box == txtFreight ? QStringLiteral("Freight") : QStringLiteral("Misc.");
            box->settleOrAnswer(caption, QStringLiteral("Invalid ") + caption);
            UpdateTotals();
        });
    connect(vsfgItems, &Grid::beforeEdit, this, [this](int row, int col, bool &cancel) {
        // Only the This Shipment column is editable, and only in New or Editing mode. Rows within
        // m_kinds that are Kept or NumberHeld are refused too, since their quantities come from
        // the stored shipment; rows outside that range meet only the first test.
        if (col != ColThisShipment || !(m_mode == Mode::New || m_mode == Mode::Editing))
            cancel = true;
        // A line kept as stored, or a number it holds, does not change.
        if (row >= 1 && row <= int(m_kinds.size()) && m_kinds[size_t(row - 1)] != RowKind::OrderLine)
            cancel = true;
    });
    connect(vsfgItems, &Grid::afterEdit, this, [this](int row, int col) {
        // Edits in any other column are ignored; afterEditRule turns the typed text into m_qty.
        if (col == ColThisShipment)
            afterEditRule(row);
    });
    connect(btnSave, &QPushButton::clicked, this, &frmShipmentEntry::btnSave_Click);
    connect(btnShipAll, &QPushButton::clicked, this, &frmShipmentEntry::btnShipAll_Click);
    connect(btnEdit, &QPushButton::clicked, this, &frmShipmentEntry::btnEdit_Click);
    connect(btnReverse, &QPushButton::clicked, this, &frmShipmentEntry::btnReverse_Click);
    connect(btnOrder, &QPushButton::clicked, this, &frmShipmentEntry::btnOrder_Click);
    connect(btnLoadBCShip, &QPushButton::clicked, this, &frmShipmentEntry::btnLoadBCShip_Click);
    connect(btnExit, &QPushButton::clicked, this, &ChildForm::closeForm);
}

frmShipmentEntry *frmShipmentEntry::instance(bool create)
{
    // Returns null when no main window is up. Otherwise the first shipment window that is not
    // closing is reused; with none open, create false gives null and create true makes a new one.
    if (!MainWindow::isUp())
        return nullptr;
    for (ChildForm *form : MainWindow::windows())
        if (auto *w = qobject_cast<frmShipmentEntry *>(form); w && !w->m_closing)
            return w;
    if (!create)
        return nullptr;
    auto *w = new frmShipmentEntry;
    MainWindow::addChild(w);
    return w;
}

void frmShipmentEntry::loadActions()
{
    fixedFrame(this, 8850, 7290, true);
    placeTwips(0, 0);
    dtDate->setDate(Clock::today());
    // The window starts empty in New mode before the lists are filled, so a failed list read still
    // leaves an empty form in New mode.
    vsfgItems->setRows(0);
    setMode(Mode::New);
    guarded([this] {
        fillList(cmbCustomer, Shipments::activeCustomers());
        const QStringList states = ReferenceLists::names(ReferenceLists::List::State);
        fillList(cmbShipState, states);
        fillList(cmbBillState, states);
        fillList(cmbLocation, Locations::names());
        fillList(cmbShipMethod, ReferenceLists::names(ReferenceLists::List::ShipMethod));
        fillList(cmbTerms, Terms::names());
    });
}

QList<QWidget *> frmShipmentEntry::computedBoxes() const
{
    // Values the form works out; setMode keeps every one of them disabled in every mode.
    return {txtOrderFreight, txtOrderMisc, txtPrevFreight, txtPrevMisc, txtDiscount, txtSubtotal, txtTax, txtTotal, txtCubes,
        txtWeight};
}

QList<QWidget *> frmShipmentEntry::inputControls() const
{
    // Everything setMode enables only in New or Editing; the buttons among them get their own
    // rules afterwards.
    return {cmbCustomer, cmbOrder, dtDate, cmbLocation, cmbShipMethod, txtTrackNumber, cmbTerms, txtShipTo, txtShipAddress1,
        txtShipAddress2, txtShipCity, cmbShipState, txtShipZip, txtFOB, txtBillTo, txtBillAddress1, txtBillAddress2, txtBillCity,
        cmbBillState, txtBillZip, txtMemo, txtFreight, txtMisc, btnLoadBCShip, btnOrder, btnEdit, btnReverse, btnShipAll,
        btnSave};
}

void frmShipmentEntry::setMode(Mode mode)
{
    // For example Mode::Viewing disables every input, enables Edit and Reverse and leaves Save
    // off; Mode::Reversing disables the inputs but keeps Save on.
    m_mode = mode;
    const bool open = mode == Mode::New || mode == Mode::Editing;
    for (QWidget *w : inputControls())
        w->setEnabled(open);
    for (QWidget *w : computedBoxes())
        w->setEnabled(false);
    btnOrder->setEnabled(mode == Mode::Editing);
    btnEdit->setEnabled(mode == Mode::Viewing);
    btnReverse->setEnabled(mode == Mode::Viewing);
    btnSave->setEnabled(open || mode == Mode::Reversing);
    // Customer and order cannot change while editing, once NewShipment has locked the window to
    // one order, or after a new shipment is done.
    if (mode == Mode::Editing || m_locked || m_newShipmentDone) {
        cmbCustomer->setEnabled(false);
        cmbOrder->setEnabled(false);
    }
    // The tab pages, the grid and Exit stay enabled in every mode, so a shown shipment can still
    // be browsed and the window closed.
    SSTab1->setEnabled(true);
    vsfgItems->setEnabled(true);
    btnExit->setEnabled(true);
}

void frmShipmentEntry::resetMarkers()
{
    // Clears the edit and reverse flags, the opened shipment and change number, the snapshot in
    // m_saved and the hidden grid, the scanned batch and its rows, and both stored billings.
    m_edit = false;
    m_reversed = false;
    m_saveBeforeOrder = false;
    m_revision.reset();
    m_openedShipment.reset();
    m_openedChangeNumber = 0;
    m_saved.clear();
    vsfgItemsCopy->setRows(0);
    m_bcBatch.reset();
    m_bcRows.clear();
    m_own.reset();
    m_reversedBilling.reset();
}

void frmShipmentEntry::showAmount(MoneyEdit *box, Money amount)
{
    box->setText(amount.toPlainText());
}

void frmShipmentEntry::closeEvent(QCloseEvent *event)
{
    ChildForm::closeEvent(event);
    // m_closing is set only for an accepted close, so instance() stops returning this window,
    // while one that refused to close stays findable.
    if (event->isAccepted())
        m_closing = true;
}

// ---- choosing the customer and the order

void frmShipmentEntry::customerChosen()
{
    // Once a new shipment is done the customer can no longer change. Everything order-related is
    // cleared first, including any scanned batch, so an empty choice leaves an empty form.
    if (m_newShipmentDone)
        return;
    ClearForm();
    m_bcBatch.reset();
    m_bcRows.clear();
    const QString customer = cmbCustomer->currentText();
    if (customer.isEmpty())
        return;
    // Each order goes in with its id as item data, which orderChosen and SelectOrder read back;
    // nothing is chosen until an order is activated.
    const QSignalBlocker block(cmbOrder);
    for (const Shipments::OrderChoice &o : Shipments::shippableOrders(customer))
        cmbOrder->addItem(o.label, o.id);
    cmbOrder->setCurrentIndex(-1);
}

void frmShipmentEntry::ClearForm()
{
    // Clears the opened shipment, the order and every shown order value, the charges and
    // percentages, the stored billings, and the three per-row vectors with the grid. The customer,
    // tracking number and memo are left as they are.
    m_edit = false;
    m_revision.reset();
    m_openedShipment.reset();
    m_openedChangeNumber = 0;
    m_shipmentId.reset();
    m_orderId.reset();
    txtFOB->clear();
    {
        const QSignalBlocker block(cmbOrder);
        cmbOrder->clear();
    }
    dtDate->setDate(Clock::today());
    for (QComboBox *c : {cmbLocation, cmbShipMethod, cmbShipState, cmbBillState, cmbTerms})
        choose(c, QString());
    for (QLineEdit *t : {txtShipTo, txtShipAddress1, txtShipAddress2, txtShipCity, txtShipZip, txtBillTo, txtBillAddress1,
             txtBillAddress2, txtBillCity, txtBillZip, txtDiscount, txtTax})
        t->clear();
    for (MoneyEdit *m : {txtOrderFreight, txtOrderMisc, txtPrevFreight, txtPrevMisc, txtFreight, txtMisc, txtSubtotal, txtTotal})
        m->clear();
    m_freight = m_misc = Money();
    m_discount = m_tax = 0;
    m_own.reset();
    m_reversedBilling.reset();
    m_lines.clear();
    m_kinds.clear();
    m_qty.clear();
    vsfgItems->setRows(0);
}

void frmShipmentEntry::orderChosen()
{
    if (m_newShipmentDone || cmbOrder->currentIndex() < 0)
        return;
    // Any scanned batch is dropped first, because its rows were matched to the previous lines; the
    // order's id comes from the combo's item data.
    m_bcBatch.reset();
    m_bcRows.clear();
    m_orderId = qint32(cmbOrder->currentData().toLongLong());
    FillOrder(*m_orderId);
}

void frmShipmentEntry::FillOrder(qint32 order)
{
    // Guarded because it is also called directly from takeScannedBatch.
    if (m_newShipmentDone || cmbOrder->currentIndex() < 0)
        return;
    HourglassGuard hourglass;
    // When no header is found, m_orderId stays as orderChosen set it, and the grid and totals are
    // still rebuilt from it.
    if (const std::optional<Shipments::OrderHeader> h = Shipments::order(order)) {
        m_orderId = order;
        // Empty header fields leave the location, FOB, ship method and memo as they were; the
        // terms are always chosen, and an empty one leaves none.
        if (!h->location.isEmpty()) {
            choose(cmbLocation, h->location);
            m_location = h->location;
        }
        if (!h->fob.isEmpty())
            txtFOB->setText(h->fob);
        showAddress(h->shipTo, txtShipTo, txtShipAddress1, txtShipAddress2, txtShipCity, cmbShipState, txtShipZip);
        showAddress(h->billTo, txtBillTo, txtBillAddress1, txtBillAddress2, txtBillCity, cmbBillState, txtBillZip);
        m_discount = h->discountPercent;
        m_tax = h->taxPercent;
        txtDiscount->setText(plainNumber(m_discount));
        txtTax->setText(plainNumber(m_tax));
        if (!h->shipMethod.isEmpty())
            choose(cmbShipMethod, h->shipMethod);
        choose(cmbTerms, h->terms);
        showAmount(txtOrderFreight, h->freight);
        showAmount(txtOrderMisc, h->misc);
        if (!h->memo.isEmpty())
            txtMemo->setText(h->memo);
        // This bill proposes what is left of the order's charges: order freight 50.00 with 30.00
        // billed before shows 20.00.
        const Shipments::Billed prev = Shipments::billed(order);
        showAmount(txtPrevFreight, prev.freight);
        showAmount(txtPrevMisc, prev.misc);
        showAmount(txtFreight, h->freight - prev.freight);
        showAmount(txtMisc, h->misc - prev.misc);
    }
    // The grid is rebuilt before the totals, since UpdateTotals reads the new lines and
    // quantities.
    RefreshGrid();
    UpdateTotals();
}

void frmShipmentEntry::NewShipment(qint32 order)
{
    // Opens a new shipment for one given order and locks the window to it.
    guarded([&] {
        if (m_newShipmentDone)
            return;
        const std::optional<Shipments::OrderHeader> h = Shipments::order(order);
        if (!h) {
            UpdateTotals();
            return;
        }
        // The navigator's grid may be stale: the order's status is read again here.
        if (!Shipments::isShippable(h->status)) {
            Msg::show(kClosedOrder, QStringLiteral("Order Closed"));
            return;
        }
        // Choosing the customer fills its order list. That list is then replaced by a single entry
        // for this order, chosen at index 0 with signals blocked, before the lock is set.
        chooseStoredEntry(cmbCustomer, h->customer);
        customerChosen();
        {
            const QSignalBlocker block(cmbOrder);
            cmbOrder->clear();
            cmbOrder->addItem(Shipments::orderLabel(h->orderNumber, h->orderDate), order);
            cmbOrder->setCurrentIndex(0);
        }
        // m_locked makes SelectOrder refuse and lets only this order's scanned batches in, and
        // setMode keeps both lists disabled while it is set.
        m_locked = true;
        cmbCustomer->setEnabled(false);
        cmbOrder->setEnabled(false);
        orderChosen();
        UpdateTotals();
    });
}

bool frmShipmentEntry::SelectOrder(const QString &customer, qint32 order)
{
    // True only when the customer is in the list and the order is among its shippable orders; a
    // done or locked window refuses.
    bool chosen = false;
    guarded([&] {
        if (m_newShipmentDone || m_locked)
            return;
        if (cmbCustomer->findText(customer, Qt::MatchFixedString) < 0)
            return;
        // Checked before the customer is chosen: choosing it clears what the window holds.
        const std::vector<Shipments::OrderChoice> orders = Shipments::shippableOrders(customer);
        if (std::none_of(orders.cbegin(), orders.cend(), [order](const Shipments::OrderChoice &o) { return o.id == order; }))
            return;
        choose(cmbCustomer, customer);
        customerChosen();
        // The order is found by its item data, not by its label.
        const int i = cmbOrder->findData(order);
        if (i < 0)
            return;
        {
            const QSignalBlocker block(cmbOrder);
            cmbOrder->setCurrentIndex(i);
        }
        orderChosen();
        chosen = true;
    });
    return chosen;
}

// ---- the grid

namespace {
const QList<GridColumn> &lineColumns()
{
    // The Col constants used by showRow, afterEditRule and CreateCopyGrid index into this list, so
    // the column order and those constants go together. Only This Shipment is editable, and ID is
    // hidden.
    static const QList<GridColumn> columns = {{.caption = QStringLiteral("#")}, {.caption = QStringLiteral("Item")},
        {.caption = QStringLiteral("Part No.")}, {.caption = QStringLiteral("Category")}, {.caption = QStringLiteral("Ordered")},
        {.caption = QStringLiteral("Total Shipped")}, {.caption = QStringLiteral("This Shipment"), .editable = true},
        {.caption = QStringLiteral("Price Each"), .format = MoneyEdit::displayPattern(MoneyEdit::Keeps::UnitDecimals)},
        {.caption = QStringLiteral("Price Ext."), .format = QStringLiteral("$#,###.##")},
        {.caption = QStringLiteral("Cubes Each")}, {.caption = QStringLiteral("Cubes Ext.")},
        {.caption = QStringLiteral("Weight Each")}, {.caption = QStringLiteral("Weight Ext.")},
        {.caption = QStringLiteral("ID"), .hidden = true}, {.caption = QStringLiteral("Description")},
        {.caption = QStringLiteral("Cost Each")}, {.caption = QStringLiteral("Cost Ext")}};
    return columns;
}
} // namespace

void frmShipmentEntry::RefreshGrid()
{
    m_lines = m_orderId ? Shipments::orderLines(*m_orderId) : std::vector<Shipments::Line>();
    // Every order line starts as an OrderLine row.
    m_kinds.assign(m_lines.size(), RowKind::OrderLine);
    // A stored shipment's line whose order line no longer holds its item (a line removed before
    // that was refused) keeps a row of its own, as stored.
    if (m_own && m_shipmentId) {
        for (const auto &[number, line] : m_own->lines) {
            // Stored lines with no quantity are skipped. For one with a quantity: an order line of
            // the same number and item needs no extra row. The same number with another item marks
            // that order row NumberHeld and adds a kept row, and no order line of that number adds
            // a kept row.
            if (line.billed.qty == 0)
                continue;
            const auto it = std::find_if(
                m_lines.begin(), m_lines.end(), [number](const Shipments::Line &l) { return l.lineNumber == number; });
            if (it != m_lines.end() && it->item == line.item)
                continue;
            if (it != m_lines.end())
                m_kinds[size_t(it - m_lines.begin())] = RowKind::NumberHeld;
            Shipments::Line kept;
            kept.lineNumber = number;
            kept.item = line.item;
            kept.itemName = line.itemName;
            kept.priceEach = line.priceEach;
            // The kept row's cost each is worked out from the stored cost extension and quantity.
            kept.costEach = line.billed.costExt.scaled(1, line.billed.qty);
            m_lines.push_back(kept);
            m_kinds.push_back(RowKind::Kept);
        }
    }
    // All quantities restart at 0; UpdateShipQuantities puts the stored ones back.
    m_qty.assign(m_lines.size(), 0);
    // The quantities start again: scanned rows loaded into them are no longer in the lines.
    m_bcRows.clear();
    // Each row keeps its order line's number: the save and a scanned batch find lines by it (a
    // kept line the number negated, so that nothing finds it).
    QList<GridRow> rows;
    rows.reserve(qsizetype(m_lines.size()));
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Shipments::Line &l = m_lines[i];
        rows.append({{QString::number(l.lineNumber), cellText(l.itemName), cellText(l.partNumber), cellText(l.category),
                         QString::number(l.ordered), QString::number(l.shipped), QStringLiteral("0"), l.priceEach.toPlainText(),
                         QStringLiteral("0"), plainNumber(l.cubesEach), QStringLiteral("0"), plainNumber(l.weightEach),
                         QStringLiteral("0"), QString::number(l.item), cellText(l.description), l.costEach.toPlainText(),
                         QStringLiteral("0")},
            m_kinds[i] == RowKind::Kept ? -l.lineNumber : l.lineNumber});
    }
    fillGrid(vsfgItems, lineColumns(), std::move(rows));
}

void frmShipmentEntry::showRow(int row, const ShipmentBilling::LineBill &bill)
{
    // row is 1-based, so it uses index row - 1 of the vectors. Prices and costs come from the
    // plan's bill, while cubes and weight extensions are worked here: 2.5 cubes each for 4 pieces
    // shows 10.
    const size_t i = size_t(row - 1);
    const qint64 qty = m_qty[i];
    const Shipments::Line &l = m_lines[i];
    vsfgItems->setTextMatrix(row, ColThisShipment, QString::number(qty));
    vsfgItems->setTextMatrix(row, ColPriceEach, bill.priceEach.toPlainText());
    vsfgItems->setTextMatrix(row, ColPriceExt, bill.priceExt.toPlainText());
    vsfgItems->setTextMatrix(row, ColCubesExt, plainNumber(l.cubesEach * double(qty)));
    vsfgItems->setTextMatrix(row, ColWeightExt, plainNumber(l.weightEach * double(qty)));
    vsfgItems->setTextMatrix(row, ColCostEach, bill.costEach.toPlainText());
    vsfgItems->setTextMatrix(row, ColCostExt, bill.costExt.toPlainText());
}

void frmShipmentEntry::loadStored()
{
    // Reads the stored billing of the open shipment and, when it reverses another, that shipment's
    // billing too; with no shipment both stay empty.
    m_own.reset();
    m_reversedBilling.reset();
    if (!m_shipmentId)
        return;
    m_own = Shipments::storedBilling(*m_shipmentId);
    if (m_own && m_own->reverses)
        m_reversedBilling = Shipments::storedBilling(*m_own->reverses);
}

void frmShipmentEntry::UpdateShipQuantities()
{
    if (!m_shipmentId || !m_own)
        return;
    // By the order line's number and item: one item may stand on several lines, and a number
    // may now hold another item than the shipment's line.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        // NumberHeld rows are left at 0, since the stored line under their number belongs to the
        // kept row RefreshGrid added; a kept row matches its own stored line and gets its
        // quantity.
        const auto it = m_own->lines.find(m_lines[i].lineNumber);
        if (m_kinds[i] != RowKind::NumberHeld && it != m_own->lines.end() && it->second.item == m_lines[i].item)
            m_qty[i] = it->second.billed.qty;
    }
}

void frmShipmentEntry::CreateCopyGrid()
{
    // m_saved holds the quantities as they stand, which leftToShip, Ship All and draftOf read as
    // this shipment's own. The hidden grid gets a copy of each row's cells and key.
    m_saved = m_qty;
    QList<GridRow> rows;
    for (int r = 1; r < vsfgItems->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < ColCount; ++c)
            cells << vsfgItems->textMatrix(r, c);
        rows.append({cells, vsfgItems->rowKey(r)});
    }
    fillGrid(vsfgItemsCopy, lineColumns(), std::move(rows));
}

ShipmentSave::Draft frmShipmentEntry::draftOf(const std::vector<qint64> &qty) const
{
    // Builds the part of a draft that billing needs: charges, percentages and one line per row,
    // with the row's quantity and its snapshot quantity (0 when there is none). Kept rows carry no
    // ordered quantity and no order price.
    ShipmentSave::Draft d;
    d.freight = m_freight;
    d.misc = m_misc;
    d.discountPercent = m_discount;
    d.taxPercent = m_tax;
    d.lines.reserve(m_lines.size());
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Shipments::Line &l = m_lines[i];
        const bool onOrder = m_kinds[i] != RowKind::Kept;
        d.lines.push_back({l.lineNumber, l.item, l.itemName, qty[i], i < m_saved.size() ? m_saved[i] : 0, l.costEach,
            onOrder ? std::optional<qint64>(l.ordered) : std::nullopt,
            onOrder ? std::optional<Money>(l.priceEach) : std::nullopt, l.cubesEach, l.weightEach});
    }
    return d;
}

std::optional<ShipmentSave::Plan> frmShipmentEntry::planOf(const std::vector<qint64> &qty) const
{
    // The order's lines as this window read them.
    QHash<int, Shipments::StoredLine> order;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Shipments::Line &l = m_lines[i];
        if (m_kinds[i] != RowKind::Kept)
            order.insert(l.lineNumber, {l.item, l.ordered, l.shipped, l.priceEach, l.costEach, l.cubesEach, l.weightEach});
    }
    try {
        // The stored billing is passed only when a shipment is open, and the reversed one's only
        // when there is one.
        return ShipmentSave::plan(draftOf(qty), m_own && m_shipmentId ? &*m_own : nullptr,
            m_reversedBilling ? &*m_reversedBilling : nullptr, order);
    } catch (const std::overflow_error &) {
        // Figures beyond what the money type holds give no plan; callers treat that as nothing to
        // show or a quantity that does not hold.
        return std::nullopt;
    } catch (const Refusal &) {
        // A kept line changed: no row lets it, and the save says why.
        return std::nullopt;
    }
}

void frmShipmentEntry::UpdateTotals()
{
    // "This Bill" as the boxes hold it, in cents. A text that is not an amount counts as 0 for
    // the lines' checks, but no total is shown from it, and the save refuses it.
    const std::optional<Money> freight = txtFreight->amount();
    const std::optional<Money> misc = txtMisc->amount();
    m_freight = freight.value_or(Money());
    m_misc = misc.value_or(Money());
    const std::optional<ShipmentSave::Plan> p = planOf(m_qty);
    // With no plan, the rows keep their last figures, and the subtotal and total are blanked.
    if (!p) {
        for (MoneyEdit *box : {txtSubtotal, txtTotal})
            box->clear();
        return;
    }
    // bills[i] is the bill for row i + 1.
    for (size_t i = 0; i < m_lines.size(); ++i)
        showRow(int(i) + 1, p->bills[i]);
    const ShipmentBilling::Figures &f = p->billing.figures;
    txtCubes->setText(plainNumber(f.cubes));
    txtWeight->setText(plainNumber(f.weight));
    txtSubtotal->setText(formatStandard(f.subtotal));
    // The subtotal is shown even when a charge box is unreadable, but the total only when both
    // boxes hold amounts.
    txtTotal->setText(freight && misc ? f.total.toPlainText() : QString());
}

qint64 frmShipmentEntry::leftToShip(int row) const
{
    // Shipped by the other shipments of the line: while editing, this one's saved quantity is
    // its own to change.
    const size_t i = size_t(row - 1);
    const Shipments::Line &l = m_lines[i];
    // Ordered 10 and shipped 6, 2 of them by this shipment while editing: others is 4 and 6 are
    // left. In a new shipment others is 6 and 4 are left.
    const qint64 others = l.shipped - (m_edit && i < m_saved.size() ? m_saved[i] : 0);
    return l.ordered - others;
}

bool frmShipmentEntry::holds(int row, qint64 qty) const
{
    // A line's quantity is a 32-bit number, and its extensions and the shipment's totals must be
    // amounts the money type can hold.
    if (qty > std::numeric_limits<qint32>::max() || qty < std::numeric_limits<qint32>::min())
        return false;
    // The trial uses a copy of the quantities with this row's new value, so m_qty is unchanged
    // when the check fails.
    std::vector<qint64> quantities = m_qty;
    quantities[size_t(row - 1)] = qty;
    return planOf(quantities).has_value();
}

void frmShipmentEntry::afterEditRule(int row)
{
    // Rows outside the lines are ignored; a kept or held row only refreshes the totals.
    if (row < 1 || row > int(m_lines.size()))
        return;
    if (m_kinds[size_t(row - 1)] != RowKind::OrderLine) {
        UpdateTotals();
        return;
    }
    // Whole numbers only: anything else becomes 0, so the value shown is the value posted.
    bool ok = false;
    qint64 qty = vsfgItems->textMatrix(row, ColThisShipment).trimmed().toLongLong(&ok);
    // For example "2.5" or "abc" becomes 0.
    if (!ok)
        qty = 0;
    // Above what is left, the quantity is capped at it after the message; a reversing shipment
    // skips this cap.
    if (!m_reversed && qty > leftToShip(row)) {
        Msg::show(QLatin1String(ShipmentSave::kExcess), QLatin1String(ShipmentSave::kExcessTitle));
        qty = leftToShip(row);
    }
    // A reversing shipment takes back no more than its shipment shipped, and ships nothing.
    if (m_reversedBilling) {
        const Shipments::Line &l = m_lines[size_t(row - 1)];
        const auto it = m_reversedBilling->lines.find(l.lineNumber);
        const qint64 shipped = it != m_reversedBilling->lines.end() && it->second.item == l.item ? it->second.billed.qty : 0;
        // low and high bracket 0 and minus the reversed shipment's quantity. With 3 shipped the
        // range is -3 to 0, so -5 becomes -3 and 2 becomes 0; a line it did not ship allows only
        // 0.
        const qint64 low = std::min<qint64>(0, -shipped), high = std::max<qint64>(0, -shipped);
        if (qty < low || qty > high) {
            Msg::show(QLatin1String(ShipmentSave::kReversalBeyond), QLatin1String(ShipmentSave::kReversalTitle));
            qty = std::clamp(qty, low, high);
        }
    }
    // A quantity that still gives no plan, because it or the resulting figures are out of range,
    // becomes 0.
    if (!holds(row, qty)) {
        Msg::show(NumberText::tooLargeQuantityText(), QStringLiteral("Invalid Quantity"));
        qty = 0;
    }
    m_qty[size_t(row - 1)] = qty;
    UpdateTotals();
}

void frmShipmentEntry::btnShipAll_Click()
{
    // What remains on each line, whatever was typed there before.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_kinds[i] != RowKind::OrderLine)
            continue;
        // Ordered 10, shipped 6, with 2 saved for this shipment while editing, gives 6; a new
        // shipment gets 4. Kept and held rows keep their quantities.
        const qint64 saved = m_edit && i < m_saved.size() ? m_saved[i] : 0;
        m_qty[i] = m_lines[i].ordered - m_lines[i].shipped + saved;
    }
    UpdateTotals();
}

// ---- the save

void frmShipmentEntry::btnSave_Click()
{
    saveShipment();
}

bool frmShipmentEntry::saveShipment()
{
    // Returns false when permission is refused, a required choice is missing, a charge is not an
    // amount, or the save itself fails; true otherwise.
    if (!permitted(QStringLiteral("Shipment Entry")))
        return false;
    // With no lines there is nothing to ship, so this counts as missing quantities.
    if (m_lines.empty() || !m_orderId || cmbOrder->currentText().isEmpty() || cmbLocation->currentText().isEmpty()
        || cmbCustomer->currentText().isEmpty()) {
        Msg::show(QStringLiteral("Customer, Order, Ship From, and Shipment Quantities are required."),
            QStringLiteral("Unable to Save"));
        return false;
    }
    // An empty charge box counts as zero; any other text must read as an amount.
    const auto amount = [](MoneyEdit *box) -> std::optional<Money> {
        const QString text = box->valueText().trimmed();
        return text.isEmpty() ? std::optional<Money>(Money()) : NumberText::readAmount(text);
    };
    if (!amount(txtFreight) || !amount(txtMisc)) {
        Msg::show(QStringLiteral("Freight and Misc. must be amounts."), QStringLiteral("Invalid Entry"));
        return false;
    }
    // Recomputed so that m_freight and m_misc, which draftOf copies, match the boxes.
    UpdateTotals();

    ShipmentSave::Draft d = draftOf(m_qty);
    d.shipmentId = m_shipmentId;
    // Editing counts only when a shipment is open.
    d.editing = m_edit && m_shipmentId.has_value();
    d.orderId = *m_orderId;
    d.customer = cmbCustomer->currentText();
    d.shipDate = dtDate->date();
    d.location = cmbLocation->currentText();
    d.fob = txtFOB->text();
    d.shipMethod = cmbShipMethod->currentText();
    d.trackNumber = txtTrackNumber->text();
    d.memo = txtMemo->text();
    d.shipTo = addressOf(txtShipTo, txtShipAddress1, txtShipAddress2, txtShipCity, cmbShipState, txtShipZip);
    d.billTo = addressOf(txtBillTo, txtBillAddress1, txtBillAddress2, txtBillCity, cmbBillState, txtBillZip);
    // Terms go in only when one is chosen from the list.
    d.terms = cmbTerms->currentIndex() >= 0 ? cmbTerms->currentText() : QString();
    d.openedRevision = m_revision;
    d.openedShipment = m_openedShipment;
    d.openedChangeNumber = m_openedChangeNumber;
    // A reversal names the shipment that was opened.
    if (m_reversed)
        d.reverses = m_openedShipment;
    d.saveBeforeOrder = m_saveBeforeOrder;
    // The scanned rows loaded into the quantities go with the draft.
    d.scanRows = m_bcRows;

    ShipmentSave::Outcome out;
    {
        HourglassGuard hourglass;
        // A false result from guarded ends here, with every marker unchanged.
        if (!guarded([&] { out = ShipmentSave::save(d); }))
            return false;
    }
    // From here the window shows the stored shipment: its id and change number are kept, and the
    // scanned batch is dropped because its rows went with the save.
    m_shipmentId = out.shipmentId;
    m_openedShipment = out.shipmentId;
    m_openedChangeNumber = out.changeNumber;
    m_bcBatch.reset();
    m_bcRows.clear();
    guarded([&] {
        // In an edit the lines are read again and the snapshot rebuilt from the stored quantities,
        // so a further save works from what was just stored.
        loadStored();
        if (m_edit)
            RefreshGrid();
        UpdateShipQuantities();
        if (m_edit)
            CreateCopyGrid();
        UpdateTotals();
    });
    // Printing runs only when the outcome asks for it and a report service exists, with the
    // company's copy counts.
    if (out.printDocuments) {
        if (IReports *reports = Neighbours::reports()) {
            guarded([&] {
                reports->PrintInvoice(out.invoiceId, ReportMode::PrintNow, AppState::CompanySettings.InvoicePrintQty);
                reports->PrintPackingSlip(out.shipmentId, ReportMode::PrintNow, AppState::CompanySettings.PackingSlipPrintQty);
            });
        }
    }
    if (out.openCredits)
        Msg::show(QStringLiteral("This customer has one or more open credits."), QStringLiteral("Open Credits"), Msg::Buttons::OK,
            Msg::Icon::Information);
    // Unless m_saveBeforeOrder is set the window closes; m_closing is set first, so instance() no
    // longer hands it out.
    if (!m_saveBeforeOrder) {
        m_closing = true;
        closeForm();
    }
    return true;
}

// ---- scanned shipments

void frmShipmentEntry::btnLoadBCShip_Click()
{
    if (!MainWindow::isUp())
        return;
    // The dialog gets this window as its owner and takeScannedBatch as what takes the batch; it
    // stays open while that returns false.
    guarded([this] {
        auto *dialog = new frmBCShip;
        dialog->setOwner(this, [this](const ScannedShipments::Batch &b) { return takeScannedBatch(b); });
        MainWindow::addChild(dialog);
    });
}

bool frmShipmentEntry::takeScannedBatch(const ScannedShipments::Batch &batch)
{
    // Which batch is accepted depends on the mode. In Editing, and in a locked new shipment, only
    // a batch of the current order is. In an unlocked new shipment SelectOrder must pick the
    // batch's customer and order, and in Viewing or Reversing none is.
    const qint32 order = qint32(batch.orderId.toLongLong());
    bool taken = false;
    if (m_mode == Mode::Editing) {
        // The edited shipment keeps its order: only a batch of that order adds to it.
        taken = m_orderId && *m_orderId == order;
    } else if (m_mode == Mode::New && !m_locked) {
        taken = SelectOrder(batch.customer, order);
    } else if (m_mode == Mode::New && m_locked) {
        taken = m_orderId && *m_orderId == order;
    }
    if (!taken) {
        Msg::show(QStringLiteral("The scanned shipment's order cannot be loaded here."), QStringLiteral("Invalid Selection"));
        return false;
    }
    // A locked window's lines are read again before loading; in the unlocked case SelectOrder has
    // already filled the order.
    if (m_mode == Mode::New && m_locked)
        FillOrder(order);
    LoadBCShip(batch);
    SetBCShipLoaded(batch);
    return true;
}

void frmShipmentEntry::SetBCShipLoaded(const ScannedShipments::Batch &batch)
{
    m_bcBatch = batch;
}

void frmShipmentEntry::LoadBCShip(const ScannedShipments::Batch &batch)
{
    // Adds each scanned row's quantity to the grid row whose key is its line number, then caps
    // each touched row at what it has left.
    QStringList skipped;
    QList<int> loaded;
    for (const ScannedShipments::Row &r : ScannedShipments::rows(batch.orderId, batch.shipDate)) {
        // A row loaded before is in the lines already.
        if (std::any_of(m_bcRows.cbegin(), m_bcRows.cend(), [&r](const db::LoadedRow &l) { return l.rowId == r.loaded.rowId; }))
            continue;
        // A row without a line number or quantity, or whose number matches no order row or matches
        // a held row, is skipped. Kept rows have negated keys, so a number never finds them.
        const int row = r.lineNumber && r.qty ? vsfgItems->findRowByKey(*r.lineNumber) : -1;
        if (row < 1 || row > int(m_qty.size()) || m_kinds[size_t(row - 1)] != RowKind::OrderLine) {
            skipped << (r.lineText.isEmpty() ? QStringLiteral("(none)") : r.lineText);
            continue;
        }
        // Each taken row is remembered, so a second load of the same batch skips it and the save
        // receives it.
        m_bcRows.push_back(r.loaded);
        m_qty[size_t(row - 1)] += *r.qty;
        if (!loaded.contains(row))
            loaded << row;
    }
    // Scanned quantities meet the same rule as typed ones: a line gets at most what it has left.
    QStringList excess;
    for (int row : loaded) {
        qint64 &qty = m_qty[size_t(row - 1)];
        const qint64 left = leftToShip(row);
        if (qty <= left)
            continue;
        // For example 7 scanned against 5 left sets the row to 5 and lists it as 7 scanned, 5 left
        // to ship.
        excess << QStringLiteral("%1 (line %2): %3 scanned, %4 left to ship")
                      .arg(m_lines[size_t(row - 1)].itemName)
                      .arg(m_lines[size_t(row - 1)].lineNumber)
                      .arg(qty)
                      .arg(left);
        qty = left;
    }
    // Totals come first, then the messages, so the grid already shows the capped quantities.
    UpdateTotals();
    if (!excess.isEmpty())
        Msg::show(QLatin1String(ShipmentSave::kExcess) + QStringLiteral("\n\n") + excess.join(QLatin1Char('\n')),
            QLatin1String(ShipmentSave::kExcessTitle));
    if (!skipped.isEmpty())
        Msg::show(QStringLiteral("These scanned lines are not lines of the order and were not loaded: ")
                      + skipped.join(QStringLiteral(", "))
                      + QStringLiteral(". They are kept for a later load."),
            QStringLiteral("Lines Not Loaded"));
}
