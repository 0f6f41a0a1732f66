/*
 * Shows one customer's retained prices in an eight-column grid beside the items' own prices, and
 * lets the user add items, edit the two customer price columns, delete rows and save. Choosing a
 * customer runs LoadGrid, which reads RetainedPrices::list into both m_loaded and the grid. The
 * save builds one PriceInput per data row, taking the item number from the row key and the prices
 * from columns 3 and 4. It passes these with m_loaded to RetainedPrices::save and then clears the
 * window. Row 0 is always the caption row, so every loop over data starts at 1.
 */
#include "customers/frmCustomerPriceHistory.h"
#include "customers/core/RetainedPrices.h"
#include "inventory/core/Items.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MessageBox.h"
#include "platform/MoneyEdit.h"
#include "platform/Ui.h"
#include "platform/core/Format.h"
#include "platform/core/NumberText.h"
#include "platform/core/AppState.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

// Must match the number of entries in columns(); it is used to auto-size every column after a row
// is added.
constexpr int kCols = 8;

// "FOB" shows the warehouse level and "Fact." the FOB level, for the customer and the item alike.
const QList<GridColumn> &columns()
{
    const QString money = QStringLiteral("$#,###.##");
    // Built once. Indexes 3 and 4 here are the two editable customer price columns that the edit,
    // afterEdit and save code refer to by number.
    static const QList<GridColumn> c = {
        {.caption = QStringLiteral("Item ID")},
        {.caption = QStringLiteral("Name")},
        {.caption = QStringLiteral("Description")},
        {.caption = QStringLiteral("Cust. FOB Price"), .format = money, .editable = true},
        {.caption = QStringLiteral("Cust. Fact. Price"), .format = money, .editable = true},
        {.caption = QStringLiteral("FOB Price"), .format = money},
        {.caption = QStringLiteral("Fact. Price"), .format = money},
        {.caption = QStringLiteral("Last Modified")},
    };
    return c;
}

// A row whose item is gone shows its own item number, so that a save stores it unchanged.
GridRow gridRow(const RetainedPrices::PriceRow &r)
{
    // An absent price shows as an empty cell, which cellPrice reads back as no price, so a row's
    // empty price survives a save as empty.
    auto price = [](const std::optional<Money> &m) { return m ? m->toPlainText() : QString(); };
    // The item number is also kept as the row key, and the save reads it back through rowKey
    // rather than from the first cell's text.
    return {.cells = {QString::number(r.itemId), cellText(r.itemName), cellText(r.description), price(r.customerWarehousePrice),
                price(r.customerFobPrice), price(r.itemWarehousePrice), price(r.itemFobPrice), generalDateTime(r.modified)},
        .key = r.itemId};
}

// Read by the one strict rule of the money boxes; the cell's check made anything else "0".
std::optional<Money> cellPrice(const QString &text)
{
    // Blank or whitespace-only text means no price is stored for that column.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // For example, "12.5" gives that amount, while text readAmount rejects gives a zero Money
    // instead of no price.
    return NumberText::readAmount(text).value_or(Money());
}

} // namespace

