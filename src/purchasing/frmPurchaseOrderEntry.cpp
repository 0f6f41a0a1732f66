/*
 * Runs the purchase order entry and receipt window. Choosing a vendor fills the item and kit
 * lists, and the line boxes build one line in m_entry. Insert adds that line to m_lines, or
 * changes the grid line loaded into the boxes when m_loadedLine is not 0. The grid mirrors
 * m_lines, with grid row r showing line number r, and only its received column is edited in place;
 * CalcTotals recomputes the totals after each change. lblStatus gates editing: lines change only
 * while it is empty or Open, and Insert reopens a Closed order first.
 */
#include "purchasing/frmPurchaseOrderEntry.h"
#include "purchasing/PurchaseOrderEntryKit.h"
#include "platform/ControlTable.h"
#include "purchasing/frmPurchaseOrderNavigator.h"
#include "purchasing/frmVendorEntry.h"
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
#include "purchasing/core/ContainerOrder.h"
#include "purchasing/core/PurchaseOrderSave.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

// Entries put first in the vendor and item lists when the user holds the matching permission;
// chosenVendor and chosenItem turn them into an empty name.
const QString frmPurchaseOrderEntry::kAddNewItem = QStringLiteral("(Add New Item)");
const QString frmPurchaseOrderEntry::kAddNewVendor = QStringLiteral("(Add New Vendor)");

using namespace PurchaseOrderEntryKit;

// Controls are placed before the boxes are set up and the handlers connected, since both steps use
// the control pointers that placeControls fills in.
frmPurchaseOrderEntry::frmPurchaseOrderEntry(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmPurchaseOrderEntry"));
    setWindowTitle(QStringLiteral("Purchase Order Entry/Receipt"));
    placeAllControls();
    setUpBoxes();
    connectHandlers();
}

