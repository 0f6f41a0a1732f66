/*
 * Builds and runs the sales order entry window: a tabbed header (order, billing, shipping, memo),
 * a line-entry frame with the item grid, the order total and payment frames, and a row of buttons
 * along the bottom. The constructor creates every widget, including hidden boxes that hold state
 * as text, and only then wires the handlers, which capture those widgets. loadActions fills the
 * lists and the grid when the window opens. The order's lines live in m_lines; showLines and
 * showRow copy them into vsfgItems, and UpdateTotals recomputes the totals from m_lines and the
 * freight, miscellaneous, discount and tax boxes. Choosing a customer clears the header and
 * refills it from that customer's record, unless keepsItsCustomer refuses the change; other
 * windows use setShipNum, MakeContainerOrder and showsStoredOrder, and closeActions refreshes them
 * as this window closes.
 */
#include "orders/frmOrderEntry.h"

#include "orders/OrderEntryText.h"
#include "orders/frmOrderNavigator.h"

#include "admin/core/Locations.h"
#include "admin/core/ReferenceLists.h"
#include "admin/core/Terms.h"
#include "admin/core/Users.h"
#include "customers/core/Customers.h"
#include "customers/core/RetainedPrices.h"
#include "inventory/core/Items.h"
#include "inventory/core/Kits.h"
#include "inventory/core/StockLedger.h"
#include "orders/core/SalesOrders.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MessageBox.h"
#include "platform/MoneyEdit.h"
#include "platform/PhoneEdit.h"
#include "platform/Ui.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/NumberText.h"
#include "platform/MainWindow.h"
#include "platform/TypeAhead.h"
#include "platform/core/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <cmath>
#include <limits>

using namespace OrderEntryText;

namespace {

// Makes an invisible, named line edit owned by the form, so it is deleted with the form; it holds
// a value as text rather than showing it, and `text` gives its starting contents.
QLineEdit *hiddenBox(QWidget *parent, const char *name, const QString &text = {})
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setText(text);
    box->hide();
    return box;
}

} // namespace

// The order of steps matters: the tabs, line entry, totals, buttons and hidden boxes must all
// exist before connectHandlers, because its lambdas and connections capture these pointers.
frmOrderEntry::frmOrderEntry(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmOrderEntry"));
    setWindowTitle(QStringLiteral("Sales Order Entry"));

    tbsInfo = placeControl<QTabWidget>(this, "tbsInfo", 120, 120, 11595, 2535);
    auto *orderTab = new QWidget;
    auto *billTab = new QWidget;
    auto *shipTab = new QWidget;
    auto *memoTab = new QWidget;
    tbsInfo->addTab(orderTab, QStringLiteral("Order Information"));
    tbsInfo->addTab(billTab, QStringLiteral("Billing Information"));
    tbsInfo->addTab(shipTab, QStringLiteral("Shipping Information"));
    tbsInfo->addTab(memoTab, QStringLiteral("Memo "));
    // The same builder serves both address tabs; the flag picks the billing set of boxes or the
    // shipping set, laid out in identical places.
    buildOrderTab(orderTab);
    buildAddressTab(billTab, true);
    buildAddressTab(shipTab, false);
    txtMemo = placeControl<MultiLineTextBox>(memoTab, "txtMemo", 120, 120, 11235, 1935);
    // Memo text is cut at 254 characters as it is typed.
    txtMemo->setMaxLength(254);

    buildLineEntry();
    buildTotals();
    buildButtons();

    // Hidden state the save and the other windows read and write.
    txtDownPaymentID = hiddenBox(this, "txtDownPaymentID");
    txtShipNum = hiddenBox(this, "txtShipNum");
    txtAddedFromPO = hiddenBox(this, "txtAddedFromPO");
    txtLocationOE = hiddenBox(this, "txtLocationOE");
    txtItemID = hiddenBox(this, "txtItemID");
    txtCostEach = hiddenBox(this, "txtCostEach");
    txtCostExt = hiddenBox(this, "txtCostExt");
    txtCategory = hiddenBox(this, "txtCategory");
    // Unlike the other hidden boxes, these two start at "0" instead of empty.
    txtVendorPartNumber = hiddenBox(this, "txtVendorPartNumber", QStringLiteral("0"));
    txtShipped = hiddenBox(this, "txtShipped", QStringLiteral("0"));
    txtCubesEach = hiddenBox(this, "txtCubesEach");
    txtWeightEach = hiddenBox(this, "txtWeightEach");
    txtTotalCost = hiddenBox(this, "txtTotalCost");
    // Not shown on screen; customerChosen sets it from the customer's retainItemPrice and
    // ClearForm unchecks it.
    chkPriceHistory = new QCheckBox(this);
    chkPriceHistory->setObjectName(QStringLiteral("chkPriceHistory"));
    chkPriceHistory->hide();
    chkShip = new QCheckBox(this);
    chkShip->setObjectName(QStringLiteral("chkShip"));
    chkShip->hide();
    // A hidden list parallel to cmbSalesRep: entry i holds the number of the rep named at entry i,
    // so both lists must always have the same length and order (fillLists and chooseRep keep them
    // so).
    cmbSalesRepID = new QComboBox(this);
    cmbSalesRepID->setObjectName(QStringLiteral("cmbSalesRepID"));
    cmbSalesRepID->hide();

    // Must come after all widgets exist, including cmbSalesRepID above, which it connects to
    // cmbSalesRep.
    connectHandlers();
    connectOrderCommands();
}

