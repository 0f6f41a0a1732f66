// Purchase order entry: the commands on the order as a whole (open, close, receive, void, the
// scanned receipts, the copy of a sales order, the container sale and the save).
#include "purchasing/frmPurchaseOrderEntry.h"
#include "purchasing/PurchaseOrderEntryKit.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MessageBox.h"
#include "platform/MoneyEdit.h"
#include "platform/Ui.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/NumberText.h"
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

using namespace PurchaseOrderEntryKit;

// ---------------------------------------------------------------- commands

bool frmPurchaseOrderEntry::ReopenOrder()
{
    // Only the status label changes here; nothing is written until a save stores lblStatus's text
    // as the purchase order's status.
    if (!Msg::askYesNo(QStringLiteral("Are you sure you want to open this purchase order?"),
            QStringLiteral("Open Purchase Order Confirmations"), Msg::Icon::None))
        return false;
    lblStatus->setText(kOpen);
    return true;
}

void frmPurchaseOrderEntry::btnOpenOrder_Click()
{
    // The answer is not needed: a Yes shows only as the "Open" status, which the next save stores.
    ReopenOrder();
}

void frmPurchaseOrderEntry::btnClose_Click()
{
    if (!Msg::askYesNo(QStringLiteral("There are items that have been ordered but not received.  Do you want to set the "
                                      "quantity ordered to the quantity received and close the order?"),
            QStringLiteral("Close Purchase Order Confirmation"), Msg::Icon::None))
        return;
    // The status is set before the save reads it from lblStatus, so the stored order is saved as
    // closed.
    lblStatus->setText(kClosed);
    m_lines.closeAll();
    // The grid and totals are redrawn from the changed lines before the save, so what is shown
    // matches what is stored.
    RefreshGrid();
    CalcTotals();
    // If the save is refused or fails, the form stays open showing "Closed" with the changed
    // lines, still unsaved.
    guarded([this] { SavePurchaseOrder(); });
}

void frmPurchaseOrderEntry::btnReceive_Click()
{
    // Nothing is stored here; received quantities reach the database only through Save. Only the
    // grid is redrawn, not the totals.
    m_lines.receiveAll();
    RefreshGrid();
}

void frmPurchaseOrderEntry::btnVoidOrder_Click()
{
    // A purchase order never saved has nothing to void, so closing the form is all that happens.
    if (!isStored()) {
        closeForm();
        return;
    }
    if (!Msg::askYesNo(QStringLiteral("Are you sure you want to void this purchase order?"),
            QStringLiteral("Void Purchase Order Confirmations"), Msg::Icon::None)) {
        Msg::show(QStringLiteral("Purchase order was not voided. No changes have been made."), QStringLiteral("No Changes Made"));
        return;
    }
    lblStatus->setText(kVoid);
    // The lines as loaded: no scan is received.
    m_lines.restoreStored();
    // With no applied scans the save deletes no scan rows, so scans loaded before the void stay
    // stored.
    m_appliedScans.clear();
    RefreshGrid();
    CalcTotals();
    guarded([this] { SavePurchaseOrder(); });
}

void frmPurchaseOrderEntry::btnLoadBC_Click()
{
    // Scans are looked up by the stored purchase order number, so an unsaved order has none to
    // load.
    if (!isStored()) {
        Msg::show(QStringLiteral("You must load an existing Purchase Order before retrieving Barcode Scans."),
            QStringLiteral("Invalid Selection"));
        return;
    }
    // The flag is set and the button disabled only when the load finished without an error.
    if (guarded([this] { LoadBCReceipts(); })) {
        m_BCReceiptsLoaded = true;
        // The scans stay stored until the save: a second load would count them twice.
        btnLoadBC->setEnabled(false);
    }
}