void frmPurchaseOrderEntry::placeAllControls()
{
    using R = ControlRow;
    // Rectangles are {left, top, width, height} in the units of the 11400 by 8340 frame that
    // loadActions sets; captions give left, top and width only.
    placeControls(this, {{&fraPODetails, "fraPODetails", {120, 60, 5520, 2400}, "PO Details"}});
    placeControls(fraPODetails, {
        {{"Label1", "Vendor", {120, 330, 900}}, &cmbVendor, "cmbVendor", {1080, 300, 4320, 315}},
        {{"Label2", "PO Date", {120, 720, 900}}, &dtPODate, "dtPODate", {1080, 690, 1560, 315}},
        {{"Label3", "Ship Date", {2760, 720, 900}}, &dtShipDate, "dtShipDate", {3720, 690, 1680, 315}},
        {{"Label4", "ETA", {120, 1110, 900}}, &txtETA, "txtETA", {1080, 1080, 1560, 285}},
        {{"Label5", "Track #", {2760, 1110, 900}}, &txtTrackNumber, "txtTrackNumber", {3720, 1080, 1680, 285}},
        {{"Label6", "PO #", {120, 1500, 900}}, &txtPONumber, "txtPONumber", {1080, 1470, 1560, 285}},
        {{"Label7", "Status", {2760, 1500, 900}}, &lblStatus, "lblStatus", {3720, 1470, 1680, 285}},
        {&btnLoadBC, "btnLoadBC", {1080, 1890, 1215, 375}, "Load BC"},
        {&chkSalesOrder, "chkSalesOrder", {2760, 1950, 2640, 255}, "Create Sales Order"},
    });
    // txtOrgPO is disabled and hidden in setUpBoxes.
    placeControls(this, {
        {&txtOrgPO, "txtOrgPO", {0, 0, 600, 285}},
        {&fraShipAddress, "fraShipAddress", {5760, 60, 5520, 2400}, "Ship Address"},
    });
    placeControls(fraShipAddress, {
        {{"Label8", "Ship To", {120, 330, 960}}, &cmbLocation, "cmbLocation", {1200, 300, 4200, 315}},
        {{"Label9", "Address 1", {120, 720, 960}}, &txtAddress1, "txtAddress1", {1200, 690, 4200, 285}},
        {{"Label10", "Address 2", {120, 1110, 960}}, &txtAddress2, "txtAddress2", {1200, 1080, 4200, 285}},
        {{"Label11", "City", {120, 1500, 960}}, &txtCity, "txtCity", {1200, 1470, 4200, 285}},
        {{"Label12", "State/Zip", {120, 1890, 960}}, &cmbState, "cmbState", {1200, 1860, 1200, 315}},
        {&txtZip, "txtZip", {2520, 1860, 1560, 285}},
    });

    // The line being entered, and the lines.
    placeControls(this, {{&fraLine, "fraLine", {120, 2520, 11160, 4080}}});
    placeControls(fraLine, {
        {{"Label13", "Item", {120, 180, 600}}, &lblItem, "lblItem", {120, 450, 600, 285}},
        {{"Label14", "Item Name / Kit Name", {840, 180, 3000}}, &cmbItem, "cmbItem", {840, 450, 3000, 315}},
        {&cmbKit, "cmbKit", {840, 810, 3000, 315}},
        {{"Label15", "Qty Ord.", {3960, 180, 900}}, &txtQty, "txtQty", {3960, 450, 900, 285}},
        {{"Label16", "Price Each", {4980, 180, 1200}}, &txtPriceEach, "txtPriceEach", {4980, 450, 1200, 285}},
        {{"Label17", "Price Ext", {6300, 180, 1200}}, &lblPriceExt, "lblPriceExt", {6300, 450, 1200, 285}},
        {{"Label18", "Cubes Ext", {7620, 180, 1000}}, &lblCubesExt, "lblCubesExt", {7620, 450, 1000, 285}},
        {{"Label19", "Wgt. Ext", {8740, 180, 1000}}, &lblWeightExt, "lblWeightExt", {8740, 450, 1000, 285}},
        {&btnInsert, "btnInsert", {9900, 180, 1140, 375}, "Insert"},
        {&btnRemove, "btnRemove", {9900, 570, 1140, 375}, "Remove"},
        {&btnClear, "btnClear", {9900, 960, 1140, 375}, "Clear"},
        {&vsfgItems, "vsfgItems", {120, 1380, 10920, 2580}},
    });

    // The totals, the memo and the command row.
    placeControls(this, {
        R::caption({"Label20", "Total Cubes", {120, 6660, 1500}}),
        R::caption({"Label21", "Total Weight", {1740, 6660, 1500}}),
        R::caption({"Label22", "Subtotal", {3360, 6660, 1500}}),
        R::caption({"Label23", "Freight", {4980, 6660, 1500}}),
        R::caption({"Label24", "Miscellaneous", {6600, 6660, 1500}}),
        R::caption({"Label25", "Total", {8220, 6660, 1500}}),
        {&txtTotalCubes, "txtTotalCubes", {120, 6900, 1500, 285}},
        {&txtTotalWeight, "txtTotalWeight", {1740, 6900, 1500, 285}},
        {&lblSubTotal, "lblSubTotal", {3360, 6900, 1500, 285}},
        {&txtFreight, "txtFreight", {4980, 6900, 1500, 285}},
        {&txtMisc, "txtMisc", {6600, 6900, 1500, 285}},
        {&lblTotal, "lblTotal", {8220, 6900, 1500, 285}},
        {{"Label26", "Memo", {120, 7350, 700}}, &txtMemo, "txtMemo", {840, 7320, 10440, 285}},
        {&btnAddItem, "btnAddItem", {120, 7800, 1455, 375}, "Add New Item"},
        {&btnClose, "btnClose", {1720, 7800, 1455, 375}, "Close PO"},
        {&btnOpenOrder, "btnOpenOrder", {3320, 7800, 1455, 375}, "Open PO"},
        {&btnVoidOrder, "btnVoidOrder", {4920, 7800, 1455, 375}, "Void PO"},
        {&btnReceive, "btnReceive", {6520, 7800, 1455, 375}, "Receive All"},
        {&btnSave, "btnSave", {8120, 7800, 1455, 375}, "Save and Close"},
        {&btnExit, "btnExit", {9720, 7800, 1455, 375}, "Exit"},
    });
}

void frmPurchaseOrderEntry::setUpBoxes()
{
    // Each list ignores the mouse wheel and takes type-ahead.
    for (QComboBox *list : {cmbVendor, cmbLocation, cmbState, cmbItem, cmbKit}) {
        ignoreWheel(list);
        installTypeAhead(list);
    }
    const std::pair<QLineEdit *, const char *> columns[] = {{txtETA, "ETA"}, {txtTrackNumber, "TrackNumber"},
        {txtAddress1, "ShipToAddress1"}, {txtAddress2, "ShipToAddress2"}, {txtCity, "ShipToCity"}, {txtZip, "ShipToZip"}};
    // Each box is limited by its PurchaseOrder column, so a typed value fits what is stored.
    for (const auto &[box, column] : columns)
        limitToColumn(box, "PurchaseOrder", column);
    txtMemo->setMaxLength(kMemoMax);
    txtPONumber->setEnabled(false);
    txtOrgPO->setEnabled(false);
    txtOrgPO->hide();
    for (QLabel *shown : {lblStatus, lblItem})
        shown->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblItem->setAlignment(Qt::AlignCenter);
    // The extension and total boxes are edit boxes that only show computed values, so they are
    // made read only.
    for (QLineEdit *computed : {static_cast<QLineEdit *>(lblPriceExt), lblCubesExt, lblWeightExt, txtTotalCubes, txtTotalWeight,
             static_cast<QLineEdit *>(lblSubTotal), static_cast<QLineEdit *>(lblTotal)})
        computed->setReadOnly(true);

    // lblStatus and lblItem show values rather than captions, so they are left out.
    for (QLabel *l : findChildren<QLabel *>())
        if (l != lblStatus && l != lblItem)
            makeRoomForCaption(l);
    selectAllOnFocus({txtQty, txtPriceEach, txtFreight, txtZip, txtAddress1, txtAddress2, txtCity});
    txtPriceEach->setKeeps(MoneyEdit::Keeps::UnitDecimals);
}