// Lays the order tab out in three columns of right-aligned captions and controls; each caption
// sits 60 below its control's top (e.g. 180 against 120) so its text lines up with the box.
void frmOrderEntry::buildOrderTab(QWidget *tab)
{
    label(tab, "lblCustomerCaption", QStringLiteral("Customer"), 120, 180, 1095, Qt::AlignRight);
    cmbCustomer = placeControl<QComboBox>(tab, "cmbCustomer", 1320, 120, 3255, 315);
    label(tab, "lblOrderNumberCaption", QStringLiteral("PO Number"), 120, 540, 1095, Qt::AlignRight);
    txtOrderNumber = placeControl<QLineEdit>(tab, "txtOrderNumber", 1320, 510, 3255, 315);
    // Each free-text header box is passed to limitToColumn together with its Orders column.
    limitToColumn(txtOrderNumber, "Orders", "OrderNumber");
    label(tab, "lblTermsCaption", QStringLiteral("Terms"), 120, 900, 1095, Qt::AlignRight);
    cmbTerms = placeControl<QComboBox>(tab, "cmbTerms", 1320, 870, 3255, 315);
    label(tab, "lblSalesRepCaption", QStringLiteral("Sales Rep"), 120, 1260, 1095, Qt::AlignRight);
    cmbSalesRep = placeControl<QComboBox>(tab, "cmbSalesRep", 1320, 1230, 3255, 315);
    label(tab, "lblSalesTypeCaption", QStringLiteral("Sales Type"), 120, 1620, 1095, Qt::AlignRight);
    cmbSalesType = placeControl<QComboBox>(tab, "cmbSalesType", 1320, 1590, 1335, 315);
    label(tab, "lblProductCategoryCaption", QStringLiteral("Prod. Cat."), 2700, 1620, 1035, Qt::AlignRight);
    cmbProductCategory = placeControl<QComboBox>(tab, "cmbProductCategory", 3840, 1590, 735, 315);
    // Product category is a typed list tied to Orders.ProductCategory, not a plain pick list;
    // ClearForm therefore clears its edit text as well as its index.
    makeTypedList(cmbProductCategory);
    limitToColumn(cmbProductCategory, "Orders", "ProductCategory");

    label(tab, "lblOrderDateCaption", QStringLiteral("Order Date"), 4700, 180, 1410, Qt::AlignRight);
    dtOrderDate = datePicker(tab, "dtOrderDate", 6180, 120, 1515, 315);
    label(tab, "lblLocationCaption", QStringLiteral("Ship From"), 4700, 540, 1410, Qt::AlignRight);
    cmbLocationOE = placeControl<QComboBox>(tab, "cmbLocationOE", 6180, 510, 1515, 315);
    label(tab, "lblShipMethodCaption", QStringLiteral("Ship Method"), 4700, 900, 1410, Qt::AlignRight);
    cmbShipMethod = placeControl<QComboBox>(tab, "cmbShipMethod", 6180, 870, 1515, 315);
    label(tab, "lblReqShipDateCaption", QStringLiteral("Req. Ship Date"), 4700, 1260, 1410, Qt::AlignRight);
    txtReqShipDate = placeControl<QLineEdit>(tab, "txtReqShipDate", 6180, 1230, 1515, 315);
    limitToColumn(txtReqShipDate, "Orders", "RequestedShipDate");
    label(tab, "lblReqDeliveryDateCaption", QStringLiteral("Req. Del. Date "), 4700, 1620, 1410, Qt::AlignRight);
    txtReqDeliveryDate = placeControl<QLineEdit>(tab, "txtReqDeliveryDate", 6180, 1590, 1515, 315);
    limitToColumn(txtReqDeliveryDate, "Orders", "RequestedDeliveryDate");

    label(tab, "lblFOBCaption", QStringLiteral("FOB"), 7800, 180, 975, Qt::AlignRight);
    txtFOB = placeControl<QLineEdit>(tab, "txtFOB", 8880, 120, 1215, 315);
    limitToColumn(txtFOB, "Orders", "FOB");
    label(tab, "lblShipDateCaption", QStringLiteral("Ship Date"), 7800, 540, 975, Qt::AlignRight);
    txtShipDate = placeControl<QLineEdit>(tab, "txtShipDate", 8880, 510, 1215, 315);
    limitToColumn(txtShipDate, "Orders", "ShipDate");
    label(tab, "lblETACaption", QStringLiteral("ETA"), 7800, 900, 975, Qt::AlignRight);
    txtETA = placeControl<QLineEdit>(tab, "txtETA", 8880, 870, 1215, 315);
    limitToColumn(txtETA, "Orders", "ETA");
    label(tab, "lblStatusCaption", QStringLiteral("Status"), 7800, 1260, 975, Qt::AlignRight);
    lblStatus = placeControl<QLabel>(tab, "lblStatus", 8880, 1230, 1575, 315);
    lblStatus->setFrameShape(QFrame::Panel);
    lblStatus->setFrameShadow(QFrame::Sunken);
    label(tab, "lblIDCaption", QStringLiteral("ID"), 7800, 1620, 975, Qt::AlignRight);
    lblID = placeControl<QLabel>(tab, "lblID", 8880, 1590, 1215, 315);
    lblID->setFrameShape(QFrame::Panel);
    lblID->setFrameShadow(QFrame::Sunken);
}

// Two lambdas place the rows: box puts an address field at left 1320, width 4095, and phone puts a
// contact, phone or fax field at left 6600, width 2055, both on the same rows 120, 480 and 840.
// Each caption's name is the control's name plus "Caption", e.g. "txtBillTo" gives
// "txtBillToCaption", and it sits 60 below the control's top.
void frmOrderEntry::buildAddressTab(QWidget *tab, bool bill)
{
    const char *table = "Orders";
    auto box = [&](const char *name, const char *column, const QString &caption, int top) {
        label(tab, (QByteArray(name) + "Caption").constData(), caption, 120, top + 60, 1095, Qt::AlignRight);
        auto *b = placeControl<QLineEdit>(tab, name, 1320, top, 4095, 315);
        limitToColumn(b, table, column);
        return b;
    };
    auto phone = [&](const char *name, const char *column, const QString &caption, int top) {
        label(tab, (QByteArray(name) + "Caption").constData(), caption, 5520, top + 60, 975, Qt::AlignRight);
        auto *b = placeControl<PhoneEdit>(tab, name, 6600, top, 2055, 315);
        limitToColumn(b, table, column);
        return b;
    };
    if (bill) {
        txtBillTo = box("txtBillTo", "BillTo", QStringLiteral("Bill To"), 120);
        txtBillAddress1 = box("txtBillAddress1", "BillToAddress1", QStringLiteral("Address 1"), 480);
        txtBillAddress2 = box("txtBillAddress2", "BillToAddress2", QStringLiteral("Address 2"), 840);
        txtBillCity = box("txtBillCity", "BillToCity", QStringLiteral("City"), 1200);
        // State and zip share the fifth row: the state list at 1320 and the zip box right after it
        // at 2400.
        label(tab, "lblBillStateCaption", QStringLiteral("State/Zip"), 120, 1620, 1095, Qt::AlignRight);
        cmbBillState = placeControl<QComboBox>(tab, "cmbBillState", 1320, 1560, 975, 315);
        txtBillZip = placeControl<QLineEdit>(tab, "txtBillZip", 2400, 1560, 1575, 315);
        limitToColumn(txtBillZip, table, "BillToZip");
        txtBillContact = phone("txtBillContact", "BillToContact", QStringLiteral("Contact"), 120);
        txtBillPhone = phone("txtBillPhone", "BillToPhone", QStringLiteral("Phone"), 480);
        txtBillFax = phone("txtBillFax", "BillToFax", QStringLiteral("Fax"), 840);
    } else {
        txtShipTo = box("txtShipTo", "ShipTo", QStringLiteral("Ship To"), 120);
        txtShipAddress1 = box("txtShipAddress1", "ShipToAddress1", QStringLiteral("Address 1"), 480);
        txtShipAddress2 = box("txtShipAddress2", "ShipToAddress2", QStringLiteral("Address 2"), 840);
        txtShipCity = box("txtShipCity", "ShipToCity", QStringLiteral("City"), 1200);
        label(tab, "lblShipStateCaption", QStringLiteral("State/Zip"), 120, 1620, 1095, Qt::AlignRight);
        cmbShipState = placeControl<QComboBox>(tab, "cmbShipState", 1320, 1560, 975, 315);
        txtShipZip = placeControl<QLineEdit>(tab, "txtShipZip", 2400, 1560, 1575, 315);
        limitToColumn(txtShipZip, table, "ShipToZip");
        txtShipContact = phone("txtShipContact", "ShipToContact", QStringLiteral("Contact"), 120);
        txtShipPhone = phone("txtShipPhone", "ShipToPhone", QStringLiteral("Phone"), 480);
        txtShipFax = phone("txtShipFax", "ShipToFax", QStringLiteral("Fax"), 840);
    }
}