void frmPurchaseOrderEntry::LoadBCReceipts()
{
    QStringList notApplied;
    {
        HourglassGuard hourglass;
        for (const PurchaseOrders::Scan &s : PurchaseOrders::scans(m_po)) {
            // An unreadable scan gives 0 without touching the lines. Otherwise applyScan returns a
            // nonzero row when it takes the scan; the callback asks whether to raise the ordered
            // quantity when receiving would exceed it.
            const int r = !s.readable ? 0 : m_lines.applyScan(s.lineNumber, s.itemId, s.received, [](qint32 line) {
                return Msg::askYesNo(QStringLiteral("The qty received for Line %1 will be greater than qty ordered. Would you "
                                                    "like to increase the qty ordered to match?")
                                         .arg(line),
                    QStringLiteral("Quantity Mismatch"), Msg::Icon::None);
            });
            if (r != 0) {
                // The scan is paired with its line's key so the save can delete exactly the scan
                // rows it received.
                m_appliedScans.push_back({s.loaded, m_lines.line(r)->key});
                continue;
            }
            // A scan with no item name is listed by its item text instead, for example "item "
            // followed by that text.
            notApplied << QStringLiteral("Line %1, %2: %3")
                              .arg(s.lineText, s.itemName.isEmpty() ? QStringLiteral("item ") + s.itemText : s.itemName,
                                  s.receivedText);
        }
        // Redrawn inside the hourglass scope, so the cursor is restored before any message
        // appears.
        RefreshGrid();
        CalcTotals();
    }
    // Kept, not lost: a scan no line holds stays stored until a line of its item is there.
    if (!notApplied.isEmpty())
        Msg::show(QStringLiteral("These scanned receipts match no line of this purchase order and were not received; they stay "
                                 "stored for a later Load BC:\n")
                      + notApplied.join(QLatin1Char('\n')),
            QStringLiteral("Scanned Receipts Not Applied"));
}

// ---------------------------------------------------------------- opening

void frmPurchaseOrderEntry::setLocked(bool locked)
{
    m_locked = locked;
    // The memo, track number, "Create Sales Order" box and Add Item button are not in this list
    // and keep their state.
    for (QWidget *w : std::initializer_list<QWidget *>{cmbVendor, dtPODate, dtShipDate, txtETA, cmbLocation, txtAddress1,
             txtAddress2, txtCity, cmbState, txtZip, txtQty, txtPriceEach, btnInsert, btnRemove, btnClear, txtFreight, txtMisc,
             btnClose, btnOpenOrder, btnVoidOrder, btnSave, vsfgItems, btnReceive, cmbItem})
        w->setEnabled(!locked);
    btnLoadBC->setEnabled(!locked);
}

void frmPurchaseOrderEntry::OpenPurchaseOrder(qint32 po)
{
    guarded([this, po] {
        // A number that loads nothing returns here before any control or field is touched.
        const std::optional<PurchaseOrders::Stored> stored = PurchaseOrders::load(po);
        if (!stored)
            return;
        const PurchaseOrders::Header &h = stored->header;
        // The copy flag is read once here and cleared further down, so only this one open is a
        // copy.
        const bool copying = frmPurchaseOrderEntry::CopyingPurchaseOrder;
        // A "Void" order opens with its controls disabled; any other status enables them.
        setLocked(h.status == kVoid);
        chooseQuietly(cmbVendor, h.vendor);
        vendorChosen();
        m_po = h.po;
        txtPONumber->setText(QString::number(h.po));
        txtOrgPO->setText(QString::number(h.po));
        // A stored date that is not valid is shown as today's date.
        dtPODate->setDate(h.poDate.isValid() ? h.poDate : Clock::today());
        dtShipDate->setDate(h.shipDate.isValid() ? h.shipDate : Clock::today());
        txtETA->setText(h.eta);
        lblStatus->setText(h.status);
        m_originalLocation = h.location;
        // Kept so the save receives the change number as it was when the order was opened.
        m_openedChangeNumber = stored->changeNumber;
        m_currentLocation = h.location;
        chooseLocation(h.location);
        // Only non-empty stored address parts overwrite the boxes; an empty one keeps what
        // chooseLocation put there.
        if (!h.shipTo.address1.isEmpty())
            txtAddress1->setText(h.shipTo.address1);
        if (!h.shipTo.address2.isEmpty())
            txtAddress2->setText(h.shipTo.address2);
        if (!h.shipTo.city.isEmpty())
            txtCity->setText(h.shipTo.city);
        if (!h.shipTo.state.isEmpty())
            chooseQuietly(cmbState, h.shipTo.state);
        if (!h.shipTo.zip.isEmpty())
            txtZip->setText(h.shipTo.zip);
        if (!h.memo.isEmpty())
            showStored(txtMemo, h.memo, kMemoMax);
        if (!h.trackNumber.isEmpty())
            txtTrackNumber->setText(h.trackNumber);
        txtFreight->setText(h.freight.toPlainText());
        txtMisc->setText(h.misc.toPlainText());
        // The vendor of a loaded order cannot be changed, even on a copy.
        cmbVendor->setEnabled(false);
        m_BCReceiptsLoaded = false;
        // A freshly opened order has no scans applied, so Load BC starts over.
        m_appliedScans.clear();
        std::vector<PurchaseOrderLine> lines = stored->lines;
        if (copying) {
            // With m_po 0 and both number boxes empty, the save stores the copy as a new purchase
            // order and isStoredBefore is false.
            m_po = 0;
            txtPONumber->clear();
            txtOrgPO->clear();
            m_originalLocation.clear();
            dtPODate->setDate(Clock::today());
            dtShipDate->setDate(Clock::today());
            // A copy's dates are editable unless the source was void, while a stored order's dates
            // stay fixed.
            dtPODate->setEnabled(!m_locked);
            dtShipDate->setEnabled(!m_locked);
            txtETA->clear();
            txtTrackNumber->clear();
            lblStatus->setText(kOpen);
            // A copy starts with nothing received.
            for (PurchaseOrderLine &l : lines)
                l.received = 0;
            frmPurchaseOrderEntry::CopyingPurchaseOrder = false;
            m_lines.load(std::move(lines), false);
        } else {
            dtPODate->setEnabled(false);
            dtShipDate->setEnabled(false);
            m_lines.load(std::move(lines), true);
        }
        RefreshGrid();
        CalcTotals();
    });
}