void frmPurchaseOrderEntry::connectHandlers()
{
    // The vendor list answers activated, so only a user's choice runs cmbVendor_Click. The
    // location and item lists answer every index change, so code that sets them without running
    // their handler blocks their signals.
    connect(cmbVendor, &QComboBox::activated, this, [this] { guarded([this] { cmbVendor_Click(); }); });
    connect(cmbLocation, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { cmbLocation_Click(); }); });
    connect(cmbItem, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { cmbItem_Click(); }); });
    onFocusLeave(cmbItem, [this] { guarded([this] { cmbItem_LostFocus(); }); });
    // The quantity is recalculated at each keystroke and again on leaving, when an emptied box
    // becomes 0.
    connect(txtQty, &QLineEdit::textEdited, this, [this] { txtQty_Change(); });
    onFocusLeave(txtQty, [this] { txtQty_Change(); });
    onFocusLeave(txtPriceEach, [this] {
        amountLeft(txtPriceEach, QStringLiteral("Price Each"));
        txtPriceEach_LostFocus();
    });
    onFocusLeave(txtFreight, [this] {
        amountLeft(txtFreight, QStringLiteral("Freight"));
        CalcTotals();
    });
    onFocusLeave(txtMisc, [this] {
        amountLeft(txtMisc, QStringLiteral("Miscellaneous"));
        CalcTotals();
    });
    // A direct connection, so the handler sets cancel before the grid goes on with the edit.
    connect(vsfgItems, &Grid::beforeEdit, this, &frmPurchaseOrderEntry::vsfgItems_BeforeEdit, Qt::DirectConnection);
    connect(vsfgItems, &Grid::afterEdit, this, [this](int row, int col) { guarded([&] { vsfgItems_AfterEdit(row, col); }); });
    connect(vsfgItems, &Grid::rowColChanged, this,
        [this](int, int, int newRow, int) { guarded([&] { vsfgItems_AfterRowColChange(newRow); }); });
    connect(btnInsert, &QPushButton::clicked, this, &frmPurchaseOrderEntry::btnInsert_Click);
    connect(btnRemove, &QPushButton::clicked, this, &frmPurchaseOrderEntry::btnRemove_Click);
    connect(btnClear, &QPushButton::clicked, this, &frmPurchaseOrderEntry::btnClear_Click);
    connect(btnAddItem, &QPushButton::clicked, this, &frmPurchaseOrderEntry::btnAddItem_Click);
    connect(btnClose, &QPushButton::clicked, this, &frmPurchaseOrderEntry::btnClose_Click);
    connect(btnOpenOrder, &QPushButton::clicked, this, &frmPurchaseOrderEntry::btnOpenOrder_Click);
    connect(btnVoidOrder, &QPushButton::clicked, this, &frmPurchaseOrderEntry::btnVoidOrder_Click);
    connect(btnReceive, &QPushButton::clicked, this, &frmPurchaseOrderEntry::btnReceive_Click);
    connect(btnLoadBC, &QPushButton::clicked, this, &frmPurchaseOrderEntry::btnLoadBC_Click);
    connect(btnSave, &QPushButton::clicked, this, &frmPurchaseOrderEntry::btnSave_Click);
    connect(btnExit, &QPushButton::clicked, this, &ChildForm::closeForm);
}

void frmPurchaseOrderEntry::loadActions()
{
    fixedFrame(this, 11400, 8340, false);
    placeTwips(0, 0);
    HourglassGuard hourglass;
    btnAddItem->setEnabled(AppState::HasPermission(QStringLiteral("Item Entry")));
    // The item list stays disabled until vendorChosen enables it, since its names depend on the
    // vendor.
    cmbItem->setEnabled(false);
    guarded([this] {
        BindVendors();
        fillList(cmbLocation, PurchaseOrders::locationNames());
        fillList(cmbState, PurchaseOrders::stateNames());
    });
    dtPODate->setDate(Clock::today());
    dtShipDate->setDate(Clock::today());
    // Freight and miscellaneous start at 0, so CalcTotals finds amounts in them and shows a total.
    for (QLineEdit *b :
        {static_cast<QLineEdit *>(txtTotalCubes), static_cast<QLineEdit *>(txtTotalWeight), static_cast<QLineEdit *>(txtMisc),
            static_cast<QLineEdit *>(txtFreight), static_cast<QLineEdit *>(lblSubTotal), static_cast<QLineEdit *>(lblTotal)})
        b->setText(QStringLiteral("0"));
    lblStatus->clear();
    RefreshGrid();
}