// The line-entry frame starts at top 2700, just below the tabs, which end at 120 + 2535 = 2655;
// the kit list sits directly under the item list and the grid fills the frame's lower part.
void frmOrderEntry::buildLineEntry()
{
    fraBill = placeControl<QGroupBox>(this, "fraBill", 120, 2700, 11595, 3735);
    fraBill->setTitle(QStringLiteral("Bill"));
    QWidget *f = fraBill;
    label(f, "lblItemCaption", QStringLiteral("Item"), 120, 240, 495);
    lblItem = placeControl<QLabel>(f, "lblItem", 120, 480, 495, 315);
    lblItem->setFrameShape(QFrame::Panel);
    lblItem->setFrameShadow(QFrame::Sunken);
    label(f, "lblItemNameCaption", QStringLiteral("Item Name / Kit Name"), 720, 240, 2535);
    cmbItem = placeControl<QComboBox>(f, "cmbItem", 720, 480, 2535, 315);
    cmbKit = placeControl<QComboBox>(f, "cmbKit", 720, 840, 2535, 315);
    label(f, "lblQtyCaption", QStringLiteral("Qty Ord."), 3360, 240, 855);
    txtQty = placeControl<QLineEdit>(f, "txtQty", 3360, 480, 855, 315);
    // Set before connectHandlers runs, so this starting "0" does not trigger computeExtensions.
    txtQty->setText(QStringLiteral("0"));
    label(f, "lblQtyAvailCaption", QStringLiteral("Qty Avail"), 4320, 240, 855);
    // Despite its prefix this is a line edit; loadActions disables it, like the other computed
    // boxes on this row.
    lblQtyAvail = placeControl<QLineEdit>(f, "lblQtyAvail", 4320, 480, 855, 315);
    lblQtyAvail->setText(QStringLiteral("0"));
    label(f, "lblPriceEachCaption", QStringLiteral("Price Each"), 5280, 240, 1095);
    txtPriceEach = placeControl<MoneyEdit>(f, "txtPriceEach", 5280, 480, 1095, 315);
    // The unit price keeps the extra unit decimals, unlike the extended price beside it.
    txtPriceEach->setKeeps(MoneyEdit::Keeps::UnitDecimals);
    label(f, "lblPriceExtCaption", QStringLiteral("Price Ext"), 6480, 240, 1095);
    lblPriceExt = placeControl<MoneyEdit>(f, "lblPriceExt", 6480, 480, 1095, 315);
    label(f, "lblCubesExtCaption", QStringLiteral("Cubes Ext"), 7620, 240, 945);
    lblCubesExt = placeControl<QLineEdit>(f, "lblCubesExt", 7680, 480, 855, 315);
    label(f, "lblWeightExtCaption", QStringLiteral("Wgt. Ext"), 8640, 240, 855);
    lblWeightExt = placeControl<QLineEdit>(f, "lblWeightExt", 8640, 480, 855, 315);
    QLabel *lblDescriptionCaption = label(f, "lblDescriptionCaption", QStringLiteral("Description"), 3360, 840, 1035);
    txtDescription = placeControl<QLineEdit>(f, "txtDescription", 4500, 840, 4995, 315);
    // Widens or moves things so that the caption's text fits beside its box; the same call follows
    // each caption in the totals frame.
    makeRoomForCaption(lblDescriptionCaption, txtDescription);
    txtDescription->setMaxLength(250);
    btnInsert = placeControl<QPushButton>(f, "btnInsert", 9720, 240, 1095, 315);
    btnInsert->setText(QStringLiteral("Insert"));
    btnRemove = placeControl<QPushButton>(f, "btnRemove", 9720, 600, 1095, 315);
    btnRemove->setText(QStringLiteral("Remove"));
    btnClear = placeControl<QPushButton>(f, "btnClear", 9720, 960, 1095, 315);
    btnClear->setText(QStringLiteral("Clear"));
    vsfgItems = placeControl<Grid>(f, "vsfgItems", 120, 1320, 11355, 2295);
    // Clicking a cell selects its whole row; row changes reach rowSelected through rowColChanged.
    vsfgItems->setSelectionMode(Grid::Selection::ByRow);
}

