#include "shipping/frmShipmentEntry.h"
#include "admin/core/Locations.h"
#include "admin/core/ReferenceLists.h"
#include "admin/core/Terms.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MessageBox.h"
#include "platform/MoneyEdit.h"
#include "platform/Ui.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/NumberText.h"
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

namespace {
const QString kClosedOrder = QStringLiteral(
    "No shipments can be made for this order.  This order has either been closed or voided.");

// Places a caption and its box on one row of a frame or tab page.
QLabel *caption(QWidget *parent, const char *name, const QString &text, int left, int top, int width)
{
    return label(parent, name, text, left, top + 30, width, Qt::AlignRight);
}

void choose(QComboBox *box, const QString &text)
{
    const QSignalBlocker block(box);
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text, Qt::MatchFixedString));
}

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

void showAddress(
    const db::Address &a, QLineEdit *name, QLineEdit *a1, QLineEdit *a2, QLineEdit *city, QComboBox *state, QLineEdit *zip)
{
    name->setText(a.name);
    a1->setText(a.address1);
    a2->setText(a.address2);
    city->setText(a.city);
    choose(state, a.state);
    zip->setText(a.zip);
}
} // namespace

frmShipmentEntry::frmShipmentEntry(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmShipmentEntry"));
    setWindowTitle(QStringLiteral("Shipment Entry"));

    Frame1 = placeControl<QGroupBox>(this, "Frame1", 120, 0, 4215, 2985);
    Frame1->setTitle(QStringLiteral("Order Info"));
    const int rows[] = {300, 690, 1080, 1470, 1860, 2250, 2640};
    Label1 = caption(Frame1, "Label1", QStringLiteral("Customer"), 90, rows[0], 1365);
    cmbCustomer = placeControl<QComboBox>(Frame1, "cmbCustomer", 1560, rows[0], 2535, 315);
    Label2 = caption(Frame1, "Label2", QStringLiteral("Order Number"), 90, rows[1], 1365);
    cmbOrder = placeControl<QComboBox>(Frame1, "cmbOrder", 1560, rows[1], 2535, 315);
    Label3 = caption(Frame1, "Label3", QStringLiteral("Shipment Date"), 90, rows[2], 1365);
    dtDate = datePicker(Frame1, "dtDate", 1560, rows[2], 1575, 315);
    Label4 = caption(Frame1, "Label4", QStringLiteral("Ship From"), 90, rows[3], 1365);
    cmbLocation = placeControl<QComboBox>(Frame1, "cmbLocation", 1560, rows[3], 2535, 315);
    Label5 = caption(Frame1, "Label5", QStringLiteral("Ship Via"), 90, rows[4], 1365);
    cmbShipMethod = placeControl<QComboBox>(Frame1, "cmbShipMethod", 1560, rows[4], 2535, 315);
    Label6 = caption(Frame1, "Label6", QStringLiteral("Tracking #"), 90, rows[5], 1365);
    txtTrackNumber = placeControl<QLineEdit>(Frame1, "txtTrackNumber", 1560, rows[5], 2535, 315);
    Label7 = caption(Frame1, "Label7", QStringLiteral("Terms"), 90, rows[6], 1365);
    cmbTerms = placeControl<QComboBox>(Frame1, "cmbTerms", 1560, rows[6], 2535, 315);

    SSTab1 = placeControl<QTabWidget>(this, "SSTab1", 4440, 60, 4290, 2925);
    auto *shipPage = new QWidget;
    shipPage->setObjectName(QStringLiteral("SSTab1Page0"));
    auto *billPage = new QWidget;
    billPage->setObjectName(QStringLiteral("SSTab1Page1"));
    SSTab1->addTab(shipPage, QStringLiteral(" Shipping Address"));
    SSTab1->addTab(billPage, QStringLiteral("Billing Address"));
    const int tabRows[] = {120, 510, 900, 1290, 1680, 2070};
    Label8 = caption(shipPage, "Label8", QStringLiteral("Ship To"), 60, tabRows[0], 1035);
    txtShipTo = placeControl<QLineEdit>(shipPage, "txtShipTo", 1200, tabRows[0], 2880, 315);
    Label9 = caption(shipPage, "Label9", QStringLiteral("Address 1"), 60, tabRows[1], 1035);
    txtShipAddress1 = placeControl<QLineEdit>(shipPage, "txtShipAddress1", 1200, tabRows[1], 2880, 315);
    Label10 = caption(shipPage, "Label10", QStringLiteral("Address 2"), 60, tabRows[2], 1035);
    txtShipAddress2 = placeControl<QLineEdit>(shipPage, "txtShipAddress2", 1200, tabRows[2], 2880, 315);
    Label11 = caption(shipPage, "Label11", QStringLiteral("City"), 60, tabRows[3], 1035);
    txtShipCity = placeControl<QLineEdit>(shipPage, "txtShipCity", 1200, tabRows[3], 2880, 315);
    Label12 = caption(shipPage, "Label12", QStringLiteral("State/Zip"), 60, tabRows[4], 1035);
    cmbShipState = placeControl<QComboBox>(shipPage, "cmbShipState", 1200, tabRows[4], 900, 315);
    txtShipZip = placeControl<QLineEdit>(shipPage, "txtShipZip", 2220, tabRows[4], 1860, 315);
    Label13 = caption(shipPage, "Label13", QStringLiteral("FOB"), 60, tabRows[5], 1035);
    txtFOB = placeControl<QLineEdit>(shipPage, "txtFOB", 1200, tabRows[5], 2880, 315);
    Label14 = caption(billPage, "Label14", QStringLiteral("Bill To"), 60, tabRows[0], 1035);
    txtBillTo = placeControl<QLineEdit>(billPage, "txtBillTo", 1200, tabRows[0], 2880, 315);
    Label15 = caption(billPage, "Label15", QStringLiteral("Address 1"), 60, tabRows[1], 1035);
    txtBillAddress1 = placeControl<QLineEdit>(billPage, "txtBillAddress1", 1200, tabRows[1], 2880, 315);
    Label16 = caption(billPage, "Label16", QStringLiteral("Address 2"), 60, tabRows[2], 1035);
    txtBillAddress2 = placeControl<QLineEdit>(billPage, "txtBillAddress2", 1200, tabRows[2], 2880, 315);
    Label17 = caption(billPage, "Label17", QStringLiteral("City"), 60, tabRows[3], 1035);
    txtBillCity = placeControl<QLineEdit>(billPage, "txtBillCity", 1200, tabRows[3], 2880, 315);
    Label18 = caption(billPage, "Label18", QStringLiteral("State/Zip"), 60, tabRows[4], 1035);
    cmbBillState = placeControl<QComboBox>(billPage, "cmbBillState", 1200, tabRows[4], 900, 315);
    txtBillZip = placeControl<QLineEdit>(billPage, "txtBillZip", 2220, tabRows[4], 1860, 315);

    Frame2 = placeControl<QGroupBox>(this, "Frame2", 120, 3060, 3495, 1275);
    Frame2->setTitle(QStringLiteral("Memo"));
    txtMemo = placeControl<MultiLineTextBox>(Frame2, "txtMemo", 120, 270, 3255, 885);
    txtMemo->setMaxLength(254);

    Label19 = label(this, "Label19", QStringLiteral("Order Amt."), 4440, 3060, 1335, Qt::AlignHCenter);
    Label20 = label(this, "Label20", QStringLiteral("Prev. Billed"), 5880, 3060, 1335, Qt::AlignHCenter);
    Label21 = label(this, "Label21", QStringLiteral("This Bill"), 7320, 3060, 1335, Qt::AlignHCenter);
    Label22 = label(this, "Label22", QStringLiteral("Freight"), 3720, 3390, 660, Qt::AlignRight);
    Label23 = label(this, "Label23", QStringLiteral("Misc."), 3720, 3810, 660, Qt::AlignRight);
    txtOrderFreight = placeControl<MoneyEdit>(this, "txtOrderFreight", 4440, 3360, 1335, 315);
    txtPrevFreight = placeControl<MoneyEdit>(this, "txtPrevFreight", 5880, 3360, 1335, 315);
    txtFreight = placeControl<MoneyEdit>(this, "txtFreight", 7320, 3360, 1335, 315);
    txtOrderMisc = placeControl<MoneyEdit>(this, "txtOrderMisc", 4440, 3780, 1335, 315);
    txtPrevMisc = placeControl<MoneyEdit>(this, "txtPrevMisc", 5880, 3780, 1335, 315);
    txtMisc = placeControl<MoneyEdit>(this, "txtMisc", 7320, 3780, 1335, 315);

    const int sixLeft[] = {120, 1560, 3000, 4440, 5880, 7320};
    Label24 = label(this, "Label24", QStringLiteral("Cubes"), sixLeft[0], 4380, 1335, Qt::AlignHCenter);
    Label25 = label(this, "Label25", QStringLiteral("Weight"), sixLeft[1], 4380, 1335, Qt::AlignHCenter);
    Label26 = label(this, "Label26", QStringLiteral("Discount %"), sixLeft[2], 4380, 1335, Qt::AlignHCenter);
    Label27 = label(this, "Label27", QStringLiteral("Tax %"), sixLeft[3], 4380, 1335, Qt::AlignHCenter);
    Label28 = label(this, "Label28", QStringLiteral("Subtotal"), sixLeft[4], 4380, 1335, Qt::AlignHCenter);
    Label29 = label(this, "Label29", QStringLiteral("Total"), sixLeft[5], 4380, 1335, Qt::AlignHCenter);
    txtCubes = placeControl<QLineEdit>(this, "txtCubes", sixLeft[0], 4620, 1335, 315);
    txtWeight = placeControl<QLineEdit>(this, "txtWeight", sixLeft[1], 4620, 1335, 315);
    txtDiscount = placeControl<QLineEdit>(this, "txtDiscount", sixLeft[2], 4620, 1335, 315);
    txtTax = placeControl<QLineEdit>(this, "txtTax", sixLeft[3], 4620, 1335, 315);
    txtSubtotal = placeControl<MoneyEdit>(this, "txtSubtotal", sixLeft[4], 4620, 1335, 315);
    txtTotal = placeControl<MoneyEdit>(this, "txtTotal", sixLeft[5], 4620, 1335, 315);

    Frame3 = placeControl<QGroupBox>(this, "Frame3", 120, 4980, 8610, 1800);
    Frame3->setTitle(QStringLiteral("Shipment Selection"));
    vsfgItems = placeControl<Grid>(Frame3, "vsfgItems", 120, 270, 8370, 1440);
    vsfgItemsCopy = placeControl<Grid>(this, "vsfgItemsCopy", 0, 0, 100, 100);
    vsfgItemsCopy->hide();

    struct ButtonPlace {
        QPushButton **button;
        const char *name;
        const char *text;
        int left, width;
    };
    const ButtonPlace buttons[] = {{&btnLoadBCShip, "btnLoadBCShip", "Load BC Ship", 240, 1335},
        {&btnOrder, "btnOrder", "Order", 1680, 1095}, {&btnEdit, "btnEdit", "Edit", 2880, 1095},
        {&btnReverse, "btnReverse", "Reverse", 4080, 1095}, {&btnShipAll, "btnShipAll", "Ship All", 5280, 1095},
        {&btnSave, "btnSave", "Save", 6480, 1095}, {&btnExit, "btnExit", "Exit", 7680, 1095}};
    for (const ButtonPlace &b : buttons) {
        *b.button = placeControl<QPushButton>(this, b.name, b.left, 6840, b.width, 375);
        (*b.button)->setText(QString::fromLatin1(b.text));
    }

    for (QLabel *l : {Label1, Label2, Label3, Label4, Label5, Label6, Label7})
        makeRoomForCaption(l);
    for (QLabel *l : {Label8, Label9, Label10, Label11, Label12, Label13, Label14, Label15, Label16, Label17, Label18})
        makeRoomForCaption(l);
    for (QComboBox *c : {cmbCustomer, cmbOrder, cmbLocation, cmbShipMethod, cmbTerms, cmbShipState, cmbBillState})
        ignoreWheel(c);
    for (QComboBox *c : {cmbCustomer, cmbOrder, cmbLocation, cmbShipMethod, cmbShipState, cmbBillState})
        installTypeAhead(c);
    selectAllOnFocus({txtFOB, txtShipTo, txtFreight});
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

    connect(cmbCustomer, &QComboBox::activated, this, [this] { guarded([this] { customerChosen(); }); });
    connect(cmbOrder, &QComboBox::activated, this, [this] { guarded([this] { orderChosen(); }); });
    onFocusLeave(txtMemo, [this] {
        if (txtMemo->text().size() > 250) {
            Msg::show(QStringLiteral("This field can only be up to 250 characters."), QStringLiteral("Too Much Data"));
            returnFocus(txtMemo);
        }
    });
    for (MoneyEdit *box : {txtFreight, txtMisc})
        onFocusLeave(box, [this] { UpdateTotals(); });
    connect(vsfgItems, &Grid::beforeEdit, this, [this](int, int col, bool &cancel) {
        if (col != ColThisShipment || !(m_mode == Mode::New || m_mode == Mode::Editing))
            cancel = true;
    });
    connect(vsfgItems, &Grid::afterEdit, this, [this](int row, int col) {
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
    return {txtOrderFreight, txtOrderMisc, txtPrevFreight, txtPrevMisc, txtDiscount, txtSubtotal, txtTax, txtTotal, txtCubes,
        txtWeight};
}

QList<QWidget *> frmShipmentEntry::inputControls() const
{
    return {cmbCustomer, cmbOrder, dtDate, cmbLocation, cmbShipMethod, txtTrackNumber, cmbTerms, txtShipTo, txtShipAddress1,
        txtShipAddress2, txtShipCity, cmbShipState, txtShipZip, txtFOB, txtBillTo, txtBillAddress1, txtBillAddress2, txtBillCity,
        cmbBillState, txtBillZip, txtMemo, txtFreight, txtMisc, btnLoadBCShip, btnOrder, btnEdit, btnReverse, btnShipAll,
        btnSave};
}

void frmShipmentEntry::setMode(Mode mode)
{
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
    if (mode == Mode::Editing || m_locked || m_newShipmentDone) {
        cmbCustomer->setEnabled(false);
        cmbOrder->setEnabled(false);
    }
    SSTab1->setEnabled(true);
    vsfgItems->setEnabled(true);
    btnExit->setEnabled(true);
}

void frmShipmentEntry::resetMarkers()
{
    m_edit = false;
    m_reversed = false;
    m_saveBeforeOrder = false;
    m_revision.reset();
    m_openedShipment.reset();
    m_openedChangeNumber = 0;
    m_saved.clear();
    vsfgItemsCopy->setRows(0);
    m_bcBatch.reset();
}

void frmShipmentEntry::showAmount(MoneyEdit *box, Money amount)
{
    box->setText(amount.toPlainText());
}

void frmShipmentEntry::closeEvent(QCloseEvent *event)
{
    ChildForm::closeEvent(event);
    if (event->isAccepted())
        m_closing = true;
}

// ---- choosing the customer and the order

void frmShipmentEntry::customerChosen()
{
    if (m_newShipmentDone)
        return;
    ClearForm();
    m_bcBatch.reset();
    const QString customer = cmbCustomer->currentText();
    if (customer.isEmpty())
        return;
    const QSignalBlocker block(cmbOrder);
    for (const Shipments::OrderChoice &o : Shipments::shippableOrders(customer))
        cmbOrder->addItem(o.label, o.id);
    cmbOrder->setCurrentIndex(-1);
}

void frmShipmentEntry::ClearForm()
{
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
    m_totals = {};
    m_lines.clear();
    m_qty.clear();
    vsfgItems->setRows(0);
}

void frmShipmentEntry::orderChosen()
{
    if (m_newShipmentDone || cmbOrder->currentIndex() < 0)
        return;
    m_bcBatch.reset();
    m_orderId = qint32(cmbOrder->currentData().toLongLong());
    FillOrder(*m_orderId);
}

void frmShipmentEntry::FillOrder(qint32 order)
{
    if (m_newShipmentDone || cmbOrder->currentIndex() < 0)
        return;
    HourglassGuard hourglass;
    if (const std::optional<Shipments::OrderHeader> h = Shipments::order(order)) {
        m_orderId = order;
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
        const Shipments::Billed prev = Shipments::billed(order);
        showAmount(txtPrevFreight, prev.freight);
        showAmount(txtPrevMisc, prev.misc);
        showAmount(txtFreight, h->freight - prev.freight);
        showAmount(txtMisc, h->misc - prev.misc);
    }
    RefreshGrid();
    UpdateTotals();
}

void frmShipmentEntry::NewShipment(qint32 order)
{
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
        chooseStoredEntry(cmbCustomer, h->customer);
        customerChosen();
        {
            const QSignalBlocker block(cmbOrder);
            cmbOrder->clear();
            cmbOrder->addItem(Shipments::orderLabel(h->orderNumber, h->orderDate), order);
            cmbOrder->setCurrentIndex(0);
        }
        m_locked = true;
        cmbCustomer->setEnabled(false);
        cmbOrder->setEnabled(false);
        orderChosen();
        UpdateTotals();
    });
}