void frmPurchaseOrderEntry::closeActions()
{
    // An open navigator reloads its grids when this window closes. UpdateGrids is called by name,
    // so it must stay invokable under that name.
    if (frmPurchaseOrderNavigator::PurchaseOrderNavigatorOpen) {
        if (ChildForm *navigator = MainWindow::findWindow(QStringLiteral("frmPurchaseOrderNavigator")))
            QMetaObject::invokeMethod(navigator, "UpdateGrids");
    }
    frmPurchaseOrderEntry::CopyingPurchaseOrder = false;
}

// ---------------------------------------------------------------- lists

void frmPurchaseOrderEntry::BindVendors()
{
    QStringList names;
    // Without the Vendor Entry permission the list holds only stored names.
    if (AppState::HasPermission(QStringLiteral("Vendor Entry")))
        names << kAddNewVendor;
    names << PurchaseOrders::vendorNames();
    fillList(cmbVendor, names);
}

void frmPurchaseOrderEntry::BindItems()
{
    QStringList names;
    if (AppState::HasPermission(QStringLiteral("Item Entry")))
        names << kAddNewItem;
    // With no vendor chosen, only the placeholder is offered, and only where the permission allows
    // it.
    const QString vendor = chosenVendor();
    if (!vendor.isEmpty())
        names << PurchaseOrders::vendorItemNames(vendor);
    fillList(cmbItem, names);
}

void frmPurchaseOrderEntry::BindKits()
{
    fillList(cmbKit, PurchaseOrders::activeKitNames());
}

QString frmPurchaseOrderEntry::chosenVendor() const
{
    // No selection and the placeholder both give an empty name.
    const QString v = cmbVendor->currentIndex() >= 0 ? cmbVendor->currentText() : QString();
    return v == kAddNewVendor ? QString() : v;
}

QString frmPurchaseOrderEntry::chosenItem() const
{
    const QString v = cmbItem->currentIndex() >= 0 ? cmbItem->currentText() : QString();
    return v == kAddNewItem ? QString() : v;
}

// ---------------------------------------------------------------- vendor and ship-to

void frmPurchaseOrderEntry::cmbVendor_Click()
{
    // The placeholder opens the vendor entry window, if registered, flagged as opened from here.
    // The form is not cleared, so the order being entered stays.
    if (cmbVendor->currentText() == kAddNewVendor) {
        frmVendorEntry::VendorEntryFromPurchaseOrder = true;
        if (MainWindow::isRegistered(QStringLiteral("frmVendorEntry")))
            MainWindow::openWindow(QStringLiteral("frmVendorEntry"));
        return;
    }
    vendorChosen();
}

void frmPurchaseOrderEntry::takeNewVendor(const QString &name)
{
    // The text shown before rebinding, restored when the vendor must not change.
    const QString shown = cmbVendor->currentIndex() >= 0 ? cmbVendor->currentText() : QString();
    guarded([this] { BindVendors(); });
    // A stored purchase order keeps its vendor: choosing one there would clear the location
    // its next save reverses at.
    if (cmbVendor->isEnabled() && !isStored())
        chooseVendor(name);
    else
        chooseQuietly(cmbVendor, shown);
}

void frmPurchaseOrderEntry::chooseVendor(const QString &name)
{
    // cmbVendor_Click is called directly, as activated fires only for a user's choice.
    chooseQuietly(cmbVendor, name);
    guarded([this] { cmbVendor_Click(); });
}

void frmPurchaseOrderEntry::vendorChosen()
{
    // While m_locked is set, the item list and grid are not enabled here.
    if (!m_locked) {
        cmbItem->setEnabled(true);
        setWhite(cmbItem);
        vsfgItems->setEnabled(true);
    }
    // ClearForm runs before the lists are rebound, so the item list it empties is refilled for the
    // new vendor.
    ClearForm();
    BindItems();
    BindKits();
}

void frmPurchaseOrderEntry::ClearForm()
{
    ClearShipAddress();
    {
        // Blocked so that emptying the list does not run cmbItem_Click.
        const QSignalBlocker block(cmbItem);
        cmbItem->clear();
    }
    m_loadedLine = 0;
    lblItem->clear();
    txtQty->setText(QStringLiteral("0"));
    txtPriceEach->clear();
    lblPriceExt->clear();
    lblCubesExt->clear();
    lblWeightExt->clear();
    dtPODate->setDate(Clock::today());
    dtShipDate->setDate(Clock::today());
    txtETA->clear();
    lblStatus->clear();
    showStored(txtMemo, {}, kMemoMax);
    txtTrackNumber->clear();
    m_originalLocation.clear();
    ClearLineItem();
}