frmCustomerPriceHistory::frmCustomerPriceHistory(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmCustomerPriceHistory"));
    setWindowTitle(QStringLiteral("Customer Price History"));

    cmbCustomer = placeControl<QComboBox>(this, "cmbCustomer", 1080, 120, 3600, 315);
    // A choice reloads the grid and drops its edits: a wheel turned in passing must not.
    ignoreWheel(cmbCustomer);
    lblCustomer = placeControl<QLabel>(this, "lblCustomer", 120, 150, 900, 255);
    lblCustomer->setText(QStringLiteral("Customer:"));
    makeRoomForCaption(lblCustomer, cmbCustomer);
    vsfgItems = placeControl<Grid>(this, "vsfgItems", 120, 540, 8130, 4920);
    vsfgItems->setSelectionMode(Grid::Selection::Cell);
    cmbItem = placeControl<QComboBox>(this, "cmbItem", 600, 5580, 3000, 315);
    ignoreWheel(cmbItem);
    lblItem = placeControl<QLabel>(this, "lblItem", 120, 5610, 440, 255);
    lblItem->setText(QStringLiteral("Item"));
    makeRoomForCaption(lblItem, cmbItem);
    btnAdd = placeControl<QPushButton>(this, "btnAdd", 3720, 5550, 1000, 375);
    btnAdd->setText(QStringLiteral("Add"));
    btnDelete = placeControl<QPushButton>(this, "btnDelete", 4830, 5550, 1000, 375);
    btnDelete->setText(QStringLiteral("Delete"));
    btnSave = placeControl<QPushButton>(this, "btnSave", 5940, 5550, 1000, 375);
    btnSave->setText(QStringLiteral("Save"));
    btnExit = placeControl<QPushButton>(this, "btnExit", 7050, 5550, 1000, 375);
    btnExit->setText(QStringLiteral("Exit"));

    // currentIndexChanged also fires with -1 when the choice is cleared; only a real choice
    // reloads the grid.
    connect(cmbCustomer, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            cmbCustomer_Click();
    });
    connect(btnAdd, &QPushButton::clicked, this, &frmCustomerPriceHistory::btnAdd_Click);
    connect(btnDelete, &QPushButton::clicked, this, &frmCustomerPriceHistory::btnDelete_Click);
    connect(btnSave, &QPushButton::clicked, this, &frmCustomerPriceHistory::btnSave_Click);
    connect(btnExit, &QPushButton::clicked, this, &frmCustomerPriceHistory::btnExit_Click);
    // Every edit outside the customer FOB and factory price columns (3 and 4) is cancelled before
    // it starts.
    connect(vsfgItems, &Grid::beforeEdit, this, [](int, int col, bool &cancel) {
        if (col != 3 && col != 4)
            cancel = true;
    });
    connect(vsfgItems, &Grid::afterEdit, this, [this](int row, int col) {
        // A price keeps the money type's four decimals: the cell shows what Save stores. A number
        // too large is said to be one; any text that is not a price becomes 0.
        const QString text = vsfgItems->textMatrix(row, col);
        const std::optional<Money> price = NumberText::readAmount(text);
        if (!price && NumberText::tooLarge(text)) {
            Msg::show(MoneyEdit::tooLargeText(col == 3 ? QStringLiteral("Cust. FOB Price") : QStringLiteral("Cust. Fact. Price")),
                QStringLiteral("Invalid Price"));
        }
        const QString shown = price ? price->toPlainText() : QStringLiteral("0");
        // The cell is rewritten only when its normalised text differs, for example "abc" becomes
        // "0".
        if (shown != text)
            vsfgItems->setTextMatrix(row, col, shown);
    });
}

void frmCustomerPriceHistory::loadActions()
{
    // The outer size is given; the inner follows from this frame's borders.
    fixedFrame(this, 8370, 6165, true);
    if (QMdiSubWindow *sub = subWindow()) {
        const QSize border = sub->size() - size();
        // The difference between the sub-window's size and the form's is the frame border. Scaled
        // by 15, it is taken off the outer size so that the whole sub-window comes out at 8490 by
        // 6585.
        fixedFrame(this, 8490 - border.width() * 15, 6585 - border.height() * 15, true);
    }
    placeTwips(0, 0);
    // The grid holds no rows or columns until a customer is chosen.
    vsfgItems->setRows(0);
    vsfgItems->setCols(0);
    guarded([this] {
        HourglassGuard hourglass;
        fillList(cmbCustomer, RetainedPrices::customerNames());
        // The item list offers only active items, while the customer list comes from
        // RetainedPrices.
        fillList(cmbItem, Items::activeNames());
    });
}

void frmCustomerPriceHistory::cmbCustomer_Click()
{
    guarded([this] { LoadGrid(); });
}