// ---------------------------------------------------------------- from a sales order

void frmPurchaseOrderEntry::CopySalesOrder(qint32 order)
{
    guarded([this, order] {
        HourglassGuard hourglass;
        // The sales order's lines are added after the lines already held, not in their place.
        m_lines.append(PurchaseOrders::salesOrderLines(order));
        RefreshGrid();
    });
    // Runs even when reading the sales order failed, so the entry fields are cleared and the grid
    // locked in either case.
    ClearLineItem();
    CalcTotals();
    // Until the vendor is chosen, which unlocks the grid and lists the vendor's items.
    vsfgItems->setEnabled(false);
}

// ---------------------------------------------------------------- the container sales order

void frmPurchaseOrderEntry::CreateSalesOrder()
{
    // Without the tick the save makes no sales order.
    if (!chkSalesOrder->isChecked())
        return;
    const QString title = QStringLiteral("Create Sales Order");
    // Sales order entry is left as it was when the order cannot be made there.
    if (!ContainerOrder::saleTypeExists()) {
        Msg::show(QStringLiteral("The container sales order was not created: there is no sales type \"Container\"."), title);
        return;
    }
    const std::vector<ContainerLine> lines = ContainerOrder::lines(m_lines.lines());
    // Without an order entry window the container order is skipped without a message.
    IOrderEntry *orderEntry = Neighbours::orderEntry();
    if (!orderEntry)
        return;
    // Its lines would be replaced and saved over the stored order's.
    if (orderEntry->showsStoredOrder()) {
        Msg::show(QStringLiteral("The container sales order was not created: Sales Order Entry shows a stored order."), title);
        return;
    }
    // The lines are built from this purchase order's lines as they stand after the save.
    orderEntry->MakeContainerOrder(lines);
}

// ---------------------------------------------------------------- the save

void frmPurchaseOrderEntry::btnSave_Click()
{
    guarded([this] { SavePurchaseOrder(); });
}

bool frmPurchaseOrderEntry::isStoredBefore() const
{
    // True only for a stored order whose number box still shows the number it was loaded with.
    return isStored() && txtOrgPO->text() == txtPONumber->text();
}