void frmPurchaseOrderEntry::ClearShipAddress()
{
    txtAddress1->clear();
    txtAddress2->clear();
    txtCity->clear();
    txtZip->clear();
    chooseQuietly(cmbState, {});
}

void frmPurchaseOrderEntry::FillShipAddress()
{
    // An unknown location leaves the boxes as they are. A known one fills only its non-empty
    // parts, so after ClearShipAddress an empty part stays empty.
    const std::optional<db::Address> a = PurchaseOrders::locationAddress(cmbLocation->currentText());
    if (!a)
        return;
    if (!a->address1.isEmpty())
        txtAddress1->setText(a->address1);
    if (!a->address2.isEmpty())
        txtAddress2->setText(a->address2);
    if (!a->city.isEmpty())
        txtCity->setText(a->city);
    if (!a->state.isEmpty())
        chooseQuietly(cmbState, a->state);
    if (!a->zip.isEmpty())
        txtZip->setText(a->zip);
}

void frmPurchaseOrderEntry::cmbLocation_Click()
{
    const QString chosen = cmbLocation->currentText();
    // Asked only for a stored order with lines, when the choice differs from its original
    // location; a new order changes location freely.
    if (isStored() && !m_lines.isEmpty() && chosen != m_originalLocation) {
        if (!Msg::askYesNo(QStringLiteral("Changing the location will effect all items on order and received for the previous "
                                          "location.  Are you sure you want to change the location?"),
                QStringLiteral("Confirm Location Change"), Msg::Icon::None)) {
            // Nothing moves at the save: the location stays what it was.
            chooseQuietly(cmbLocation, m_currentLocation);
            return;
        }
    }
    // m_currentLocation is what a refused change returns to.
    m_currentLocation = chosen;
    ClearShipAddress();
    FillShipAddress();
}

void frmPurchaseOrderEntry::chooseLocation(const QString &name)
{
    chooseQuietly(cmbLocation, name);
    // Called directly, since the quiet choice runs no handler.
    cmbLocation_Click();
}

// ---------------------------------------------------------------- line entry

void frmPurchaseOrderEntry::cmbItem_Click()
{
    if (cmbItem->currentIndex() < 0)
        return;
    // The chosen line's own item again: the line as it stands, never emptied.
    const PurchaseOrderLine *loaded = m_lines.line(m_loadedLine);
    if (loaded && cmbItem->currentText() == loaded->itemName) {
        showLine(*loaded);
        return;
    }
    // Another item was chosen, so the old line's values are cleared; its id, name and price come
    // later from cmbItem_LostFocus.
    txtQty->setText(QStringLiteral("0"));
    txtPriceEach->clear();
    lblPriceExt->clear();
    lblCubesExt->clear();
    lblWeightExt->clear();
    m_entry.cubesEach = 0;
    m_entry.weightEach = 0;
    m_entry.vendorPartNumber.clear();
    m_entry.received = 0;
    if (cmbItem->currentText() == kAddNewItem)
        openItemEntry();
}

void frmPurchaseOrderEntry::cmbItem_LostFocus()
{
    // Skipped for the placeholder and while a grid line is loaded, so a stored line keeps its
    // price instead of taking the item's factory cost.
    if (cmbItem->currentText() == kAddNewItem || m_loadedLine != 0)
        return;
    const QString item = chosenItem();
    if (item.isEmpty())
        return;
    HourglassGuard hourglass;
    const std::optional<PurchaseOrderItemValues> v = PurchaseOrders::lookupItem(item);
    // An unknown name changes nothing.
    if (!v)
        return;
    // A new item starts at its factory cost with quantity 0 and all extensions at 0.
    txtPriceEach->setText(v->factoryCost.toPlainText());
    txtQty->setText(QStringLiteral("0"));
    lblPriceExt->setText(QStringLiteral("0"));
    lblCubesExt->setText(QStringLiteral("0"));
    lblWeightExt->setText(QStringLiteral("0"));
    m_entry.itemId = v->id;
    m_entry.itemName = v->name;
    m_entry.cubesEach = v->cubes;
    m_entry.weightEach = v->weight;
    m_entry.vendorPartNumber = v->vendorPartNumber;
}

void frmPurchaseOrderEntry::setItemText(const QString &name)
{
    // Both handlers run, so the item's values load as if it had been chosen and the list left.
    chooseQuietly(cmbItem, name);
    guarded([this] {
        cmbItem_Click();
        cmbItem_LostFocus();
    });
}

