// Sales Order Entry: the line entry (items, kits, prices, insert, remove, the chosen line).
#include "orders/frmOrderEntry.h"

#include "orders/OrderEntryText.h"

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

#include <algorithm>
#include <cmath>
#include <limits>

using namespace OrderEntryText;

// ---------------------------------------------------------------- the line entry

QString frmOrderEntry::salesTypeText() const
{
    // The sale type as shown, empty when none is chosen; item prices and retained prices are both
    // looked up by this text.
    return cmbSalesType->currentText();
}

void frmOrderEntry::setItemText(const QString &name)
{
    // The name is matched exactly and case-sensitively; a name not in the list sets the index to
    // -1, which leaves the item box empty.
    cmbItem->setCurrentIndex(cmbItem->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // insertKit relies on this call to price each member: itemChosen reaches loadChosenItem only
    // while no line is selected, that is while lblItem is empty.
    guarded([this] { itemChosen(); });
}

void frmOrderEntry::itemChosen(bool fromTextChange)
{
    // The selected line's own item chosen again: the line as it stands (its cost, cubes, weight,
    // part number, category, description and shipped), never emptied.
    const int selected = lblItem->text().isEmpty() ? -1 : m_lines.indexOfNumber(lblItem->text().toInt());
    if (selected >= 0 && cmbItem->currentText() == m_lines.at(selected).item) {
        showLine(m_lines.at(selected));
        ShowQtyAvailable();
        return;
    }
    // A different item was chosen, so nothing of the previous item's price, extensions, cost,
    // cubes, weight or availability may carry over to the new choice.
    txtQty->setText(QStringLiteral("0"));
    for (QLineEdit *box : std::initializer_list<QLineEdit *>{txtPriceEach, lblPriceExt, lblCubesExt, lblWeightExt, txtCubesEach,
             txtWeightEach, txtVendorPartNumber, txtCostEach, txtCategory, txtDescription, lblQtyAvail})
        box->clear();
    // The add-new entry is not an item: it opens Item Entry instead of loading anything.
    if (cmbItem->currentText() == kAddNewItem) {
        btnAddItem_Click();
        return;
    }
    // Without a sale type there is no price to load. Focus is sent back to the sale type only when
    // the choice came from typing.
    if (cmbSalesType->currentText().isEmpty()) {
        say(kSelectSaleType, QStringLiteral("Select Sale Type"));
        if (fromTextChange)
            returnFocus(cmbSalesType);
        return;
    }
    // The checks passed: the item's list price and figures are loaded next.
    loadChosenItem();
}

void frmOrderEntry::loadChosenItem()
{
    HourglassGuard hourglass;
    const QString name = cmbItem->currentText();
    // Only a fresh line is loaded from the item; a selected line keeps the values it holds.
    if (!name.isEmpty() && lblItem->text().isEmpty()) {
        // The price comes from the item's price for the chosen sale type.
        if (const auto item = SalesOrders::itemForLine(name, cmbSalesType->currentText())) {
            txtPriceEach->setText(item->price.toPlainText());
            txtCostEach->setText(item->cost.toPlainText());
            txtItemID->setText(QString::number(item->id));
            txtWeightEach->setText(plainNumber(item->weight));
            txtCubesEach->setText(plainNumber(item->cubes));
            txtVendorPartNumber->setText(item->vendorPartNumber);
            txtCategory->setText(item->category);
            if (!item->description.isEmpty())
                txtDescription->setText(item->description);
            // A retained price for this customer, item and sale type replaces the list price when
            // price history is on.
            if (chkPriceHistory->isChecked())
                LoadCustomerPrice();
            // Recorded after any retained price is applied, so SavePriceChange asks only when the
            // user then types a different price.
            OriginalPrice = amountIn(txtPriceEach);
        } else {
            // Deleted since the list was filled: nothing to price from.
            txtItemID->clear();
            // An empty OriginalPrice means any price typed afterwards counts as a change.
            OriginalPrice = Money();
        }
    }
    // Availability is refreshed even when a selected line kept its values.
    ShowQtyAvailable();
}

void frmOrderEntry::LoadCustomerPrice()
{
    // Looked up by the customer's name as shown, the item id and the sale type; with nothing
    // stored, the list price already in the box stays.
    const auto price = RetainedPrices::lookup(cmbCustomer->currentText(), txtItemID->text().toInt(), cmbSalesType->currentText());
    if (price)
        txtPriceEach->setText(price->toPlainText());
}

void frmOrderEntry::ShowQtyAvailable()
{
    // Without an item id there is no stock to ask about, so the box shows 0 rather than staying
    // empty.
    if (cmbItem->currentText().isEmpty() || txtItemID->text().isEmpty()) {
        lblQtyAvail->setText(QStringLiteral("0"));
        return;
    }
    // Availability is for the location chosen on the order, not for all locations.
    const StockFigures f = StockLedger::figures(txtItemID->text().toInt(), cmbLocationOE->currentText());
    lblQtyAvail->setText(QString::number(f.available()));
}

// Runs the same checks as itemChosen, but the boxes are not cleared and focus always returns to
// the sale type when it is missing.
void frmOrderEntry::cmbItem_LostFocus()
{
    if (cmbItem->currentText() == kAddNewItem)
        return;
    if (cmbSalesType->currentText().isEmpty()) {
        say(kSelectSaleType, QStringLiteral("Select Sale Type"));
        returnFocus(cmbSalesType);
        return;
    }
    loadChosenItem();
}

// A kit is only priced member by member on Insert, so here only a missing sale type is reported.
void frmOrderEntry::cmbKit_LostFocus()
{
    if (cmbSalesType->currentText().isEmpty()) {
        say(kSelectSaleType, QStringLiteral("Select Sale Type"));
        returnFocus(cmbSalesType);
    }
}

void frmOrderEntry::computeExtensions(bool priceOnly)
{
    // At every keystroke of the quantity: an extension too large to hold shows nothing, and
    // Insert refuses the line.
    const double qty = leadingNumber(txtQty->text());
    // Only from a price the box holds.
    const std::optional<Money> price = txtPriceEach->amount();
    lblPriceExt->setText(price ? plainTextOrNothing(Money::held([&] { return priceExtension(*price, qty); })) : QString());
    // With priceOnly the cubes, weight and cost extensions keep their current text.
    if (priceOnly)
        return;
    // A quantity too large to hold gives a product that plainTextOrNothing shows as empty.
    lblCubesExt->setText(plainTextOrNothing(qty * leadingNumber(txtCubesEach->text())));
    lblWeightExt->setText(plainTextOrNothing(qty * leadingNumber(txtWeightEach->text())));
    txtCostExt->setText(plainTextOrNothing(Money::held([&] { return Money::fromText(txtCostEach->text()).times(qty); })));
}

OrderLine frmOrderEntry::lineFromEntry() const
{
    OrderLine l;
    // With no line selected lblItem is empty and toInt gives 0; the model assigns the number on
    // append.
    l.number = lblItem->text().toInt();
    l.item = cmbItem->currentText();
    l.vendorPartNumber = txtVendorPartNumber->text();
    l.description = txtDescription->text();
    l.quantity = numberIn(txtQty);
    l.shipped = qint32(leadingInteger(txtShipped->text()));
    l.priceEach = amountIn(txtPriceEach);
    l.cubesEach = leadingNumber(txtCubesEach->text());
    l.weightEach = leadingNumber(txtWeightEach->text());
    l.itemId = txtItemID->text().toInt();
    l.costEach = Money::fromText(txtCostEach->text());
    l.category = txtCategory->text();
    // The extensions are recomputed from the each values, so the grid never takes the shown
    // extension boxes as they stand.
    l.computeExtensions();
    return l;
}

void frmOrderEntry::btnInsert_Click()
{
    if (cmbItem->currentText() == kAddNewItem) {
        say(QStringLiteral("You must select an item to add."), QStringLiteral("Invalid Item"));
    } else if (!statusTakesLines(lblStatus->text())) {
        // An order in another state takes lines only once it is opened again.
        ReopenOrder();
    } else {
        // The price as the box holds it, which may be empty when nothing readable was typed.
        const QString price = txtPriceEach->valueText();
        const QString qty = txtQty->text();
        const bool entered = !price.isEmpty() && !qty.isEmpty() && !cmbItem->currentText().isEmpty();
        // An item line needs a readable amount and a readable measure; anything else falls through
        // to the checks below.
        const bool itemLine = entered && NumberText::readAmount(price) && NumberText::readMeasure(qty);
        // All three were entered, but a number is beyond what a line holds: said as such, not
        // taken for a kit.
        if (itemLine) {
            insertItemLine();
        } else if (entered && NumberText::tooLarge(price) && NumberText::isNumber(qty)) {
            say(MoneyEdit::tooLargeText(QStringLiteral("Price Each")), QStringLiteral("Invalid Price Each"));
            returnFocus(txtPriceEach);
        } else if (entered && NumberText::isNumber(price) && NumberText::tooLarge(qty, NumberText::kLargestMeasure)) {
            say(NumberText::tooLargeQuantityText(), QStringLiteral("Invalid Quantity"));
            returnFocus(txtQty);
        } else {
            // Every other case, including an empty price, is tried as a kit.
            insertKit();
        }
    }
    // Runs after every Insert, so once the order holds a line its sale type cannot change;
    // btnRemove enables it again when the last line goes.
    lockSalesType();
}

void frmOrderEntry::lockSalesType()
{
    if (!m_lines.isEmpty())
        cmbSalesType->setEnabled(false);
}

bool frmOrderEntry::insertItemLine()
{
    // Dereferenced without a check: btnInsert calls this only after readMeasure succeeded, and
    // insertKit only after writing a whole number into txtQty.
    const double qty = *NumberText::readMeasure(txtQty->text());
    // Quantities are whole units: 2.5 is refused, 3 passes.
    if (qty != std::trunc(qty)) {
        say(QStringLiteral("Quantity must be a whole number."), QStringLiteral("Invalid Quantity"));
        return false;
    }
    // A line holds a 32-bit quantity and extensions the money type can hold.
    const bool holds = std::abs(qty) <= double(std::numeric_limits<qint32>::max()) && Money::held([&] {
        return amountIn(txtPriceEach).times(qty) + Money::fromText(txtCostEach->text()).times(qty);
    });
    if (!holds) {
        say(NumberText::tooLargeQuantityText(), QStringLiteral("Invalid Quantity"));
        returnFocus(txtQty);
        return false;
    }
    const QString selected = lblItem->text();
    if (selected.isEmpty()) {
        // append returns the new line's index, which showRow then paints.
        showRow(m_lines.append(lineFromEntry()));
    } else {
        const int index = m_lines.indexOfNumber(selected.toInt());
        // The selected number is no longer in the model: nothing is changed and nothing is said.
        if (index < 0)
            return false;
        const QStringList cells = m_lines.at(index).cells();
        // Compared as text with the grid cells (1 item, 4 quantity, 6 price each), so a different
        // spelling of the same number counts as a change.
        if (txtPriceEach->valueText() == cells[6] && cmbItem->currentText() == cells[1] && txtQty->text() == cells[4]) {
            say(QStringLiteral("Line Item data has not changed."), QStringLiteral("Cannot Change Item"));
            return false;
        }
        if (cmbItem->currentText() != cells[1]) {
            say(QStringLiteral("You cannot change the item."), QStringLiteral("Cannot Change Item"));
            return false;
        }
        // Cell 5 is the shipped quantity: with 3 shipped, a quantity of 2 is refused.
        if (leadingNumber(txtQty->text()) < leadingNumber(cells[5])) {
            say(QStringLiteral("Quantity ordered can't be less than quantity shipped."), QStringLiteral("Cannot Change Item"));
            return false;
        }
        // A changed line puts the order back to open.
        lblStatus->setText(QLatin1String(SalesOrders::kOpen));
        // What the user types: the quantity, the price and the description; the rest stays as
        // the line holds it.
        m_lines.change(index, lineFromEntry());
        showRow(index);
    }
    // Must run before ClearLineItem, which empties the price and item id this reads.
    SavePriceChange();
    ClearLineItem();
    // Inside a kit, focus and totals are left to insertKit, which updates the totals once after
    // the last member.
    if (isEnabled() && !m_insideKit)
        cmbItem->setFocus();
    if (!m_insideKit)
        UpdateTotals();
    return true;
}

void frmOrderEntry::insertKit()
{
    const QString qtyText = txtQty->text();
    const auto qty = NumberText::readMeasure(qtyText);
    // A kit line needs a readable, non-zero quantity and a chosen kit.
    const bool kitLine = qty && leadingNumber(qtyText) != 0 && cmbKit->currentIndex() >= 0;
    // Halves to the even neighbour.
    const double rounded = qty ? std::nearbyint(*qty) : 0;
    const bool inRange = std::abs(rounded) <= double(std::numeric_limits<qint32>::max());
    // A member can only be priced with a sale type and no line selected for change.
    const bool priceable = !cmbSalesType->currentText().isEmpty() && lblItem->text().isEmpty();
    // Too large is reported before Not Enough Information, so a chosen kit with a huge quantity
    // gets the quantity message.
    if (cmbKit->currentIndex() >= 0 && (NumberText::tooLarge(qtyText, NumberText::kLargestMeasure) || (kitLine && !inRange))) {
        say(NumberText::tooLargeQuantityText(), QStringLiteral("Invalid Quantity"));
        returnFocus(txtQty);
        return;
    }
    if (!kitLine || !priceable) {
        say(kNotEnough, QStringLiteral("Not Enough Information"));
        returnFocus(cmbItem);
        return;
    }
    // 2.5 becomes 2 and 3.5 becomes 4, by the rounding above.
    const qint32 kitQty = qint32(rounded);
    const QStringList members = Kits::activeMemberNames(cmbKit->currentText());
    m_insideKit = true;
    for (const QString &member : members) {
        // A member equal to the last line's item, whether an earlier member or a line entered
        // before the kit, adds its quantity to that line instead of adding a new one.
        if (!m_lines.isEmpty() && m_lines.at(m_lines.count() - 1).item == member) {
            m_lines.addToLast(kitQty);
            showRow(m_lines.count() - 1);
            continue;
        }
        // Loads the member's price through itemChosen; priceable guarantees no line is selected,
        // so the load happens.
        setItemText(member);
        txtQty->setText(QString::number(kitQty));
        // Members inserted before the failure stay on the order.
        if (txtPriceEach->valueText().isEmpty() || !insertItemLine()) {
            // A member that cannot be priced ends the kit here.
            say(kNotEnough, QStringLiteral("Not Enough Information"));
            break;
        }
    }
    // Cleared before UpdateTotals, so later single inserts update the totals themselves again.
    m_insideKit = false;
    cmbKit->setCurrentIndex(-1);
    if (isEnabled())
        cmbItem->setFocus();
    UpdateTotals();
}

void frmOrderEntry::SavePriceChange()
{
    // Nothing is asked when price history is off or the price equals the one loaded or shown for
    // the line.
    if (!chkPriceHistory->isChecked() || amountIn(txtPriceEach) == OriginalPrice)
        return;
    if (Msg::show(QStringLiteral("The price for this item and customer has been changed. Would you like to set this "
                                 "as the default price for this customer and item?"),
            QStringLiteral("Set Price Change?"), Msg::Buttons::YesNo, Msg::Icon::None)
        != Msg::Answer::Yes)
        return;
    // Stored under the same customer, item id and sale type that LoadCustomerPrice looks up, so
    // the next order for this customer gets this price.
    RetainedPrices::storePrice(
        cmbCustomer->currentText(), txtItemID->text().toInt(), cmbSalesType->currentText(), amountIn(txtPriceEach));
}

void frmOrderEntry::btnRemove_Click()
{
    // Grid rows start at 1, below the header row, so line index r - 1 is the row's line.
    const int r = vsfgItems->row();
    if (!lblItem->text().isEmpty() && r > 0 && r <= m_lines.count()) {
        const QString id = lblID->text();
        // lblID holds the stored order's id; while any line of the order is in a shipment, no line
        // can be removed.
        if (!id.isEmpty() && SalesOrders::anyLineInShipments(id.toInt())) {
            say(QLatin1String(OrderSave::kLineInShipments), QLatin1String(OrderSave::kLineInShipmentsTitle));
        } else if (Msg::show(QStringLiteral("Are you sure you want to delete line item %1?").arg(lblItem->text()),
                       QStringLiteral("Delete Confirmation"), Msg::Buttons::YesNo, Msg::Icon::None)
                   == Msg::Answer::Yes) {
            // Whether the line exists in the stored order, so that the model can keep it among the
            // removed stored lines for the save.
            const bool stored = !id.isEmpty() && SalesOrders::lineStored(id.toInt(), m_lines.at(r - 1).number);
            // The key is taken before the removal, for the scanned-row check below.
            const qint32 key = m_lines.at(r - 1).key;
            m_lines.remove(r - 1, stored);
            showLines();
            ClearLineItem();
            cmbItem->setFocus();
            UpdateTotals();
            // The line's scanned row stays stored, not saved with this order.
            if (std::any_of(m_bcScannedRows.cbegin(), m_bcScannedRows.cend(),
                    [key](const ScannedOrders::AppliedRow &s) { return s.lineKey == key; }))
                say(QStringLiteral("This line was loaded from a scanned order; its scanned row is not saved with the order "
                                   "and stays stored for a later Load BC Order."),
                    QStringLiteral("Scanned Order Line Kept"));
        }
    }
    // Also runs when nothing was removed, so an empty order always gets its sale type back.
    if (m_lines.isEmpty())
        cmbSalesType->setEnabled(true);
}

void frmOrderEntry::rowSelected(int r)
{
    if (r < 1 || r > m_lines.count())
        return;
    const OrderLine &line = m_lines.at(r - 1);
    // Set before setItemText, so itemChosen sees the selected line and shows it as it stands
    // instead of reloading the item.
    lblItem->setText(QString::number(line.number));
    // A line of an item no longer active can still be shown.
    if (cmbItem->findText(line.item, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        cmbItem->addItem(line.item);
    // Set before setItemText, because ShowQtyAvailable reads the item id.
    txtItemID->setText(QString::number(line.itemId));
    setItemText(line.item);
    // Shown again explicitly; this also covers the case where itemChosen returned before reaching
    // the line, such as the add-new entry.
    showLine(line);
}

void frmOrderEntry::showLine(const OrderLine &line)
{
    // Cells as the grid shows them: 2 part number, 3 description, 4 quantity, 5 shipped, 6 to 11
    // price, cubes and weight each with their extensions, 12 item id, 13 and 14 cost, 15 category.
    const QStringList cells = line.cells();
    txtItemID->setText(cells[12]);
    txtVendorPartNumber->setText(cells[2]);
    txtDescription->setText(cells[3]);
    txtQty->setText(cells[4]);
    txtShipped->setText(cells[5]);
    txtPriceEach->setText(cells[6]);
    // Taken from the line's own price, so editing it on Insert asks SavePriceChange about the
    // change.
    OriginalPrice = line.priceEach;
    lblPriceExt->setText(cells[7]);
    txtCubesEach->setText(cells[8]);
    lblCubesExt->setText(cells[9]);
    txtWeightEach->setText(cells[10]);
    lblWeightExt->setText(cells[11]);
    txtCostEach->setText(cells[13]);
    txtCostExt->setText(cells[14]);
    txtCategory->setText(cells[15]);
}

void frmOrderEntry::ClearLineItem()
{
    // Clearing lblItem deselects the line, so the next Insert appends instead of changing a line.
    lblItem->clear();
    txtItemID->clear();
    cmbItem->setCurrentIndex(-1);
    txtQty->setText(QStringLiteral("0"));
    // Unlike btnClear, this also clears the hidden item figures and the shipped quantity, but
    // leaves the kit choice.
    for (QLineEdit *box : std::initializer_list<QLineEdit *>{txtPriceEach, lblPriceExt, lblCubesExt, lblWeightExt, txtCubesEach,
             txtWeightEach, txtVendorPartNumber, txtShipped, lblQtyAvail, txtCategory, txtDescription})
        box->clear();
}

void frmOrderEntry::btnClear_Click()
{
    // Leaves the hidden item id, cost, cubes, weight and category as they are, and clears the kit
    // choice that ClearLineItem keeps.
    lblItem->clear();
    txtQty->setText(QStringLiteral("0"));
    txtPriceEach->clear();
    lblPriceExt->clear();
    lblQtyAvail->clear();
    cmbItem->setCurrentIndex(-1);
    txtDescription->clear();
    cmbKit->setCurrentIndex(-1);
}

void frmOrderEntry::btnAddItem_Click()
{
    // Item Entry's next save hands the new item back here while this window is open.
    Neighbours::ItemEntryFromOrder = true;
    // The Item Entry window is told which window to hand the new item back to.
    if (IItemEntry *entry = Neighbours::itemEntry())
        entry->handBackTo(this);
}