bool frmShipmentEntry::SelectOrder(const QString &customer, qint32 order)
{
    bool chosen = false;
    guarded([&] {
        if (m_newShipmentDone || m_locked)
            return;
        if (cmbCustomer->findText(customer, Qt::MatchFixedString) < 0)
            return;
        choose(cmbCustomer, customer);
        customerChosen();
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
    static const QList<GridColumn> columns = {{.caption = QStringLiteral("#")}, {.caption = QStringLiteral("Item")},
        {.caption = QStringLiteral("Part No.")}, {.caption = QStringLiteral("Category")}, {.caption = QStringLiteral("Ordered")},
        {.caption = QStringLiteral("Total Shipped")}, {.caption = QStringLiteral("This Shipment"), .editable = true},
        {.caption = QStringLiteral("Price Each"), .format = QStringLiteral("$#,###.##")},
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
    m_qty.assign(m_lines.size(), 0);
    // Each row keeps its order line's number: the save and a scanned batch find lines by it.
    QList<GridRow> rows;
    rows.reserve(qsizetype(m_lines.size()));
    for (const Shipments::Line &l : m_lines)
        rows.append(
            {{QString::number(l.lineNumber), cellText(l.itemName), cellText(l.partNumber), cellText(l.category),
                 QString::number(l.ordered), QString::number(l.shipped), QStringLiteral("0"), l.priceEach.toPlainText(),
                 (l.priceEach * l.shipped).toPlainText(), plainNumber(l.cubesEach), plainNumber(l.cubesEach * double(l.shipped)),
                 plainNumber(l.weightEach), plainNumber(l.weightEach * double(l.shipped)), QString::number(l.item),
                 cellText(l.description), l.costEach.toPlainText(), QStringLiteral("0")},
                l.lineNumber});
    fillGrid(vsfgItems, lineColumns(), std::move(rows));
}

void frmShipmentEntry::setQty(int row, qint64 qty)
{
    const size_t i = size_t(row - 1);
    m_qty[i] = qty;
    const Shipments::Line &l = m_lines[i];
    vsfgItems->setTextMatrix(row, ColThisShipment, QString::number(qty));
    vsfgItems->setTextMatrix(row, ColPriceExt, (l.priceEach * qty).toPlainText());
    vsfgItems->setTextMatrix(row, ColCubesExt, plainNumber(l.cubesEach * double(qty)));
    vsfgItems->setTextMatrix(row, ColWeightExt, plainNumber(l.weightEach * double(qty)));
    vsfgItems->setTextMatrix(row, ColCostExt, (l.costEach * qty).toPlainText());
}

void frmShipmentEntry::UpdateShipQuantities()
{
    if (!m_shipmentId)
        return;
    // By the order line's number: one item may stand on several lines.
    const QHash<int, qint64> stored = Shipments::storedQuantities(*m_shipmentId);
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (stored.contains(m_lines[i].lineNumber))
            setQty(int(i) + 1, stored.value(m_lines[i].lineNumber));
}

void frmShipmentEntry::CreateCopyGrid()
{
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

void frmShipmentEntry::UpdateTotals()
{
    // "This Bill" as typed; a text that is not an amount counts as 0 here and refuses the save.
    m_freight = NumberText::readAmount(txtFreight->valueText()).value_or(Money());
    m_misc = NumberText::readAmount(txtMisc->valueText()).value_or(Money());
    std::vector<Shipments::LineAmounts> amounts;
    amounts.reserve(m_lines.size());
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Shipments::Line &l = m_lines[i];
        amounts.push_back({m_qty[i], l.priceEach, l.costEach, l.cubesEach, l.weightEach});
        setQty(int(i) + 1, m_qty[i]);
    }
    m_totals = Shipments::totals(amounts, m_freight, m_misc, m_discount, m_tax);
    txtCubes->setText(plainNumber(m_totals.cubes));
    txtWeight->setText(plainNumber(m_totals.weight));
    txtSubtotal->setText(formatStandard(m_totals.subtotal));
    txtTotal->setText(m_totals.total.toPlainText());
}

qint64 frmShipmentEntry::leftToShip(int row) const
{
    // Shipped by the other shipments of the line: while editing, this one's saved quantity is
    // its own to change.
    const size_t i = size_t(row - 1);
    const Shipments::Line &l = m_lines[i];
    const qint64 others = l.shipped - (m_edit && i < m_saved.size() ? m_saved[i] : 0);
    return l.ordered - others;
}

void frmShipmentEntry::afterEditRule(int row)
{
    if (row < 1 || row > int(m_lines.size()))
        return;
    // Whole numbers only: anything else becomes 0, so the value shown is the value posted.
    bool ok = false;
    qint64 qty = vsfgItems->textMatrix(row, ColThisShipment).trimmed().toLongLong(&ok);
    if (!ok)
        qty = 0;
    if (!m_reversed && qty > leftToShip(row)) {
        Msg::show(QLatin1String(ShipmentSave::kExcess), QLatin1String(ShipmentSave::kExcessTitle));
        qty = leftToShip(row);
    }
    m_qty[size_t(row - 1)] = qty;
    UpdateTotals();
}

void frmShipmentEntry::btnShipAll_Click()
{
    // What remains on each line, whatever was typed there before.
    for (size_t i = 0; i < m_lines.size(); ++i) {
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
    if (!permitted(QStringLiteral("Shipment Entry")))
        return false;
    if (m_lines.empty() || !m_orderId || cmbOrder->currentText().isEmpty() || cmbLocation->currentText().isEmpty()
        || cmbCustomer->currentText().isEmpty()) {
        Msg::show(QStringLiteral("Customer, Order, Ship From, and Shipment Quantities are required."),
            QStringLiteral("Unable to Save"));
        return false;
    }
    const auto amount = [](MoneyEdit *box) -> std::optional<Money> {
        const QString text = box->valueText().trimmed();
        return text.isEmpty() ? std::optional<Money>(Money()) : NumberText::readAmount(text);
    };
    if (!amount(txtFreight) || !amount(txtMisc)) {
        Msg::show(QStringLiteral("Freight and Misc. must be amounts."), QStringLiteral("Invalid Entry"));
        return false;
    }
    UpdateTotals();

    ShipmentSave::Draft d;
    d.shipmentId = m_shipmentId;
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
    d.freight = m_freight;
    d.misc = m_misc;
    d.discountPercent = m_discount;
    d.taxPercent = m_tax;
    d.totals = m_totals;
    d.terms = cmbTerms->currentIndex() >= 0 ? cmbTerms->currentText() : QString();
    d.openedRevision = m_revision;
    d.openedShipment = m_openedShipment;
    d.openedChangeNumber = m_openedChangeNumber;
    d.saveBeforeOrder = m_saveBeforeOrder;
    if (m_bcBatch)
        d.scanBatch = ShipmentSave::ScanBatch{m_bcBatch->orderId, m_bcBatch->shipDate};
    for (size_t i = 0; i < m_lines.size(); ++i)
        d.lines.push_back({m_lines[i].lineNumber, m_lines[i].item, m_lines[i].itemName, m_qty[i],
            i < m_saved.size() ? m_saved[i] : 0, m_lines[i].costEach, m_lines[i].ordered, m_lines[i].priceEach});

    ShipmentSave::Outcome out;
    {
        HourglassGuard hourglass;
        if (!guarded([&] { out = ShipmentSave::save(d); }))
            return false;
    }
    m_shipmentId = out.shipmentId;
    m_openedShipment = out.shipmentId;
    m_openedChangeNumber = out.changeNumber;
    m_bcBatch.reset();
    guarded([&] {
        if (m_edit)
            RefreshGrid();
        UpdateShipQuantities();
        if (m_edit)
            CreateCopyGrid();
        UpdateTotals();
    });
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
    if (!m_saveBeforeOrder) {
        m_closing = true;
        closeForm();
    }
    return true;
}

// ---- stored shipments

void frmShipmentEntry::OpenShipment(std::optional<qint32> shipment)
{
    guarded([&] {
        // A re-used window starts from nothing of the document it held.
        resetMarkers();
        m_newShipmentDone = true;
        setMode(Mode::Viewing);
        if (!shipment)
            return;
        const std::optional<Shipments::StoredShipment> s = Shipments::shipment(*shipment);
        if (!s)
            return;
        HourglassGuard hourglass;
        if (!s->customer.isEmpty())
            chooseStoredEntry(cmbCustomer, s->customer);
        {
            const QSignalBlocker block(cmbOrder);
            cmbOrder->clear();
            cmbOrder->addItem(Shipments::orderLabel(s->orderNumber, s->orderDate), s->orderId);
            cmbOrder->setCurrentIndex(0);
        }
        m_orderId = s->orderId;
        if (!s->location.isEmpty())
            chooseStoredEntry(cmbLocation, s->location);
        else
            choose(cmbLocation, QString());
        m_location = s->location;
        dtDate->setDate(s->shipDate.isValid() ? s->shipDate : Clock::today());
        m_shipmentId = s->id;
        m_discount = s->discountPercent;
        m_tax = s->taxPercent;
        txtDiscount->setText(plainNumber(m_discount));
        txtTax->setText(plainNumber(m_tax));
        m_revision = s->revision;
        m_openedShipment = s->id;
        m_openedChangeNumber = s->changeNumber;
        txtTrackNumber->setText(s->trackNumber);
        showAmount(txtOrderFreight, s->orderFreight);
        showAmount(txtOrderMisc, s->orderMisc);
        showAmount(txtFreight, s->freight);
        showAmount(txtMisc, s->misc);
        choose(cmbShipMethod, s->shipMethod);
        showAddress(s->shipTo, txtShipTo, txtShipAddress1, txtShipAddress2, txtShipCity, cmbShipState, txtShipZip);
        showAddress(s->billTo, txtBillTo, txtBillAddress1, txtBillAddress2, txtBillCity, cmbBillState, txtBillZip);
        txtFOB->setText(s->fob);
        txtMemo->setText(s->memo);
        choose(cmbTerms, s->termName);
        const Shipments::Billed prev = Shipments::billed(s->orderId, s->id);
        showAmount(txtPrevFreight, prev.freight);
        showAmount(txtPrevMisc, prev.misc);
        RefreshGrid();
        UpdateShipQuantities();
        UpdateTotals();
        // A shipment already reversed (or reversed by another one) cannot be taken back again.
        btnReverse->setEnabled(Shipments::reversible(s->id));
    });
}

void frmShipmentEntry::btnEdit_Click()
{
    if (m_mode != Mode::Viewing || !m_shipmentId)
        return;
    if (!Msg::askYesNo(QStringLiteral("Are you sure you want to Edit this shipment?"),
            QStringLiteral("Edit Shipment Confirmation"), Msg::Icon::None))
        return;
    setMode(Mode::Editing);
    CreateCopyGrid();
    m_edit = true;
}

void frmShipmentEntry::btnReverse_Click()
{
    if (m_mode != Mode::Viewing || !m_shipmentId || !btnReverse->isEnabled())
        return;
    if (!Msg::askYesNo(QStringLiteral("Are you sure you want to Reverse this shipment?"),
            QStringLiteral("Reverse Shipment Confirmation"), Msg::Icon::None))
        return;
    m_reversed = true;
    m_edit = false;
    m_shipmentId.reset();
    showAmount(txtFreight, -m_freight);
    showAmount(txtMisc, -m_misc);
    for (qint64 &q : m_qty)
        q = -q;
    UpdateTotals();
    setMode(Mode::Reversing);
}

void frmShipmentEntry::btnOrder_Click()
{
    if (m_mode != Mode::Editing || !m_shipmentId || !m_orderId)
        return;
    // Its unsaved work would be replaced by this order.
    if (MainWindow::findWindow(QStringLiteral("frmOrderEntry"))) {
        Msg::show(QStringLiteral("Close Sales Order Entry before opening this shipment's order."),
            QStringLiteral("Sales Order Entry Open"));
        return;
    }
    if (m_qty != m_saved
        && Msg::askYesNo(QStringLiteral("Opening this shipment's order will refresh this shipment. Would you like to save changes "
                                        "before opening this order?"),
            QStringLiteral("Save Changes Confirmation"), Msg::Icon::None)) {
        m_saveBeforeOrder = true;
        saveShipment();
    }
    OpenShipmentOrder();
}

void frmShipmentEntry::OpenShipmentOrder()
{
    guarded([this] {
        IOrderEntry *orders = Neighbours::orderEntry();
        if (!orders || !m_orderId || !m_shipmentId)
            return;
        orders->OpenOrder(*m_orderId);
        Neighbours::OrderEntryFromShipment = true;
        orders->setShipNum(*m_shipmentId);
    });
}

void frmShipmentEntry::RefreshAfterOrderEntry(qint32 shipment)
{
    frmShipmentEntry *shown = this;
    if (m_mode == Mode::Editing && m_edit && m_shipmentId == shipment) {
        const bool refreshed = guarded([this] {
            RefreshGrid();
            UpdateShipQuantities();
            CreateCopyGrid();
            UpdateTotals();
        });
        if (refreshed)
            saveShipment();
        if (m_closing)
            shown = instance(true);
    }
    if (shown)
        shown->OpenShipment(shipment);
}

// ---- scanned shipments

void frmShipmentEntry::btnLoadBCShip_Click()
{
    if (!MainWindow::isUp())
        return;
    guarded([this] {
        auto *dialog = new frmBCShip;
        dialog->setOwner(this, [this](const ScannedShipments::Batch &b) { return takeScannedBatch(b); });
        MainWindow::addChild(dialog);
    });
}

bool frmShipmentEntry::takeScannedBatch(const ScannedShipments::Batch &batch)
{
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
    QStringList skipped;
    QList<int> loaded;
    for (const ScannedShipments::Row &r : ScannedShipments::rows(batch.orderId, batch.shipDate)) {
        const int row = r.lineNumber && r.qty ? vsfgItems->findRowByKey(*r.lineNumber) : -1;
        if (row < 1 || row > int(m_qty.size())) {
            skipped << (r.lineText.isEmpty() ? QStringLiteral("(none)") : r.lineText);
            continue;
        }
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
        excess << QStringLiteral("%1 (line %2): %3 scanned, %4 left to ship")
                      .arg(m_lines[size_t(row - 1)].itemName)
                      .arg(m_lines[size_t(row - 1)].lineNumber)
                      .arg(qty)
                      .arg(left);
        qty = left;
    }
    UpdateTotals();
    if (!excess.isEmpty())
        Msg::show(QLatin1String(ShipmentSave::kExcess) + QStringLiteral("\n\n") + excess.join(QLatin1Char('\n')),
            QLatin1String(ShipmentSave::kExcessTitle));
    if (!skipped.isEmpty())
        Msg::show(QStringLiteral("These scanned lines are not lines of the order and were not loaded: ")
                      + skipped.join(QStringLiteral(", ")),
            QStringLiteral("Lines Not Loaded"));
}