void frmPurchaseOrderEntry::txtQty_Change()
{
    if (txtQty->text().isEmpty())
        txtQty->setText(QStringLiteral("0"));
    // Example: quantity 4 with 2.5 cubes each gives a cubes extension of 10. The price extension
    // is recomputed through txtPriceEach_LostFocus.
    const double qty = leadingNumber(txtQty->text());
    txtPriceEach_LostFocus();
    lblCubesExt->setText(plainTextOrNothing(qty * m_entry.cubesEach));
    lblWeightExt->setText(plainTextOrNothing(qty * m_entry.weightEach));
}

void frmPurchaseOrderEntry::txtPriceEach_LostFocus()
{
    // At every keystroke of the quantity too: an extension too large to hold shows nothing,
    // and Insert refuses the line; a price the box does not hold gives none.
    const std::optional<Money> price = txtPriceEach->amount();
    // Example: 2.50 each at quantity 4 gives 10.
    lblPriceExt->setText(
        price ? plainTextOrNothing(Money::held([&] { return price->times(leadingNumber(txtQty->text())); })) : QString());
}

void frmPurchaseOrderEntry::amountLeft(MoneyEdit *box, const QString &caption)
{
    // The amount kept is the one the box shows (freight and miscellaneous in cents, a price each
    // to four decimals); a text the box cannot hold is answered here, not only by the save.
    box->settleOrAnswer(
        caption, QLatin1String(PurchaseOrderSave::kInvalidInputTitle), caption + QStringLiteral(" must be a number."));
}

void frmPurchaseOrderEntry::refuseQuantityTooLarge()
{
    Msg::show(NumberText::tooLargeQuantityText(), QStringLiteral("Invalid Quantity"));
    returnFocus(txtQty);
}

void frmPurchaseOrderEntry::ClearLineItem()
{
    m_loadedLine = 0;
    lblItem->clear();
    chooseQuietly(cmbItem, {});
    txtQty->setText(QStringLiteral("0"));
    txtPriceEach->clear();
    lblPriceExt->clear();
    lblCubesExt->clear();
    lblWeightExt->clear();
    // The item number stays, as the entry's hidden box keeps it.
    const qint32 itemId = m_entry.itemId;
    // Everything else of the line being entered is reset, and m_loadedLine 0 makes the next Insert
    // an add.
    m_entry = {};
    m_entry.itemId = itemId;
}

void frmPurchaseOrderEntry::btnClear_Click()
{
    ClearLineItem();
}

void frmPurchaseOrderEntry::focusItemList()
{
    if (cmbItem->isEnabled())
        cmbItem->setFocus();
}