bool frmPurchaseOrderEntry::SavePurchaseOrder()
{
    // Without the permission nothing is checked or saved, and the form stays open.
    if (!permitted(QStringLiteral("Purchase Order Entry")))
        return false;
    PurchaseOrderSave::Draft request;
    PurchaseOrders::Header &h = request.header;
    h.po = m_po;
    h.vendor = chosenVendor();
    h.status = lblStatus->text();
    h.poDate = dtPODate->date();
    h.shipDate = dtShipDate->date();
    h.eta = txtETA->text();
    h.trackNumber = txtTrackNumber->text();
    h.location = cmbLocation->currentText();
    h.shipTo.address1 = txtAddress1->text();
    h.shipTo.address2 = txtAddress2->text();
    h.shipTo.city = txtCity->text();
    h.shipTo.state = cmbState->currentText();
    h.shipTo.zip = txtZip->text();
    // As the boxes hold them, in cents (0 when empty); nothing for a text they cannot hold.
    const std::optional<Money> freight = txtFreight->amount();
    const std::optional<Money> misc = txtMisc->amount();
    h.freight = freight.value_or(Money());
    h.misc = misc.value_or(Money());
    // The flags let check report which money box could not be read, even though 0 is stored in its
    // place.
    request.freightUnreadable = !freight;
    request.miscUnreadable = !misc;
    h.memo = txtMemo->text();
    // The save works on the form's own lines, not a copy of them.
    request.lines = &m_lines;
    // A new or copied order sends no original location.
    request.originalLocation = isStoredBefore() ? m_originalLocation : QString();
    request.appliedScans = m_appliedScans;
    request.openedChangeNumber = m_openedChangeNumber;
    switch (PurchaseOrderSave::check(request)) {
    case PurchaseOrderSave::Problem::Required:
        Msg::show(QLatin1String(PurchaseOrderSave::kRequired), QLatin1String(PurchaseOrderSave::kRequiredTitle));
        return false;
    case PurchaseOrderSave::Problem::FreightNotNumber:
        // A value too large for the box gets its own message; any other unreadable text gets the
        // general one.
        Msg::show(txtFreight->reading() == MoneyEdit::Reading::TooLarge ? MoneyEdit::tooLargeText(QStringLiteral("Freight"))
                                                                        : QLatin1String(PurchaseOrderSave::kFreightNotNumber),
            QLatin1String(PurchaseOrderSave::kInvalidInputTitle));
        return false;
    case PurchaseOrderSave::Problem::MiscNotNumber:
        Msg::show(txtMisc->reading() == MoneyEdit::Reading::TooLarge ? MoneyEdit::tooLargeText(QStringLiteral("Miscellaneous"))
                                                                     : QLatin1String(PurchaseOrderSave::kMiscNotNumber),
            QLatin1String(PurchaseOrderSave::kInvalidInputTitle));
        return false;
    case PurchaseOrderSave::Problem::None: break;
    }

    // The cost per cube comes from freight, misc and the lines' total cubes; the landed cost is
    // passed on only when the user answers Yes.
    const double c = PurchaseOrders::costPerCube(h.freight, h.misc, m_lines.totals(h.freight, h.misc).totalCubes);
    if (Msg::askYesNo(PurchaseOrders::landedCostQuestion(c), QStringLiteral("Update Landed Cost Confirmation"), Msg::Icon::None))
        request.landedCostPerCube = c;

    PurchaseOrderSave::Outcome result;
    {
        HourglassGuard hourglass;
        // The hourglass covers the save alone, not the questions before it or the printing after
        // it.
        result = PurchaseOrderSave::save(request);
    }
    m_po = result.po;
    // A new purchase order shows the number the save gave it.
    txtPONumber->setText(QString::number(result.po));
    m_BCReceiptsLoaded = false;
    m_appliedScans.clear();

    if (IReports *reports = Neighbours::reports()) {
        // A receipt prints only when the save recorded one. Each print is guarded on its own, so a
        // failed receipt print does not stop the purchase order print.
        if (result.receipt)
            guarded([&] { reports->PrintPOReceipt(result.po, result.receiptDate, result.receiptNumber, ReportMode::PrintNow); });
        guarded([&] { reports->PrintPurchaseOrder(result.po, 1, ReportMode::PrintNow, false); });
    }
    // The container sales order is tried after printing, and the form closes whether or not it was
    // made.
    guarded([this] { CreateSalesOrder(); });
    closeForm();
    return true;
}