// Builds the order total and payment frames side by side at top 6480; subtotal, total and order
// balance are read-only because UpdateTotals and checkPayment compute them.
void frmOrderEntry::buildTotals()
{
    fraOrderTotal = placeControl<QGroupBox>(this, "fraOrderTotal", 120, 6480, 7335, 1575);
    fraOrderTotal->setTitle(QStringLiteral("Order Total"));
    QWidget *f = fraOrderTotal;
    QLabel *lblTotalCubesCaption = label(f, "lblTotalCubesCaption", QStringLiteral("Total Cubes"), 120, 300, 1095, Qt::AlignRight);
    txtTotalCubes = placeControl<QLineEdit>(f, "txtTotalCubes", 1320, 240, 1095, 315);
    makeRoomForCaption(lblTotalCubesCaption, txtTotalCubes);
    QLabel *lblTotalWeightCaption = label(
        f, "lblTotalWeightCaption", QStringLiteral("Total Weight"), 120, 660, 1095, Qt::AlignRight);
    txtTotalWeight = placeControl<QLineEdit>(f, "txtTotalWeight", 1320, 600, 1095, 315);
    makeRoomForCaption(lblTotalWeightCaption, txtTotalWeight);
    QLabel *lblDiscountCaption = label(f, "lblDiscountCaption", QStringLiteral("Discount %"), 2520, 300, 1095, Qt::AlignRight);
    txtDiscountPercent = placeControl<QLineEdit>(f, "txtDiscountPercent", 3720, 240, 975, 315);
    makeRoomForCaption(lblDiscountCaption, txtDiscountPercent);
    QLabel *lblTaxCaption = label(f, "lblTaxCaption", QStringLiteral("Tax %"), 2520, 660, 1095, Qt::AlignRight);
    txtTaxPercent = placeControl<QLineEdit>(f, "txtTaxPercent", 3720, 600, 975, 315);
    makeRoomForCaption(lblTaxCaption, txtTaxPercent);
    QLabel *lblSubTotalCaption = label(f, "lblSubTotalCaption", QStringLiteral("Subtotal"), 4800, 300, 1095, Qt::AlignRight);
    lblSubTotal = placeControl<MoneyEdit>(f, "lblSubTotal", 6000, 240, 1215, 315);
    makeRoomForCaption(lblSubTotalCaption, lblSubTotal);
    lblSubTotal->setReadOnly(true);
    QLabel *lblFreightCaption = label(f, "lblFreightCaption", QStringLiteral("Freight"), 4800, 660, 1095, Qt::AlignRight);
    txtFreight = placeControl<MoneyEdit>(f, "txtFreight", 6000, 600, 1215, 315);
    makeRoomForCaption(lblFreightCaption, txtFreight);
    QLabel *lblMiscCaption = label(f, "lblMiscCaption", QStringLiteral("Miscellaneous"), 2520, 1020, 1095, Qt::AlignRight);
    txtMisc = placeControl<MoneyEdit>(f, "txtMisc", 3720, 960, 975, 315);
    makeRoomForCaption(lblMiscCaption, txtMisc);
    QLabel *lblTotalCaption = label(f, "lblTotalCaption", QStringLiteral("Order Total"), 4800, 1020, 1095, Qt::AlignRight);
    lblTotal = placeControl<MoneyEdit>(f, "lblTotal", 6000, 960, 1215, 315);
    makeRoomForCaption(lblTotalCaption, lblTotal);
    lblTotal->setReadOnly(true);

    fraPayment = placeControl<QGroupBox>(this, "fraPayment", 7560, 6480, 4155, 1575);
    fraPayment->setTitle(QStringLiteral("Payment"));
    f = fraPayment;
    label(f, "lblPaymentCaption", QStringLiteral("Payment Amount"), 150, 300, 1560, Qt::AlignRight);
    txtPayment = placeControl<MoneyEdit>(f, "txtPayment", 1800, 240, 900, 315);
    label(f, "lblPaymentTypeCaption", QStringLiteral("Payment Type"), 150, 660, 1560, Qt::AlignRight);
    cmbPaymentType = placeControl<QComboBox>(f, "cmbPaymentType", 1800, 600, 900, 315);
    makeTypedList(cmbPaymentType);
    // The payment type and check number are tied to SODownPayment columns, not Orders ones,
    // because they describe the down payment.
    limitToColumn(cmbPaymentType, "SODownPayment", "PaymentMethod");
    label(f, "lblCheckNumberCaption", QStringLiteral("Ck/Ref Number"), 150, 1020, 1560, Qt::AlignRight);
    txtCheckNumber = placeControl<QLineEdit>(f, "txtCheckNumber", 1800, 960, 900, 315);
    limitToColumn(txtCheckNumber, "SODownPayment", "CheckNo");
    label(f, "lblOrderBalanceCaption", QStringLiteral("Order Balance"), 2760, 240, 1305);
    txtOrderBalance = placeControl<MoneyEdit>(f, "txtOrderBalance", 2760, 480, 1275, 315);
    txtOrderBalance->setReadOnly(true);
    chkDirectSale = placeControl<QCheckBox>(f, "chkDirectSale", 2760, 960, 1305, 315);
    chkDirectSale->setText(QStringLiteral("Direct Sale"));
}

// Each entry holds the address of the member pointer to fill, so the loop both creates the buttons
// and assigns btnLoadBCOrder through btnExit.
void frmOrderEntry::buildButtons()
{
    const struct {
        QPushButton **button;
        const char *name;
        const char *caption;
    } buttons[] = {
        {&btnLoadBCOrder, "btnLoadBCOrder", "Load BC Order"},
        {&btnCloseOrder, "btnCloseOrder", "Close Order"},
        {&btnAddItem, "btnAddItem", "Add New Item"},
        {&btnVoid, "btnVoid", "Void Order"},
        {&btnOpenOrder, "btnOpenOrder", "Open Order"},
        {&btnSaveShip, "btnSaveShip", "Save and Ship"},
        {&btnSave, "btnSave", "Save and Close"},
        {&btnExit, "btnExit", "Exit"},
    };
    // Buttons are 1335 wide with a 120 gap, so each starts 1455 after the last: the eighth starts
    // at 120 + 7 × 1455 = 10305 and ends at 11640.
    int left = 120;
    for (const auto &b : buttons) {
        *b.button = placeControl<QPushButton>(this, b.name, left, 8160, 1335, 435);
        (*b.button)->setText(QLatin1String(b.caption));
        left += 1455;
    }
    // Given all eight at once so the row can be adjusted as a whole once the captions are set.
    makeRoomInButtonRow({btnLoadBCOrder, btnCloseOrder, btnAddItem, btnVoid, btnOpenOrder, btnSaveShip, btnSave, btnExit});
}