void frmPurchaseOrderEntry::btnInsert_Click()
{
    guarded([this] {
        const QString status = lblStatus->text();
        // A Closed order is reopened first so a line can go onto it; after that, any status other
        // than empty or Open stops here.
        if (status == kClosed)
            ReopenOrder();
        if (!lblStatus->text().isEmpty() && lblStatus->text() != kOpen) {
            focusItemList();
            return;
        }
        const QString item = chosenItem();
        // A quantity or price these readers do not accept gives an empty optional, and the
        // single-line path below needs both.
        const std::optional<qint32> qty = PurchaseOrderRules::lineQuantity(txtQty->text());
        const QString priceText = txtPriceEach->valueText();
        const std::optional<Money> price = priceText.trimmed().isEmpty() ? std::nullopt : NumberText::readAmount(priceText);
        // Item, quantity and price entered, but a number beyond what a line holds: said as such,
        // not taken for a kit.
        if (!item.isEmpty() && NumberText::isNumber(txtQty->text()) && NumberText::tooLarge(priceText)) {
            Msg::show(MoneyEdit::tooLargeText(QStringLiteral("Price Each")), QLatin1String(PurchaseOrderSave::kInvalidInputTitle));
            returnFocus(txtPriceEach);
            return;
        }
        const bool kitChosen = cmbKit->currentIndex() >= 0 && !cmbKit->currentText().isEmpty();
        // A quantity beyond 32 bits is refused when it was meant for an item with a numeric price
        // or for a kit.
        if (((!item.isEmpty() && NumberText::isNumber(priceText)) || kitChosen)
            && NumberText::tooLarge(txtQty->text(), double(std::numeric_limits<qint32>::max()))) {
            refuseQuantityTooLarge();
            return;
        }
        if (!item.isEmpty() && qty && price) {
            // A line whose extension the money type cannot hold is no line.
            if (!Money::held([&] { return *price * *qty; })) {
                refuseQuantityTooLarge();
                return;
            }
            PurchaseOrderLine edited = m_entry;
            edited.itemName = item;
            edited.quantity = *qty;
            edited.priceEach = *price;
            // A line loaded from the grid is changed in place. Only Changed goes on; each other
            // result shows its reason and stops.
            if (m_loadedLine != 0) {
                using R = PurchaseOrderLines::ChangeResult;
                const R r = m_lines.change(m_loadedLine, edited);
                const QString title = QLatin1String(PurchaseOrderSave::kBelowReceivedTitle);
                if (r == R::NotChanged)
                    Msg::show(QStringLiteral("Line Item data has not changed."), title);
                else if (r == R::ItemChanged)
                    Msg::show(QStringLiteral("You cannot change the item."), title);
                else if (r == R::BelowReceived)
                    Msg::show(QLatin1String(PurchaseOrderSave::kBelowReceived), title);
                if (r != R::Changed) {
                    focusItemList();
                    return;
                }
                // A changed line leaves the order shown as Open.
                lblStatus->setText(kOpen);
            } else {
                // The item's own values, also when the list's lookup has not run for it yet.
                if (edited.itemName != m_entry.itemName || edited.itemId == 0) {
                    const std::optional<PurchaseOrderItemValues> v = PurchaseOrders::lookupItem(item);
                    if (v) {
                        edited.itemId = v->id;
                        edited.vendorPartNumber = v->vendorPartNumber;
                        edited.cubesEach = v->cubes;
                        edited.weightEach = v->weight;
                    }
                }
                // An item already on the order is refused; its line must be chosen from the grid
                // and changed instead.
                if (m_lines.add(edited) == PurchaseOrderLines::AddResult::AlreadyExists) {
                    Msg::show(QStringLiteral("This item already exists.  Please select the item to update its quantities."),
                        QStringLiteral("Item Already Exists"));
                    focusItemList();
                    return;
                }
            }
            // After an add or a change, the grid is rebuilt, the entry is cleared for the next
            // line and the totals are recomputed.
            RefreshGrid();
            ClearLineItem();
            focusItemList();
            CalcTotals();
            return;
        }
        // Reached when item, quantity or price is missing: the quantity is read as a kit's, and a
        // chosen kit adds its active members from this vendor.
        const std::optional<qint32> k = PurchaseOrderRules::kitQuantity(txtQty->text());
        if (k && kitChosen) {
            const QStringList refused = m_lines.addKit(PurchaseOrders::kitMembers(cmbKit->currentText(), chosenVendor()), *k);
            // One message for each member that addKit refused.
            for (qsizetype i = 0; i < refused.size(); ++i)
                Msg::show(QStringLiteral("This item already exists.  Please select the item to update its quantities."),
                    QStringLiteral("Item Already Exists"));
            chooseQuietly(cmbKit, {});
            RefreshGrid();
            ClearLineItem();
            CalcTotals();
        } else {
            Msg::show(QStringLiteral("You must enter Item, Quantity, and Price before saving."),
                QStringLiteral("Not Enough Information"));
        }
        focusItemList();
    });
}

void frmPurchaseOrderEntry::btnRemove_Click()
{
    guarded([this] {
        const int r = vsfgItems->row();
        // Only a line loaded from the grid, on a data row, can be removed; the grid row is the
        // line number.
        if (m_loadedLine == 0 || r < 1 || !m_lines.line(r))
            return;
        // A line with receipts already stored is kept.
        if (m_lines.hasStoredReceipts(r)) {
            Msg::show(QStringLiteral("One or more Receipts exists for this Order. The line item cannot be deleted."),
                QStringLiteral("Cannot Delete Line Item"));
            return;
        }
        if (!Msg::askYesNo(QStringLiteral("Are you sure you want to delete line item ") + lblItem->text() + QStringLiteral("?"),
                QStringLiteral("Delete Confirmation"), Msg::Icon::None))
            return;
        // The key is read before remove(), after which the line is gone from m_lines.
        const qint32 key = m_lines.line(r)->key;
        m_lines.remove(r);
        RefreshGrid();
        ClearLineItem();
        focusItemList();
        CalcTotals();
        // What the line received by its scans goes with it; the scans themselves stay stored.
        if (std::any_of(m_appliedScans.cbegin(), m_appliedScans.cend(),
                [key](const PurchaseOrderSave::AppliedScan &s) { return s.lineKey == key; }))
            Msg::show(QStringLiteral("The scanned receipts loaded into this line are not received with it; they stay stored for "
                                     "a later Load BC."),
                QStringLiteral("Scanned Receipts Not Applied"));
    });
}

void frmPurchaseOrderEntry::btnAddItem_Click()
{
    guarded([this] { openItemEntry(); });
}

