/*
 * Builds the Item Navigator window: a criteria frame, an items grid, and a tab holding grids of
 * open sales-order lines and open purchase orders. Find hands the criteria to ItemSearch::search
 * and streams its stock rows into the items grid, putting a bold total row above each item's rows;
 * every item row, total or stock, is keyed by its item number. Moving the items grid's current row
 * reads that key and refills both order grids, and the double-click and Print handlers pass the
 * keys on to other windows. loadActions fills the two lists and empties the grids; resizeEvent
 * shares the spare height between the items frame and the tabs.
 */
#include "inventory/frmItemNavigator.h"
#include "admin/core/Locations.h"
#include "inventory/core/ItemSearch.h"
#include "inventory/frmItemEntry.h"
#include "platform/FormKit.h"
#include "platform/NavigatorForm.h"
#include "platform/Grid.h"
#include "platform/Ui.h"
#include "platform/core/Format.h"
#include "platform/MainWindow.h"
#include "platform/Neighbours.h"
#include "platform/TypeAhead.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <cmath>
#include <vector>

namespace {
// Display format given to every money column of the three column tables below.
const QString kMoney = QStringLiteral("$#,###.##");

// In the order of frmItemNavigator's Col* numbers; rows are keyed by item number.
const QList<GridColumn> &itemColumns()
{
    // Fifteen entries, one per Col* value from ColItem to ColItemID; the last two are the hidden
    // ColSpokenFor2 and ColItemID columns. UpdateItemGrid writes cells by position, so adding or
    // moving an entry here means changing that enum and both row layouts there.
    static const QList<GridColumn> table = {
        {.caption = QStringLiteral("Item")},
        {.caption = QStringLiteral("Description")},
        {.caption = QStringLiteral("Factory Cost"), .format = kMoney},
        {.caption = QStringLiteral("Landed Cost"), .format = kMoney},
        {.caption = QStringLiteral("FOB Price"), .format = kMoney},
        {.caption = QStringLiteral("Warehouse Price"), .format = kMoney},
        {.caption = QStringLiteral("Location")},
        {.caption = QStringLiteral("Qty On Hand")},
        {.caption = QStringLiteral("Qty Committed")},
        {.caption = QStringLiteral("Qty On Order")},
        {.caption = QStringLiteral("Qty Avail")},
        {.caption = QStringLiteral("Cubes")},
        {.caption = QStringLiteral("Weight")},
        {.hidden = true},
        {.hidden = true},
    };
    return table;
}

// Rows keyed by order number.
const QList<GridColumn> &salesOrderColumns()
{
    // Seventeen entries, matching SOCols; the hidden Memo sits at 15 and the hidden last one at
    // SOColOrderID (16). UpdateSalesOrderGrid lists its texts in exactly this order.
    static const QList<GridColumn> table = {
        {.caption = QStringLiteral("Order")},
        {.caption = QStringLiteral("Customer")},
        {.caption = QStringLiteral("Phone")},
        {.caption = QStringLiteral("Order Date")},
        {.caption = QStringLiteral("Ship Date")},
        {.caption = QStringLiteral("ETA")},
        {.caption = QStringLiteral("Qty Open")},
        {.caption = QStringLiteral("Status")},
        {.caption = QStringLiteral("Sales Type")},
        {.caption = QStringLiteral("Sales Rep")},
        {.caption = QStringLiteral("Term")},
        {.caption = QStringLiteral("Subtotal"), .format = kMoney},
        {.caption = QStringLiteral("Freight"), .format = kMoney},
        {.caption = QStringLiteral("Misc"), .format = kMoney},
        {.caption = QStringLiteral("Total"), .format = kMoney},
        {.caption = QStringLiteral("Memo"), .hidden = true},
        {.hidden = true},
    };
    return table;
}

// Rows keyed by purchase order number.
const QList<GridColumn> &purchaseOrderColumns()
{
    // Thirteen entries, matching POCols, with the PO number first at POColPO;
    // UpdatePurchaseOrderGrid writes its texts in this order.
    static const QList<GridColumn> table = {
        {.caption = QStringLiteral("PO")},
        {.caption = QStringLiteral("Vendor")},
        {.caption = QStringLiteral("Order Date")},
        {.caption = QStringLiteral("Ship Date")},
        {.caption = QStringLiteral("ETA")},
        {.caption = QStringLiteral("Status")},
        {.caption = QStringLiteral("Ship Location")},
        {.caption = QStringLiteral("Subtotal"), .format = kMoney},
        {.caption = QStringLiteral("Freight"), .format = kMoney},
        {.caption = QStringLiteral("Miscellaneous"), .format = kMoney},
        {.caption = QStringLiteral("Total"), .format = kMoney},
        {.caption = QStringLiteral("Total Cubes")},
        {.caption = QStringLiteral("Total Weight")},
    };
    return table;
}
} // namespace