// Wires the form's handlers; several go through guarded, while the direct-sale, clear, add-item
// and exit handlers are connected directly.
void frmOrderEntry::connectHandlers()
{
    // Type-ahead goes on nine lists; cmbKit, cmbPaymentType and cmbProductCategory are left out of
    // it.
    for (QComboBox *list :
        {cmbCustomer, cmbItem, cmbTerms, cmbSalesRep, cmbSalesType, cmbLocationOE, cmbShipMethod, cmbShipState, cmbBillState})
        installTypeAhead(list);
    // Keeps the mouse wheel from changing a list's choice while the pointer merely passes over it.
    for (QComboBox *list : {cmbCustomer, cmbItem, cmbKit, cmbTerms, cmbSalesRep, cmbSalesType, cmbLocationOE, cmbShipMethod,
             cmbShipState, cmbBillState, cmbPaymentType, cmbProductCategory})
        ignoreWheel(list);
    selectAllOnFocus({txtOrderNumber, txtFOB, txtBillTo, txtBillAddress1, txtBillAddress2, txtBillCity, txtBillZip, txtBillContact,
        txtBillPhone, txtBillFax, txtShipTo, txtShipAddress1, txtShipAddress2, txtShipCity, txtShipZip, txtShipContact,
        txtShipPhone, txtShipFax, txtFreight, txtMisc, txtDiscountPercent, txtTaxPercent, txtQty, txtPriceEach, txtDescription});

    // QComboBox::activated fires only on the user's choice, not on setCurrentIndex, so code that
    // picks a customer must call customerChosen itself, as setCustomerText does.
    connect(cmbCustomer, &QComboBox::activated, this, [this] { guarded([this] { customerChosen(); }); });
    connect(cmbItem, &QComboBox::activated, this, [this] { guarded([this] { itemChosen(); }); });
    // The rep's number is the entry at the same place of the hidden list.
    connect(cmbSalesRep, &QComboBox::currentIndexChanged, cmbSalesRepID, &QComboBox::setCurrentIndex);
    onFocusLeave(cmbItem, [this] { guarded([this] { cmbItem_LostFocus(); }); });
    onFocusLeave(cmbKit, [this] { cmbKit_LostFocus(); });

    // textChanged fires on every keystroke and on each setText, so the extensions follow the
    // quantity as it is typed; leaving the box recomputes them once more.
    connect(txtQty, &QLineEdit::textChanged, this, [this] { computeExtensions(false); });
    onFocusLeave(txtQty, [this] { computeExtensions(false); });
    onFocusLeave(txtPriceEach, [this] { checkPriceEach(); });

    onFocusLeave(txtFreight, [this] { checkTotalBox(txtFreight, QStringLiteral("Invalid Freight"), QStringLiteral("0.00")); });
    onFocusLeave(txtMisc, [this] { checkTotalBox(txtMisc, QStringLiteral("Invalid Miscellaneous"), QStringLiteral("0.00")); });
    onFocusLeave(txtDiscountPercent,
        [this] { checkTotalBox(txtDiscountPercent, QStringLiteral("Invalid Discount Percent"), QStringLiteral("0")); });
    onFocusLeave(
        txtTaxPercent, [this] { checkTotalBox(txtTaxPercent, QStringLiteral("Invalid Tax Percent"), QStringLiteral("0.00")); });
    onFocusLeave(txtPayment, [this] { checkPayment(); });
    // The number is checked only while the box can be edited; a disabled box is left alone.
    onFocusLeave(txtOrderNumber, [this] {
        if (txtOrderNumber->isEnabled())
            guarded([this] { CheckOrderNumber(); });
    });

    connect(chkDirectSale, &QCheckBox::clicked, this, &frmOrderEntry::chkDirectSale_Click);
    connect(btnInsert, &QPushButton::clicked, this, [this] { guarded([this] { btnInsert_Click(); }); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { guarded([this] { btnRemove_Click(); }); });
    connect(btnClear, &QPushButton::clicked, this, &frmOrderEntry::btnClear_Click);
    connect(btnAddItem, &QPushButton::clicked, this, &frmOrderEntry::btnAddItem_Click);
    connect(btnExit, &QPushButton::clicked, this, &ChildForm::closeForm);
    // Column moves within the same row are ignored; only a change of row reloads the line-entry
    // boxes.
    connect(vsfgItems, &Grid::rowColChanged, this, [this](int oldRow, int, int newRow, int) {
        if (newRow != oldRow)
            guarded([this, newRow] { rowSelected(newRow); });
    });
}

// ---------------------------------------------------------------- opening

void frmOrderEntry::loadActions()
{
    // The window's size is fixed: maximizing is removed and the sub-window is pinned at its size,
    // so the twips layout above is never stretched.
    placeTwips(0, 0);
    // A fixed single border around 11835 x 8715 twips; the main window then widens the client
    // area so that it holds the row of buttons along the bottom edge (fitToControls).
    QWidget *outer = subWindow() ? static_cast<QWidget *>(subWindow()) : this;
    outer->resize(twips(11835), twips(8715));
    if (subWindow()) {
        subWindow()->setWindowFlags(subWindow()->windowFlags() & ~Qt::WindowMaximizeButtonHint);
        subWindow()->setFixedSize(subWindow()->size());
    }
    // Adding items is offered only to users with the "Item Entry" permission, matching BindItems,
    // which lists the add-new entry under the same permission.
    btnAddItem->setEnabled(AppState::HasPermission(QStringLiteral("Item Entry")));
    // Shows the busy cursor while the customer, item, kit and reference lists are read, and
    // restores it when the guard leaves scope.
    HourglassGuard hourglass;
    guarded([this] {
        BindCustomers();
        BindItems();
        BindKits();
        fillLists();
    });
    // These show computed values only, so they are disabled for typing.
    for (QWidget *w :
        std::initializer_list<QWidget *>{lblQtyAvail, lblPriceExt, lblWeightExt, lblCubesExt, txtTotalCubes, txtTotalWeight})
        w->setEnabled(false);
    dtOrderDate->setDate(Clock::today());
    txtMisc->setText(QStringLiteral("0"));
    txtFreight->setText(QStringLiteral("0"));
    lblTotal->setText(QStringLiteral("0"));
    // Runs while lblID is still empty, so the grid starts with no lines.
    RefreshGrid();
    tbsInfo->setCurrentIndex(0);
}

// Fills every pick list; the state names are read once and given to both state lists.
void frmOrderEntry::fillLists()
{
    using ReferenceLists::List;
    fillList(cmbPaymentType, ReferenceLists::names(List::PaymentType));
    fillList(cmbProductCategory, ReferenceLists::names(List::ProductCategoryForContainer));
    const QStringList states = ReferenceLists::names(List::State);
    fillList(cmbShipState, states);
    fillList(cmbBillState, states);
    fillList(cmbShipMethod, ReferenceLists::names(List::ShipMethod));
    fillList(cmbLocationOE, Locations::names());
    fillList(cmbTerms, Terms::names());
    fillList(cmbSalesType, SalesOrders::salesTypes());
    QStringList repNames, repIds;
    // Names and numbers are appended in the same pass, so the rep at index i of cmbSalesRep has
    // its number at index i of cmbSalesRepID.
    for (const Users::Entry &rep : Users::activeSalesReps()) {
        repNames << rep.name;
        repIds << QString::number(rep.id);
    }
    fillList(cmbSalesRep, repNames);
    fillList(cmbSalesRepID, repIds);
}

// The add-new entry leads the list only for users with "Customer Entry"; choosing it makes
// customerChosen open customer entry instead of filling the header.
void frmOrderEntry::BindCustomers()
{
    QStringList names;
    if (AppState::HasPermission(QStringLiteral("Customer Entry")))
        names << kAddNewCustomer;
    names << Customers::activeNames();
    fillList(cmbCustomer, names);
}

// Same rule as BindCustomers, under the "Item Entry" permission.
void frmOrderEntry::BindItems()
{
    QStringList names;
    if (AppState::HasPermission(QStringLiteral("Item Entry")))
        names << kAddNewItem;
    names << Items::activeNames();
    fillList(cmbItem, names);
}

void frmOrderEntry::BindKits()
{
    fillList(cmbKit, Kits::activeKitNames());
}

// An empty ID means an order not yet stored, so the lines are emptied instead of read; otherwise
// the order's lines are loaded by its number and shown.
void frmOrderEntry::RefreshGrid()
{
    const QString id = lblID->text();
    m_lines.setLines(id.isEmpty() ? std::vector<OrderLine>{} : SalesOrders::lines(id.toInt()));
    showLines();
}

namespace {
// The line grid's layout; every fill of vsfgItems uses it.
QList<GridColumn> lineColumns(bool withoutWeights = false)
{
    QList<GridColumn> columns;
    const QStringList headers = OrderLines::headers();
    for (int c = 0; c < headers.size(); ++c) {
        GridColumn col{.caption = headers[c]};
        // Price Each as its box shows it, four decimals where it has them.
        if (c == 6)
            col.format = MoneyEdit::displayPattern(MoneyEdit::Keeps::UnitDecimals);
        if (c == 7)
            col.format = QStringLiteral("$#,###.##");
        if (c == 15)
            col.align = col.headerAlign = Qt::AlignLeft | Qt::AlignVCenter;
        col.hidden = c == 2 || c >= 12 || (withoutWeights && (c == 10 || c == 11));
        columns.append(col);
    }
    return columns;
}
} // namespace

// The signal blocker keeps the refill from emitting rowColChanged, which would call rowSelected
// and overwrite the line-entry boxes.
void frmOrderEntry::showLines()
{
    const QSignalBlocker block(vsfgItems);
    QList<GridRow> rows;
    rows.reserve(m_lines.count());
    for (const OrderLine &l : m_lines.lines())
        rows.append(GridRow{.cells = l.cells(), .key = l.number});
    fillGrid(vsfgItems, lineColumns(m_weightsHidden), std::move(rows));
}

// Grid row 0 holds the headers, so line index i is grid row i + 1; e.g. index 3 on a grid of 4
// rows (header plus three lines) gives row 4, which is appended, while a smaller index overwrites
// the cells of the existing row.
void frmOrderEntry::showRow(int index)
{
    const QSignalBlocker block(vsfgItems);
    const QStringList cells = m_lines.at(index).cells();
    const int row = index + 1;
    if (row >= vsfgItems->rows()) {
        vsfgItems->addRows({cells});
        // The key is set only on an appended row; an overwritten row keeps the key it had.
        vsfgItems->setRowKey(row, m_lines.at(index).number);
    } else
        for (int c = 0; c < cells.size(); ++c)
            vsfgItems->setTextMatrix(row, c, cells[c]);
    // Long orders are measured on their widest cells only.
    vsfgItems->autoSize();
}

// ---------------------------------------------------------------- totals

void frmOrderEntry::UpdateTotals()
{
    // Runs as boxes are left: totals too large to hold (a percentage typed far beyond any) show
    // nothing; the save refuses them.
    const std::optional<LineTotals> t = Money::held([&] { return m_lines.totals(); });
    // When the line totals cannot be held, every derived box is emptied instead of showing a
    // partial figure.
    txtTotalCubes->setText(t ? plainTextOrNothing(t->cubes) : QString());
    txtTotalWeight->setText(t ? plainTextOrNothing(t->weight) : QString());
    lblSubTotal->setText(t ? t->subTotal.toPlainText() : QString());
    txtTotalCost->setText(t ? t->totalCost.toPlainText() : QString());
    // Only from what the boxes hold: a text one of them cannot hold leaves the total empty.
    const std::optional<Money> freight = txtFreight->amount(), misc = txtMisc->amount();
    const std::optional<double> discount = heldNumber(txtDiscountPercent), tax = heldNumber(txtTaxPercent);
    // The order total needs all five parts; if any box fails to read, or the result itself cannot
    // be held, lblTotal is left empty.
    const std::optional<Money> total = t && freight && misc && discount && tax ? Money::held(
                                           [&] { return orderTotal(t->subTotal, *freight, *misc, *discount, *tax); })
                                                                               : std::nullopt;
    lblTotal->setText(plainTextOrNothing(total));
}

// Money boxes (freight, miscellaneous) are read as amounts, the plain boxes (discount, tax) as
// measures; a rejected text is answered with one of three messages, replaced by resetValue, and
// focus is sent back to the box.
void frmOrderEntry::checkTotalBox(QLineEdit *box, const QString &title, const QString &resetValue)
{
    // The one strict reader of the save: what passes here is what the save stores.
    const QString text = boxText(box);
    auto *money = qobject_cast<MoneyEdit *>(box);
    // An amount in cents, as the box shows it.
    const std::optional<Money> amount = money && money->reading() == MoneyEdit::Reading::Held ? money->amount() : std::nullopt;
    const std::optional<double> number = money ? std::nullopt : NumberText::readMeasure(text);
    if (!amount && !number) {
        // The title names the box: "Invalid Freight".
        const QString caption = title.mid(8);
        if (money && money->reading() == MoneyEdit::Reading::TooLarge)
            say(MoneyEdit::tooLargeText(caption), title);
        else if (!money && NumberText::tooLarge(text, NumberText::kLargestMeasure))
            say(NumberText::tooLargeMeasureText(caption), title);
        else
            say(QLatin1String(OrderSave::kNotNumeric), title);
        box->setText(resetValue);
        returnFocus(box);
        return;
    }
    // Read once, by the rule that accepted it: "1,000" is a thousand.
    const QString plain = amount ? amount->toPlainText() : plainNumber(*number);
    // The box is rewritten only when its normalised text differs from what was typed, e.g. "1,000"
    // becomes "1000".
    if (plain != text)
        box->setText(plain);
    // Totals are recomputed only after an accepted value; a rejected one has already returned with
    // its reset.
    UpdateTotals();
}

// Validates the payment and shows the balance still owed; an empty payment counts as zero.
void frmOrderEntry::checkPayment()
{
    // The down payment is stored as the box shows it, in cents.
    if (!txtPayment->settleOrAnswer(QStringLiteral("Payment Amount"), QLatin1String(OrderSave::kInvalidEntryTitle),
            QLatin1String(OrderSave::kPaymentNotNumeric)))
        return;
    const Money paid = txtPayment->amount().value_or(Money());
    // Compared with the total as it is shown, in cents.
    const Money total = amountIn(lblTotal).roundedToCents();
    // Compared in whole cents: with a total of 100.00, a payment of 100.01 is 10001 > 10000 and
    // refused, while exactly 100.00 leaves a balance of 0. A zero payment is never refused.
    if (!paid.isZero() && paid.cents() > total.cents()) {
        say(QStringLiteral("Payment amount cannot be greater than Order Total."), QStringLiteral("Invalid Entry"));
        returnFocus(txtPayment);
        return;
    }
    txtOrderBalance->setText((total - paid).toPlainText());
}

// The extensions are recomputed whatever settleOrAnswer answers, so the line figures follow the
// box as it now stands.
void frmOrderEntry::checkPriceEach()
{
    // A price each keeps the money type's four decimals; a text it cannot hold is answered here.
    txtPriceEach->settleOrAnswer(QStringLiteral("Price Each"), QStringLiteral("Invalid Price Each"));
    computeExtensions(true);
}

// Only warns: the number stays in the box, and the save decides what happens to it.
void frmOrderEntry::CheckOrderNumber()
{
    const QString number = txtOrderNumber->text();
    if (number.isEmpty())
        return;
    std::optional<qint32> own;
    // A stored order passes its own ID so that it does not count as a duplicate of itself.
    if (!lblID->text().isEmpty())
        own = lblID->text().toInt();
    if (SalesOrders::orderNumberUsed(number, own))
        say(QStringLiteral("A previous order with this order number exists."), QStringLiteral("Order Number Exists"));
}

// ---------------------------------------------------------------- the header

void frmOrderEntry::setCustomerText(const QString &name)
{
    // A name the list lacks (an inactive customer just saved) is added first.
    if (!name.isEmpty() && cmbCustomer->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        cmbCustomer->addItem(name);
    cmbCustomer->setCurrentIndex(cmbCustomer->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    guarded([this] { customerChosen(); });
}

// Order matters: keepsItsCustomer must run before ClearForm, which would otherwise wipe the
// payment boxes and the down-payment link it protects.
void frmOrderEntry::customerChosen()
{
    if (keepsItsCustomer())
        return;
    ClearForm();
    // Remembered so that keepsItsCustomer can put this customer back if a later choice is refused.
    m_customerShown = cmbCustomer->currentText();
    // ClearForm may have emptied the sales type, so an order made from a purchase order is set
    // back to the container type and locked again.
    if (txtAddedFromPO->text() == QLatin1String("Yes")) {
        chooseStoredEntry(cmbSalesType, QLatin1String(SalesOrders::kContainer));
        cmbSalesType->setEnabled(false);
    }
    const QString name = cmbCustomer->currentText();
    // The add-new entry opens customer entry with a flag telling it the request came from an
    // order; the header stays cleared.
    if (name == kAddNewCustomer) {
        Neighbours::CustomerEntryFromOrder = true;
        MainWindow::openWindow(QStringLiteral("frmCustomerEntry"));
    } else if (const auto c = Customers::find(name)) {
        chkPriceHistory->setChecked(c->retainItemPrice);
        txtShipTo->setText(c->ship.address.name);
        txtShipAddress1->setText(c->ship.address.address1);
        txtShipAddress2->setText(c->ship.address.address2);
        txtShipCity->setText(c->ship.address.city);
        chooseOrClear(cmbShipState, c->ship.address.state);
        txtShipZip->setText(c->ship.address.zip);
        txtShipContact->setText(c->ship.contact);
        txtShipPhone->setText(c->ship.address.phone);
        txtShipFax->setText(c->ship.address.fax);
        txtBillTo->setText(c->bill.address.name);
        txtBillAddress1->setText(c->bill.address.address1);
        txtBillAddress2->setText(c->bill.address.address2);
        txtBillCity->setText(c->bill.address.city);
        chooseOrClear(cmbBillState, c->bill.address.state);
        txtBillZip->setText(c->bill.address.zip);
        txtBillContact->setText(c->bill.contact);
        txtBillPhone->setText(c->bill.address.phone);
        txtBillFax->setText(c->bill.address.fax);
        // A customer without a discount or tax rate leaves the box empty, replacing the "0"
        // ClearForm put there.
        txtDiscountPercent->setText(c->discounts ? plainNumber(*c->discounts) : QString());
        txtTaxPercent->setText(c->taxRate ? plainNumber(*c->taxRate) : QString());
        chooseOrClear(cmbTerms, c->terms);
        // The rep is chosen by number, so a rep missing from the active list is added rather than
        // skipped.
        if (c->salesRep)
            chooseRep(*c->salesRep, c->repName);
    }
    // Runs on every path, including the add-new one, so the totals match the cleared or refilled
    // boxes.
    UpdateTotals();
}

bool frmOrderEntry::keepsItsCustomer()
{
    // A stored order stays with the customer who paid a down payment of it that no invoice has
    // taken yet. Said as another customer is chosen, before the payment boxes and the link to that
    // down payment are cleared, so that its refund (the payment set to 0 and saved) can be made
    // here; the save refuses the move too, as stored when it runs.
    const QString chosen = cmbCustomer->currentText();
    // An unsaved order, or the stored customer again (ignoring case), is always allowed.
    if (lblID->text().isEmpty() || chosen.compare(m_storedCustomer, Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<OrderSave::DownPaymentWaiting> waiting = OrderSave::downPaymentWaiting(lblID->text().toInt());
    // No waiting down payment, or the chosen customer is the one who paid it: the change is
    // allowed.
    if (!waiting || chosen.compare(waiting->customer, Qt::CaseInsensitive) == 0)
        return false;
    {
        // The customer shown before, and everything typed, stay.
        const QSignalBlocker block(cmbCustomer);
        if (!m_customerShown.isEmpty() && cmbCustomer->findText(m_customerShown, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            cmbCustomer->addItem(m_customerShown);
        cmbCustomer->setCurrentIndex(cmbCustomer->findText(m_customerShown, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    say(OrderSave::downPaymentWaitingText(*waiting), QLatin1String(OrderSave::kDownPaymentWaitsTitle));
    // True stops customerChosen before it clears anything.
    return true;
}

// Selects a rep in both parallel lists by number; a rep absent from them is appended to both, so
// its index is the new last one, e.g. 5 reps give index 5.
void frmOrderEntry::chooseRep(qint32 repId, const QString &repName)
{
    // By number: two reps may share a name.
    int index = cmbSalesRepID->findText(QString::number(repId), Qt::MatchExactly);
    if (index < 0) {
        cmbSalesRep->addItem(repName);
        cmbSalesRepID->addItem(QString::number(repId));
        index = cmbSalesRep->count() - 1;
    }
    // The visible list's change is already copied to the hidden one by the connection; setting
    // both keeps them matched even when the index did not change.
    cmbSalesRep->setCurrentIndex(index);
    cmbSalesRepID->setCurrentIndex(index);
}

// Resets the header, totals, payment and line-entry boxes; the lines, the order's ID and its
// status are left as they are.
void frmOrderEntry::ClearForm()
{
    chkShip->setChecked(false);
    txtFOB->clear();
    txtOrderNumber->clear();
    cmbTerms->setCurrentIndex(-1);
    // The sales type is kept while the order has lines.
    if (m_lines.isEmpty())
        cmbSalesType->setCurrentIndex(-1);
    cmbSalesRep->setCurrentIndex(-1);
    cmbSalesRepID->setCurrentIndex(-1);
    dtOrderDate->setDate(Clock::today());
    cmbShipMethod->setCurrentIndex(-1);
    for (QLineEdit *box : {txtReqShipDate, txtReqDeliveryDate, txtShipDate, txtETA})
        box->clear();
    for (QLineEdit *box : std::initializer_list<QLineEdit *>{
             txtTotalCubes, txtTotalWeight, lblSubTotal, txtDiscountPercent, txtMisc, txtTaxPercent, lblTotal, txtOrderBalance})
        box->setText(QStringLiteral("0"));
    for (QLineEdit *box : std::initializer_list<QLineEdit *>{txtBillTo, txtBillAddress1, txtBillAddress2, txtBillCity, txtBillZip,
             txtBillContact, txtBillPhone, txtBillFax, txtShipTo, txtShipAddress1, txtShipAddress2, txtShipCity, txtShipZip,
             txtShipContact, txtShipPhone, txtShipFax})
        box->clear();
    cmbBillState->setCurrentIndex(-1);
    cmbShipState->setCurrentIndex(-1);
    txtMemo->clear();
    // setChecked does not emit clicked, so the click handler is called by hand to update Save and
    // Ship.
    if (chkDirectSale->isChecked()) {
        chkDirectSale->setChecked(false);
        chkDirectSale_Click();
    }
    txtPayment->clear();
    cmbPaymentType->setCurrentIndex(-1);
    // Index -1 does not empty an editable list's typed text, so the text is cleared as well.
    cmbPaymentType->setEditText(QString());
    txtCheckNumber->clear();
    for (QLineEdit *box : {txtDescription, txtTotalCost, txtCostExt, txtCostEach})
        box->clear();
    cmbProductCategory->setCurrentIndex(-1);
    cmbProductCategory->setEditText(QString());
    txtDownPaymentID->clear();
    chkPriceHistory->setChecked(false);
}

// Direct sale is refused once the order's status no longer takes lines: the box is unchecked under
// a signal blocker and Save and Ship is left unchanged.
void frmOrderEntry::chkDirectSale_Click()
{
    if (!statusTakesLines(lblStatus->text())) {
        {
            const QSignalBlocker block(chkDirectSale);
            chkDirectSale->setChecked(false);
        }
        say(QStringLiteral("You cannot select Direct Sale if this Order already has a shipment."),
            QStringLiteral("Invalid Selection"));
        return;
    }
    // Save and Ship is offered only when the order is not a direct sale.
    btnSaveShip->setEnabled(!chkDirectSale->isChecked());
}

// ---------------------------------------------------------------- other windows

void frmOrderEntry::setShipNum(qint32 shipment)
{
    // Kept as text in a hidden box; closeActions reads it back when the window was opened from a
    // shipment.
    txtShipNum->setText(QString::number(shipment));
}

bool frmOrderEntry::showsStoredOrder() const
{
    // An ID is shown only for an order already stored.
    return !lblID->text().isEmpty();
}

// Replaces all lines with container lines, locks the sales type to container and marks the order
// as added from a purchase order, so customerChosen locks the type again after ClearForm.
void frmOrderEntry::MakeContainerOrder(const std::vector<ContainerLine> &lines)
{
    placeTwips(300, 300);
    chooseStoredEntry(cmbSalesType, QLatin1String(SalesOrders::kContainer));
    cmbSalesType->setEnabled(false);
    txtAddedFromPO->setText(QStringLiteral("Yes"));
    std::vector<OrderLine> rows;
    rows.reserve(lines.size());
    for (const ContainerLine &c : lines) {
        OrderLine l;
        l.number = c.number;
        l.item = c.itemName;
        l.vendorPartNumber = c.vendorPartNumber;
        l.description = c.description;
        l.quantity = c.quantity;
        // Nothing has shipped on a new container line.
        l.shipped = 0;
        l.priceEach = c.priceEach;
        l.cubesEach = c.cubesEach;
        l.weightEach = c.weightEach;
        l.itemId = c.itemId;
        l.costEach = c.costEach;
        l.category = c.category;
        // Each line's extended figures are computed before it is shown or totalled.
        l.computeExtensions();
        rows.push_back(std::move(l));
    }
    m_lines.setLines(std::move(rows));
    // The weight and cube columns (10 and 11) are hidden from the grid for this order.
    m_weightsHidden = true;
    showLines();
    UpdateTotals();
}

// Refreshes the order navigator's grids if it is open, clears the copying flag, and when opened
// from shipment entry hands back the shipment number.
void frmOrderEntry::closeActions()
{
    if (frmOrderNavigator::OrderNavigatorOpen)
        if (IOrderNavigator *navigator = Neighbours::orderNavigator())
            navigator->UpdateGrids();
    frmOrderEntry::CopyingOrder = false;
    if (Neighbours::OrderEntryFromShipment) {
        bool ok = false;
        const qint32 shipment = txtShipNum->text().toInt(&ok);
        // Only a number that parses is passed on; the flag is cleared even when there is none or
        // shipment entry is gone.
        if (ok)
            if (IShipmentEntry *entry = Neighbours::shipmentEntry())
                entry->RefreshAfterOrderEntry(shipment);
        Neighbours::OrderEntryFromShipment = false;
    }
}