void frmPurchaseOrderEntry::openItemEntry()
{
    // The flag is set even when no item entry window is available. When one is, it hands its new
    // item back here and fixes the vendor to the chosen one, which is empty when none is chosen.
    Neighbours::ItemEntryFromPurchaseOrder = true;
    if (IItemEntry *itemEntry = Neighbours::itemEntry()) {
        itemEntry->handBackTo(static_cast<IPurchaseOrderEntry *>(this));
        itemEntry->lockVendor(chosenVendor());
    }
}

// ---------------------------------------------------------------- the grid

void frmPurchaseOrderEntry::RefreshGrid()
{
    // Blocked so that refilling does not fire rowColChanged and load a line into the entry boxes.
    const QSignalBlocker block(vsfgItems);
    QList<GridRow> rows;
    rows.reserve(m_lines.count());
    // Line r is grid row r: the line number is the row's key.
    for (const PurchaseOrderLine &l : m_lines.lines())
        rows.append({.cells = cells(l), .key = l.number});
    fillGrid(vsfgItems, lineColumns(), std::move(rows));
}

void frmPurchaseOrderEntry::writeRow(int r)
{
    // Rewrites one row from its line after an edit, without refilling the grid.
    const PurchaseOrderLine *l = m_lines.line(r);
    if (!l)
        return;
    const QStringList c = cells(*l);
    for (int col = 0; col < ColCount; ++col)
        vsfgItems->setTextMatrix(r, col, c.at(col));
}

void frmPurchaseOrderEntry::vsfgItems_BeforeEdit(int, int col, bool &cancel)
{
    const QString status = lblStatus->text();
    // Only the received column can be edited, and only while the status is empty or Open.
    if (col != ColReceived || (!status.isEmpty() && status != kOpen))
        cancel = true;
}

void frmPurchaseOrderEntry::vsfgItems_AfterEdit(int row, int)
{
    const PurchaseOrderLine *l = m_lines.line(row);
    if (!l)
        return;
    // Example: with 10 ordered and 12 received, the user is asked whether to raise the ordered
    // quantity, and the answer goes to setReceived as raise.
    const qint32 received = PurchaseOrderRules::receivedFromText(vsfgItems->textMatrix(row, ColReceived));
    bool raise = false;
    if (received > l->quantity)
        raise = Msg::askYesNo(QStringLiteral("Qty received is greater than qty ordered.  Would you like to adjust the qty ordered "
                                             "to match the qty received?"),
            QStringLiteral("Excess Quantity Received"), Msg::Icon::None);
    m_lines.setReceived(row, received, raise);
    writeRow(row);
    CalcTotals();
}

void frmPurchaseOrderEntry::vsfgItems_AfterRowColChange(int newRow)
{
    const PurchaseOrderLine *l = m_lines.line(newRow);
    // The header row and rows without a line load nothing.
    if (newRow < 1 || !l)
        return;
    const PurchaseOrderLine line = *l;
    m_loadedLine = newRow;
    lblItem->setText(QString::number(line.number));
    {
        const QSignalBlocker block(cmbItem);
        // The list holds only the vendor's active items, so a line's item may be missing from it
        // and is added. Signals are blocked so cmbItem_Click does not reset the line.
        if (cmbItem->findText(line.itemName, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
            cmbItem->addItem(line.itemName);
        cmbItem->setCurrentIndex(cmbItem->findText(line.itemName, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    }
    showLine(line);
}

void frmPurchaseOrderEntry::showLine(const PurchaseOrderLine &line)
{
    // m_entry takes the whole line, its key and received quantity included, so Insert changes the
    // line with those values.
    m_entry = line;
    txtQty->setText(QString::number(line.quantity));
    txtPriceEach->setText(line.priceEach.toPlainText());
    lblPriceExt->setText(line.priceExt().toPlainText());
    lblCubesExt->setText(plainNumber(line.cubesExt()));
    lblWeightExt->setText(plainNumber(line.weightExt()));
}

void frmPurchaseOrderEntry::CalcTotals()
{
    // Freight and miscellaneous as the boxes hold them, in cents; a text a box cannot hold (which
    // the save refuses) leaves the total empty, and totals too large to hold leave all empty.
    const std::optional<Money> freight = txtFreight->amount(), misc = txtMisc->amount();
    // value_or(Money()) lets the cubes, weight and subtotal show even when a box holds no amount;
    // only lblTotal needs both amounts.
    const std::optional<PurchaseOrderTotals> t = Money::held(
        [&] { return m_lines.totals(freight.value_or(Money()), misc.value_or(Money())); });
    txtTotalCubes->setText(t ? plainNumber(t->totalCubes) : QString());
    txtTotalWeight->setText(t ? plainNumber(t->totalWeight) : QString());
    lblSubTotal->setText(t ? t->subTotal.toPlainText() : QString());
    lblTotal->setText(t && freight && misc ? t->total.toPlainText() : QString());
}
