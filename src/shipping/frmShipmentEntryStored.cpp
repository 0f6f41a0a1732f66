// Shipment Entry's stored shipments: one shown read-only, edited or reversed, and refreshed
// from its order when Sales Order Entry, opened from it, closes.
#include "shipping/frmShipmentEntry.h"
#include "platform/FormKit.h"
#include "platform/MainWindow.h"
#include "platform/MessageBox.h"
#include "platform/MoneyEdit.h"
#include "platform/Ui.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

// Loads a stored shipment into the window for viewing. With no number, or a number
// Shipments::shipment does not find, the window stays emptied in Viewing mode.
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
            // The blocker keeps cmbOrder silent while it is cleared and refilled, so no handler
            // for a changed order runs. The list then holds only this shipment's order, with its
            // id as the item data.
            const QSignalBlocker block(cmbOrder);
            cmbOrder->clear();
            cmbOrder->addItem(Shipments::orderLabel(s->orderNumber, s->orderDate), s->orderId);
            cmbOrder->setCurrentIndex(0);
        }
        m_orderId = s->orderId;
        // An empty stored location still goes through choose with an empty text, rather than
        // leaving the combo as it was.
        if (!s->location.isEmpty())
            chooseStoredEntry(cmbLocation, s->location);
        else
            choose(cmbLocation, QString());
        m_location = s->location;
        // A shipment stored without a valid ship date shows today's date instead.
        dtDate->setDate(s->shipDate.isValid() ? s->shipDate : Clock::today());
        m_shipmentId = s->id;
        m_discount = s->discountPercent;
        m_tax = s->taxPercent;
        txtDiscount->setText(plainNumber(m_discount));
        txtTax->setText(plainNumber(m_tax));
        m_revision = s->revision;
        // These two stay set when Reverse later clears m_shipmentId, so the opened shipment and
        // its change number are still known.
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
        // The freight and misc that Shipments::billed reports for the order, given this shipment's
        // id, fill the previous-freight and previous-misc boxes.
        const Shipments::Billed prev = Shipments::billed(s->orderId, s->id);
        showAmount(txtPrevFreight, prev.freight);
        showAmount(txtPrevMisc, prev.misc);
        // Totals are worked out last, after the stored lines, the grid and the ship quantities are
        // in place.
        loadStored();
        RefreshGrid();
        UpdateShipQuantities();
        UpdateTotals();
        // A shipment already reversed is neither taken back again nor edited; one whose reversal
        // would leave a line below 0 shipped is not reversed either.
        const bool reversed = Shipments::reversed(s->id);
        btnEdit->setEnabled(!reversed);
        btnReverse->setEnabled(!reversed && Shipments::reversible(s->id));
    });
}

void frmShipmentEntry::btnEdit_Click()
{
    // Besides the mode and a shipment number, the button's own enabled state is checked. A call
    // that does not come from a click still cannot edit a shipment that OpenShipment barred.
    if (m_mode != Mode::Viewing || !m_shipmentId || !btnEdit->isEnabled())
        return;
    if (!Msg::askYesNo(QStringLiteral("Are you sure you want to Edit this shipment?"),
            QStringLiteral("Edit Shipment Confirmation"), Msg::Icon::None))
        return;
    setMode(Mode::Editing);
    CreateCopyGrid();
    // m_edit is set only after the user agrees, and RefreshAfterOrderEntry refreshes and saves
    // only while it is set.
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
    // With m_shipmentId gone, Edit, Reverse, Order and the refresh after Sales Order Entry all
    // find no shipment and do nothing.
    m_shipmentId.reset();
    // The reversal takes back what the shipment billed, as stored.
    m_reversedBilling = std::move(m_own);
    // The reset leaves m_own empty, whatever the move left in it.
    m_own.reset();
    // Amounts and quantities show negated, taken from m_freight, m_misc and m_qty: a freight of
    // 12.50 shows as -12.50 and a quantity of 3 becomes -3.
    showAmount(txtFreight, -m_freight);
    showAmount(txtMisc, -m_misc);
    for (qint64 &q : m_qty)
        q = -q;
    UpdateTotals();
    // Reversing mode is set only after the negated totals are worked out.
    setMode(Mode::Reversing);
}

void frmShipmentEntry::btnOrder_Click()
{
    // Only a stored shipment being edited, with an order, can open that order.
    if (m_mode != Mode::Editing || !m_shipmentId || !m_orderId)
        return;
    // Its unsaved work would be replaced by this order.
    if (MainWindow::findWindow(QStringLiteral("frmOrderEntry"))) {
        Msg::show(QStringLiteral("Close Sales Order Entry before opening this shipment's order."),
            QStringLiteral("Sales Order Entry Open"));
        return;
    }
    // The question is asked only when the quantities differ from m_saved. Answering No opens the
    // order without saving.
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
        // Without the Sales Order Entry window, an order or a shipment, nothing opens.
        if (!orders || !m_orderId || !m_shipmentId)
            return;
        orders->OpenOrder(*m_orderId);
        // The flag is set after the order is open and before the shipment number is passed on.
        Neighbours::OrderEntryFromShipment = true;
        orders->setShipNum(*m_shipmentId);
    });
}

// Called with the shipment Sales Order Entry was opened from. This window refreshes and saves only
// when it is editing that same shipment; afterwards the shipment is shown again read-only. An
// empty m_shipmentId never equals the number, so it skips the refresh.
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
        // The save runs only when guarded reports the refresh steps done.
        if (refreshed)
            saveShipment();
        // A window that is closing hands the reopening to the window instance(true) returns. When
        // that is null, nothing is reopened.
        if (m_closing)
            shown = instance(true);
    }
    if (shown)
        shown->OpenShipment(shipment);
}