// Places every control at fixed coordinates, fills the tab pages and wires the buttons and grids;
// the list contents and the empty grids come later, from loadActions.
frmItemNavigator::frmItemNavigator(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmItemNavigator"));
    setWindowTitle(QStringLiteral("Item Navigator"));

    // Its height, 1575, is the criteriaHeight that resizeEvent subtracts; the two must change
    // together.
    Frame1 = criteriaFrame(this, 8655, 1575);
    Label1 = placeControl<QLabel>(Frame1, "Label1", 240, 360, 1335, 255);
    Label1->setText(QStringLiteral("Item Location"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbLocation = placeControl<QComboBox>(Frame1, "cmbLocation", 1680, 360, 2535, 315);
    Label2 = placeControl<QLabel>(Frame1, "Label2", 120, 720, 1455, 255);
    Label2->setText(QStringLiteral("Select Part Number"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbPartNumber = placeControl<QComboBox>(Frame1, "cmbPartNumber", 1680, 720, 2535, 315);
    Label3 = placeControl<QLabel>(Frame1, "Label3", 120, 1080, 1455, 255);
    Label3->setText(QStringLiteral("Search Part Number"));
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtPartNumber = placeControl<QLineEdit>(Frame1, "txtPartNumber", 1680, 1080, 2535, 285);
    makeRoomForCaptions({{Label1, cmbLocation}, {Label2, cmbPartNumber}, {Label3, txtPartNumber}});
    btnPrintSO = placeControl<QPushButton>(Frame1, "btnPrintSO", 7320, 600, 1095, 375);
    btnPrintSO->setText(QStringLiteral("Print SO's"));
    btnFind = placeControl<QPushButton>(Frame1, "btnFind", 4920, 1080, 1095, 375);
    btnFind->setText(QStringLiteral("Find"));
    btnClear = placeControl<QPushButton>(Frame1, "btnClear", 6120, 1080, 1095, 375);
    btnClear->setText(QStringLiteral("Clear"));
    btnExit = placeControl<QPushButton>(Frame1, "btnExit", 7320, 1080, 1095, 375);
    btnExit->setText(QStringLiteral("Exit"));

    Frame2 = placeControl<QGroupBox>(this, "Frame2", 120, 1800, 8655, 1935);
    Frame2->setTitle(QStringLiteral("Items"));
    // resizeEvent keeps this grid 250 narrower and 375 shorter than Frame2.
    vsfgItems = placeControl<Grid>(Frame2, "vsfgItems", 120, 240, 8415, 1575);

    // resizeEvent moves the tabs to 100 below Frame2's bottom edge, so only their starting place
    // is set here.
    SSTab1 = placeControl<QTabWidget>(this, "SSTab1", 120, 3840, 8655, 2175);
    auto *salesTab = new QWidget;
    salesTab->setObjectName(QStringLiteral("SSTab1Tab0"));
    auto *purchaseTab = new QWidget;
    purchaseTab->setObjectName(QStringLiteral("SSTab1Tab1"));
    SSTab1->addTab(salesTab, QStringLiteral("Sales Orders"));
    SSTab1->addTab(purchaseTab, QStringLiteral("Purchase Orders "));
    // Inside the tab pages, below the tab strip.
    vsfgSalesOrders = placeControl<Grid>(salesTab, "vsfgSalesOrders", 105, 105, 8415, 1575);
    // Same offset and size as the sales grid; resizeEvent later copies the sales grid's height
    // onto it.
    vsfgPurchaseOrders = placeControl<Grid>(purchaseTab, "vsfgPurchaseOrders", 105, 105, 8415, 1575);
    SSTab1->setCurrentIndex(0);
    installTypeAhead(cmbLocation);
    installTypeAhead(cmbPartNumber);

    connect(btnFind, &QPushButton::clicked, this, &frmItemNavigator::btnFind_Click);
    connect(btnClear, &QPushButton::clicked, this, &frmItemNavigator::btnClear_Click);
    connect(btnPrintSO, &QPushButton::clicked, this, &frmItemNavigator::btnPrintSO_Click);
    // Exit has no slot of its own: it closes the form through ChildForm.
    connect(btnExit, &QPushButton::clicked, this, &ChildForm::closeForm);
    // Only the third argument, the new row, is used; each change of current row refills both order
    // grids for that row's item, and like the double-click handlers it runs inside guarded.
    connect(vsfgItems, &Grid::rowColChanged, this,
        [this](int, int, int newRow, int) { guarded([this, newRow] { currentItemChanged(newRow); }); });
    connect(vsfgItems, &Grid::dblClick, this, [this] { guarded([this] { itemsDblClick(); }); });
    connect(vsfgSalesOrders, &Grid::dblClick, this, [this] { guarded([this] { salesOrdersDblClick(); }); });
    connect(vsfgPurchaseOrders, &Grid::dblClick, this, [this] { guarded([this] { purchaseOrdersDblClick(); }); });
}

void frmItemNavigator::loadActions()
{
    openAtTopLeft(this, 9000);
    // The hourglass guard lives for the whole method, so it also covers the grid resets after the
    // guarded block.
    HourglassGuard hourglass;
    guarded([this] {
        // Blocking both lists' signals keeps the fills and index changes from emitting; each list
        // then starts with nothing chosen and an empty current text.
        const QSignalBlocker b1(cmbLocation), b2(cmbPartNumber);
        cmbLocation->addItems(Locations::names());
        cmbLocation->setCurrentIndex(-1);
        cmbPartNumber->addItems(ItemSearch::itemNames());
        cmbPartNumber->setCurrentIndex(-1);
    });
    // All three grids start with no rows until Find is pressed.
    vsfgItems->setRows(0);
    vsfgSalesOrders->setRows(0);
    vsfgPurchaseOrders->setRows(0);
}

void frmItemNavigator::btnFind_Click()
{
    guarded([this] { UpdateItemGrid(); });
}

// Rebuilds the items grid from the three criteria, then empties both order grids, whose rows
// belonged to the item current before the rebuild.
void frmItemNavigator::UpdateItemGrid()
{
    HourglassGuard hourglass;
    // Painting stays off while rows are added; the ResumePainting destructor turns it back on at
    // every exit from the function, including stack unwinding out of the search.
    vsfgItems->setUpdatesEnabled(false);
    struct ResumePainting {
        Grid *g;
        ~ResumePainting() { g->setUpdatesEnabled(true); }
    } resume{vsfgItems};

    // A list with no entry chosen gives an empty current text, which goes into the criteria as it
    // is.
    ItemSearch::Criteria criteria;
    criteria.location = cmbLocation->currentText();
    criteria.itemName = cmbPartNumber->currentText();
    criteria.nameContains = txtPartNumber->text();

    // One total row per item above its stock rows, summed while reading. A total row carries
    // the item's number too (in its hidden column and as its key), so it knows its item. The
    // rows go straight into the grid, an item's stock rows once its total is known.
    GridFill fill(vsfgItems, itemColumns(), GridFit::KeepWidths);
    // The texts of the item's own columns are written once per item and copied into each of
    // its stock rows.
    GridRowText itemName, head, measures, total;
    // Reused from item to item: it grows only when an item has more stock rows than any before,
    // and entries past stockCount hold an earlier item's texts and are never added.
    std::vector<GridRowText> stockRows; // the item's rows so far: the first `stockCount`
    size_t stockCount = 0;
    // The running sums of the current item, reset when a new item starts and written into its
    // total row by closeItem.
    qint64 onHand = 0, committed = 0, onOrder = 0;
    const QColor totalBack(238, 238, 238);
    // -1 marks that no item has started yet.
    qint32 lastItem = -1;
    // Writes the current item's total row and then its buffered stock rows; with stockCount 0 it
    // adds nothing, so the call made at the first stock row and the final call after an empty
    // search add no rows. Example: one item at two locations with quantity 10 and 5 and spokenFor
    // 3 and 0 gives a total row of on hand 15, committed 3 and avail 12, followed by the two stock
    // rows.
    auto closeItem = [&] {
        if (stockCount == 0)
            return;
        total.clear();
        // Item name in ColItem, then six blanks for ColDescription through ColLocation.
        total.cells(itemName).empty().empty().empty().empty().empty().empty();
        // On hand, committed, on order and avail (on hand less committed) in ColOnHand through
        // ColAvail, then blanks for ColCubes, ColWeight and ColSpokenFor2.
        total.number(onHand).number(committed).number(onOrder).number(onHand - committed).empty().empty().empty();
        // The item number in the hidden ColItemID, the fifteenth cell.
        total.number(lastItem);
        GridRow looks;
        looks.key = lastItem;
        looks.backColor = totalBack;
        looks.bold = true;
        looks.totalOf = ColItem;
        fill.add(total, std::move(looks));
        // Stock rows take the item number as their key too, so itemOfRow gives the item on a total
        // row and a stock row alike.
        for (size_t i = 0; i < stockCount; ++i)
            fill.add(stockRows[i], lastItem);
        // Only the count is reset; the vector's entries are overwritten by the next item.
        stockCount = 0;
    };
    // Called once per stock row. Rows are grouped by comparing each itemId with the previous one,
    // so an item whose rows came separated by another item's would get two total rows.
    ItemSearch::search(criteria, [&](const ItemSearch::StockRow &r) {
        if (r.itemId != lastItem) {
            closeItem();
            lastItem = r.itemId;
            itemName.clear();
            itemName.text(r.name);
            head.clear();
            // Six cells: the name, the description and the four prices, ColItem to
            // ColWarehousePrice.
            head.cells(itemName).text(r.description);
            head.amount(r.factoryCost).amount(r.landedCost).amount(r.fobPrice).amount(r.warehousePrice);
            measures.clear();
            measures.measure(r.cubes).measure(r.weight);
            onHand = committed = onOrder = 0;
        }
        onHand += r.quantity;
        committed += r.spokenFor;
        onOrder += r.onOrder;
        // A new slot is made only when every existing one is already used by this item.
        if (stockCount == stockRows.size())
            stockRows.emplace_back();
        GridRowText &row = stockRows[stockCount++];
        row.clear();
        // Location goes in ColLocation, after the six head cells.
        row.cells(head).text(r.location);
        // Per row, avail is quantity less spokenFor, the same rule the total row applies to the
        // sums.
        row.number(r.quantity).number(r.spokenFor).number(r.onOrder).number(r.quantity - r.spokenFor);
        // Cubes and weight from measures, spokenFor again in the hidden ColSpokenFor2, and the
        // item number in ColItemID.
        row.cells(measures).number(r.spokenFor).number(r.itemId);
    });
    // Flushes the last item, which no later change of itemId would close.
    closeItem();
    // Collapsed before the rows reach the view: it is only ever told of the item totals.
    vsfgItems->setOutlineBar(true);
    vsfgItems->setOutlineCollapsed(true);
    fill.finish();
    vsfgItems->autoSize();

    // No item is current after the rebuild, so these stay empty until the current row changes.
    vsfgSalesOrders->setRows(0);
    vsfgPurchaseOrders->setRows(0);
}

// The row's key: the item number on total and stock rows alike, narrowed to qint32.
qint32 frmItemNavigator::itemOfRow(int row) const
{
    return qint32(vsfgItems->rowKey(row));
}

void frmItemNavigator::currentItemChanged(int row)
{
    // Only rows from 1 up load orders.
    if (row <= 0)
        return;
    // Both grids are filled from the same row key, sales first.
    UpdateSalesOrderGrid(itemOfRow(row));
    UpdatePurchaseOrderGrid(itemOfRow(row));
}

// One grid row per open sales-order line of the item, keyed by the line's order id; the seventeen
// texts follow salesOrderColumns, with the sales rep blank when absent and the order id repeated
// in the hidden last column.
void frmItemNavigator::UpdateSalesOrderGrid(qint32 item)
{
    HourglassGuard hourglass;
    QList<GridRow> rows;
    GridTexts texts;
    for (const ItemSearch::OpenOrderLine &l : ItemSearch::openSalesOrderLines(item))
        rows.append({{cellText(l.orderNumber), cellText(l.customer), cellText(l.billToPhone), storedDateText(l.orderDate),
                         cellText(l.shipDate), cellText(l.eta), plainNumber(l.qtyOpen), cellText(l.status), cellText(l.salesType),
                         (l.salesRep ? QString::number(*l.salesRep) : QString()), cellText(l.terms), texts.amount(l.subTotal),
                         texts.amount(l.freight), texts.amount(l.miscellaneous), texts.amount(l.total), cellText(l.memo),
                         QString::number(l.orderId)},
            l.orderId});
    fillGrid(vsfgSalesOrders, salesOrderColumns(), std::move(rows));
}

// One grid row per open purchase order of the item, keyed by the PO number itself, which is also
// the first of its thirteen texts.
void frmItemNavigator::UpdatePurchaseOrderGrid(qint32 item)
{
    HourglassGuard hourglass;
    QList<GridRow> rows;
    GridTexts texts;
    for (const ItemSearch::OpenPurchaseOrder &p : ItemSearch::openPurchaseOrders(item))
        rows.append(
            {{QString::number(p.po), cellText(p.vendor), storedDateText(p.poDate), storedDateText(p.shipDate), cellText(p.eta),
                 cellText(p.status), cellText(p.shipToLocation), texts.amount(p.subtotal), texts.amount(p.freight),
                 texts.amount(p.misc), texts.amount(p.total), texts.measure(p.totalCubes), texts.measure(p.totalWeight)},
                p.po});
    fillGrid(vsfgPurchaseOrders, purchaseOrderColumns(), std::move(rows));
}

void frmItemNavigator::itemsDblClick()
{
    // rowSel, the selected row, is used rather than the current row; a row keyed 0 carries no item
    // and is ignored.
    const int row = vsfgItems->rowSel();
    if (row <= 0 || vsfgItems->rowKey(row) == 0)
        return;
    // Shown as if opened from the menu: no window flag is set.
    auto *item = qobject_cast<frmItemEntry *>(MainWindow::openWindow(QStringLiteral("frmItemEntry")));
    // Nothing happens when no window comes back or it is not an item entry form.
    if (!item)
        return;
    // The item number goes into the entry form's ID box before FillForm is asked to fill it.
    item->txtItemID->setText(QString::number(itemOfRow(row)));
    item->FillForm();
}

void frmItemNavigator::salesOrdersDblClick()
{
    const int row = vsfgSalesOrders->rowSel();
    // With no selected row, order 0 is passed on.
    const qint32 order = row > 0 ? qint32(vsfgSalesOrders->rowKey(row)) : 0;
    // Nothing happens when Neighbours offers no order entry window.
    if (IOrderEntry *entry = Neighbours::orderEntry())
        entry->OpenOrder(order);
}

void frmItemNavigator::purchaseOrdersDblClick()
{
    const int row = vsfgPurchaseOrders->rowSel();
    // As with the sales grid: the PO number is the row key, and 0 is passed when no row is
    // selected.
    const qint32 po = row > 0 ? qint32(vsfgPurchaseOrders->rowKey(row)) : 0;
    if (IPurchaseOrderEntry *entry = Neighbours::purchaseOrderEntry())
        entry->OpenPurchaseOrder(po);
}

void frmItemNavigator::btnPrintSO_Click()
{
    guarded([this] {
        // Uses the current row, not rowSel as the double-click does; on total and stock rows alike
        // ColItem holds the item name, which is passed along with the item number.
        const int row = vsfgItems->row();
        if (row <= 0)
            return;
        // Nothing is printed when Neighbours offers no reports provider.
        if (IReports *reports = Neighbours::reports())
            reports->PrintItemSalesOrders(itemOfRow(row), vsfgItems->textMatrix(row, ColItem));
    });
}

void frmItemNavigator::btnClear_Click()
{
    ClearCriteria();
}

void frmItemNavigator::ClearCriteria()
{
    // Grids first, then the three criteria boxes.
    vsfgItems->setRows(0);
    vsfgSalesOrders->setRows(0);
    vsfgPurchaseOrders->setRows(0);
    clearCriteria({cmbLocation, cmbPartNumber, txtPartNumber});
}

// Recomputes sizes from the outer window, the MDI sub-window when there is one, else the form;
// nothing changes while it is minimized.
void frmItemNavigator::resizeEvent(QResizeEvent *event)
{
    ChildForm::resizeEvent(event);
    QWidget *outer = subWindow() ? static_cast<QWidget *>(subWindow()) : this;
    if (outer->isMinimized())
        return;
    // In twips, from the window's outer size: the spare height below the criteria is split
    // between the item frame and the tabs; the criteria frame keeps its size.
    const int w = outer->width() * 15, h = outer->height() * 15;
    constexpr int criteriaHeight = 1575;
    // The height left after the criteria frame and 200 more, halved and rounded: (6750 - 1775) / 2
    // = 2487.5, which nearbyint under the default rounding mode makes 2488.
    const int half = int(std::nearbyint((h - (criteriaHeight + 200)) / 2.0));
    const auto tw = [](const QWidget *wd) { return wd->width() * 15; };
    const auto th = [](const QWidget *wd) { return wd->height() * 15; };

    // Frame2 spans the width less 325; its height is kept unless the step below changes it.
    Frame2->resize(twips(std::max(0, w - 325)), Frame2->height());
    // The items grid is 250 narrower than Frame2 as measured back in twips after the resize.
    vsfgItems->resize(twips(std::max(0, tw(Frame2) - 250)), vsfgItems->height());
    // With half 2488 Frame2 becomes 2088 high; with half 400 or less it keeps its old height.
    if (half > 400)
        Frame2->resize(Frame2->width(), twips(half - 400));
    // The items grid is 375 shorter than Frame2, about 1713 in the example.
    if (th(Frame2) > 375)
        vsfgItems->resize(vsfgItems->width(), twips(th(Frame2) - 375));
    // The tabs follow Frame2's new bottom edge, 100 below it.
    SSTab1->move(SSTab1->x(), Frame2->y() + Frame2->height() + twips(100));
    // The tabs get half less 250, 2238 in the example; at 250 or less they keep their height.
    if (half > 250)
        SSTab1->resize(SSTab1->width(), twips(half - 250));
    // The tabs match Frame2's width.
    SSTab1->resize(Frame2->width(), SSTab1->height());
    vsfgSalesOrders->resize(twips(std::max(0, tw(SSTab1) - 250)), vsfgSalesOrders->height());
    // The sales grid is 600 shorter than the tabs, about 1638 in the example.
    if (th(SSTab1) > 600)
        vsfgSalesOrders->resize(vsfgSalesOrders->width(), twips(th(SSTab1) - 600));
    // The purchase grid's width is set only when the tabs are wider than 250, while the sales
    // grid's is clamped at 0.
    if (tw(SSTab1) > 250)
        vsfgPurchaseOrders->resize(twips(tw(SSTab1) - 250), vsfgPurchaseOrders->height());
    // Both order grids end the same height.
    vsfgPurchaseOrders->resize(vsfgPurchaseOrders->width(), vsfgSalesOrders->height());
}