void frmCustomerPriceHistory::LoadGrid()
{
    HourglassGuard hourglass;
    // Nothing is loaded until the list is read: after a read that fails, the grid holds no
    // other customer's prices to save under the customer chosen.
    m_loaded.clear();
    fillGrid(vsfgItems, columns(), {});
    // Keeps row 0 as the caption row, since Add, Delete and Save all treat row 0 as the header.
    vsfgItems->setFixedRows(1);
    QList<GridRow> rows;
    m_loaded = RetainedPrices::list(cmbCustomer->currentText());
    for (const RetainedPrices::PriceRow &r : m_loaded)
        rows << gridRow(r);
    fillGrid(vsfgItems, columns(), std::move(rows));
    vsfgItems->setFixedRows(1);
}

void frmCustomerPriceHistory::ClearForm()
{
    {
        // The signal is blocked so that clearing the customer does not reach the
        // currentIndexChanged handler.
        const QSignalBlocker block(cmbCustomer);
        cmbCustomer->setCurrentIndex(-1);
    }
    vsfgItems->setRows(0);
    vsfgItems->setCols(0);
    cmbItem->setCurrentIndex(-1);
    m_loaded.clear();
}

void frmCustomerPriceHistory::btnAdd_Click()
{
    guarded([this] {
        // Without both a customer and an item chosen, the click does nothing and shows no message.
        if (cmbCustomer->currentIndex() < 0 || cmbItem->currentIndex() < 0)
            return;
        const QString name = cmbItem->currentText();
        // Duplicates are found by item name in column 1, scanning the data rows only.
        for (int r = 1; r < vsfgItems->rows(); ++r) {
            if (vsfgItems->textMatrix(r, 1) == name) {
                Msg::show(QStringLiteral("Item already exists in grid, please modify existing entry."),
                    QStringLiteral("Item Already Exists"));
                return;
            }
        }
        const auto row = RetainedPrices::newRow(name);
        // When newRow gives nothing, no row is added and the item choice stays as it was.
        if (!row)
            return;
        vsfgItems->addRows(QList<GridRow>{gridRow(*row)});
        // Resizes columns 0 through kCols - 1, that is all eight, to fit the new row.
        vsfgItems->autoSize(0, kCols - 1);
        cmbItem->setCurrentIndex(-1);
    });
}

void frmCustomerPriceHistory::btnDelete_Click()
{
    const int row = vsfgItems->row();
    // Row 0 is the caption row, and a value below it means no row is current; both are refused.
    if (row <= 0) {
        Msg::show(QStringLiteral("No Item selected."), QStringLiteral("No Row Selected"));
        return;
    }
    if (Msg::show(QStringLiteral("Are you sure you want to delete the selected Item?"), QStringLiteral("Delete Confirmation"),
            Msg::Buttons::YesNo)
        != Msg::Answer::Yes)
        return;
    // Only the grid changes here; the stored prices change at the next save, which is handed both
    // the rows left and m_loaded.
    vsfgItems->removeItem(row);
}

void frmCustomerPriceHistory::btnSave_Click()
{
    guarded([this] { SavePrices(); });
}

void frmCustomerPriceHistory::SavePrices()
{
    // The save needs the Item Entry permission, and it is checked before any field is.
    if (!permitted(QStringLiteral("Item Entry")))
        return;
    // Two or fewer... rows() of 1 or less means the grid holds only the caption row or nothing at
    // all, so at least one item row is required.
    if (cmbCustomer->currentIndex() < 0 || vsfgItems->rows() <= 1) {
        Msg::show(QStringLiteral("Customr Name and one or more items are required."), QStringLiteral("Required Fields"));
        return;
    }
    std::vector<RetainedPrices::PriceInput> rows;
    for (int r = 1; r < vsfgItems->rows(); ++r) {
        RetainedPrices::PriceInput p;
        // The key set by gridRow holds the item number, which is narrowed back to 32 bits here.
        p.itemId = qint32(vsfgItems->rowKey(r));
        p.warehousePrice = cellPrice(vsfgItems->textMatrix(r, 3));
        p.fobPrice = cellPrice(vsfgItems->textMatrix(r, 4));
        rows.push_back(p);
    }
    RetainedPrices::save(cmbCustomer->currentText(), m_loaded, rows);
    // After a save the window is cleared, so the grid shows prices again only once a customer is
    // chosen anew.
    ClearForm();
}

void frmCustomerPriceHistory::btnExit_Click()
{
    closeForm();
}
