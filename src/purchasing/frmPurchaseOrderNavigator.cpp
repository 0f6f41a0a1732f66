/*
 * Builds a purchase order navigator on NavigatorForm, with a criteria frame (vendor, status, part
 * of the PO number and an optional PO date range), a row of command buttons and two result grids.
 * UpdateGrids turns the criteria into a PurchaseOrderSearch query, fills the orders grid with rows
 * keyed by PO number and empties the line grid. Moving to an order row loads that order's lines
 * into the lower grid. The open, copy and print commands read the PO number back through
 * purchaseOrderOfRow and pass it to purchase order entry or to the reports neighbour. loadActions
 * sets the static PurchaseOrderNavigatorOpen flag and closeActions clears it.
 */
#include "purchasing/frmPurchaseOrderNavigator.h"
#include "purchasing/frmPurchaseOrderEntry.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/Neighbours.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"
#include "platform/core/Format.h"
#include "purchasing/core/PurchaseOrderSearch.h"
#include "purchasing/core/PurchaseOrders.h"
#include "purchasing/core/Vendors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {


// Rows keyed by purchase order number.
const QList<GridColumn> &poColumns()
{
    // The column order must match the eleven cells built per row in UpdateGrids and the Col* enum
    // in the header; Total is the only money column.
    static const QList<GridColumn> table = {
        {.caption = QStringLiteral("PO Number")},
        {.caption = QStringLiteral("Vendor")},
        {.caption = QStringLiteral("PO Date")},
        {.caption = QStringLiteral("Ship Date")},
        {.caption = QStringLiteral("ETA")},
        {.caption = QStringLiteral("Track #")},
        {.caption = QStringLiteral("Status")},
        {.caption = QStringLiteral("Total"), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Location")},
        {.caption = QStringLiteral("Cubes")},
        {.caption = QStringLiteral("Weight")},
    };
    return table;
}

// These eleven columns must line up with the cells built in vsfgOrders_AfterRowColChange. Price
// Each and Price Ext. use money format.
const QList<GridColumn> &poLineColumns()
{
    static const QList<GridColumn> table = {
        {.caption = QStringLiteral("#")},
        {.caption = QStringLiteral("Item")},
        {.caption = QStringLiteral("Vendor Part No.")},
        {.caption = QStringLiteral("Quantity")},
        {.caption = QStringLiteral("Received")},
        {.caption = QStringLiteral("Price Each"), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Price Ext."), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Cubes Each")},
        {.caption = QStringLiteral("Cubes Ext.")},
        {.caption = QStringLiteral("Weight Each")},
        {.caption = QStringLiteral("Weight Ext.")},
    };
    return table;
}

// An absent value gives an empty cell instead of 0. For example, 5 gives "5" and nullopt gives "".
QString wholeText(const std::optional<qint64> &n)
{
    return n ? QString::number(*n) : QString();
}

// The grid names here are the object names of the two result grids. Upper and lower frames are the
// same height, and the lower one starts 105 below the upper one's bottom (2400 + 2535 = 4935).
const NavigatorForm::Config kPurchaseOrderFrame = {
    .objectName = "frmPurchaseOrderNavigator",
    .title = "Purchase Order Navigator",
    .width = 9000,
    .criteriaWidth = 8655,
    .criteriaHeight = 2175,
    .resultsWidth = 8655,
    .upper = {.title = "Purchase Orders", .top = 2400, .height = 2535, .grid = "vsfgOrders", .gridHeight = 2175},
    .lower = {.title = "Line Items", .top = 5040, .height = 2535, .grid = "vsfgItems", .gridHeight = 2175},
};

// addDateRange creates the check box, the two date editors and the "to" label from these
// placements. The "to" label sits between the From editor (ending at 2880) and the Until editor.
const NavigatorForm::DateRange kPODate = {.check = "chkPODate",
    .caption = "PO Date",
    .checkPlace = {120, 1140, 1140},
    .from = {1380, 1110, 1500, 315},
    .to = "Label4",
    .toPlace = {2970, 1140, 300},
    .until = {3360, 1110, 1500, 315}};

} // namespace

frmPurchaseOrderNavigator::frmPurchaseOrderNavigator(QWidget *parent) : NavigatorForm(kPurchaseOrderFrame, parent)
{
    QLabel *Label1 = label(Frame1, "Label1", QStringLiteral("Vendor"), 120, 360, 960, Qt::AlignRight);
    cmbVendor = addList("cmbVendor", 1200, 330, 3000);
    QLabel *Label2 = label(Frame1, "Label2", QStringLiteral("PO Number"), 120, 750, 960, Qt::AlignRight);
    txtPONumber = placeControl<QLineEdit>(Frame1, "txtPONumber", 1200, 720, 1500, 285);
    QLabel *Label3 = label(Frame1, "Label3", QStringLiteral("Status"), 4440, 360, 840, Qt::AlignRight);
    cmbStatus = addList("cmbStatus", 5400, 330, 1800);
    // Vendor and PO Number share the same left column, so they are sized as one group. Status sits
    // in a separate column and is sized on its own.
    makeRoomForCaptions({{Label1, cmbVendor}, {Label2, txtPONumber}});
    makeRoomForCaption(Label3, cmbStatus);
    QLabel *Label4;
    // Label4 exists only to receive the "to" label created by addDateRange, so that the next line
    // can size the end date after it.
    addDateRange(kPODate, chkPODate, dtStartDate, Label4, dtEndDate);
    makeRoomForCaption(Label4, dtEndDate);

    // Each entry pairs the member to fill with its object name and caption. The table order sets
    // the left-to-right order of the buttons.
    const std::pair<QPushButton **, std::pair<const char *, const char *>> buttons[] = {
        {&cmdPrintRed, {"cmdPrintRed", "Print Red."}},
        {&btnPrint, {"btnPrint", "Print"}},
        {&btnPrintBC, {"btnPrintBC", "Print BC"}},
        {&btnCopy, {"btnCopy", "Copy"}},
        {&btnNewPO, {"btnNewPO", "New"}},
        {&btnFind, {"btnFind", "Find"}},
        {&btnClear, {"btnClear", "Clear"}},
        {&btnExit, {"btnExit", "Exit"}},
    };
    // Each button is 990 wide and starts 1050 after the one before, leaving a gap of 60. The
    // eighth button starts at 120 + 7×1050 = 7470 and ends at 8460, inside the 8655 criteria
    // width.
    int left = 120;
    for (const auto &[member, names] : buttons) {
        *member = addButton(names.first, QString::fromLatin1(names.second), left, 1620, 990);
        left += 1050;
    }

    // addResults creates the two grids named in the frame config and assigns them to these
    // members.
    addResults(vsfgOrders, vsfgItems);

    selectAllOnFocus({txtPONumber});
    connectFindClearExit(btnFind, btnClear, btnExit);
    connect(btnNewPO, &QPushButton::clicked, this, &frmPurchaseOrderNavigator::btnNewPO_Click);
    connect(btnCopy, &QPushButton::clicked, this, &frmPurchaseOrderNavigator::btnCopy_Click);
    connect(btnPrint, &QPushButton::clicked, this, &frmPurchaseOrderNavigator::btnPrint_Click);
    connect(cmdPrintRed, &QPushButton::clicked, this, &frmPurchaseOrderNavigator::cmdPrintRed_Click);
    connect(btnPrintBC, &QPushButton::clicked, this, &frmPurchaseOrderNavigator::btnPrintBC_Click);
    // Only the third argument is used, as the new row. The handler runs through guarded, like the
    // other commands.
    connect(vsfgOrders, &Grid::rowColChanged, this,
        [this](int, int, int newRow, int) { guarded([this, newRow] { vsfgOrders_AfterRowColChange(newRow); }); });
    connect(vsfgOrders, &Grid::dblClick, this, [this] { guarded([this] { vsfgOrders_DblClick(); }); });
}

void frmPurchaseOrderNavigator::loadActions()
{
    // The flag is set before the base loadActions runs, so it is already true during whatever
    // loading the base does.
    frmPurchaseOrderNavigator::PurchaseOrderNavigatorOpen = true;
    NavigatorForm::loadActions();
}

void frmPurchaseOrderNavigator::closeActions()
{
    // Clearing the flag tells purchase order entry that there is no open navigator left to
    // refresh.
    frmPurchaseOrderNavigator::PurchaseOrderNavigatorOpen = false;
}

void frmPurchaseOrderNavigator::BindLists()
{
    // The status choices are fixed constants. Only the vendor list reads stored data, so only that
    // fill is wrapped in guarded.
    fillList(cmbStatus, {QString::fromLatin1(PurchaseOrders::kOpen), QString::fromLatin1(PurchaseOrders::kClosed),
                            QString::fromLatin1(PurchaseOrders::kVoid)});
    guarded([this] { fillList(cmbVendor, Vendors::names()); });
    datesToToday();
}

// ---------------------------------------------------------------- the search

void frmPurchaseOrderNavigator::UpdateGrids()
{
    guarded([this] {
        HourglassGuard hourglass;
        PurchaseOrderSearch::Criteria criteria;
        // An index of -1 (nothing chosen) leaves vendor and status unset in the criteria.
        if (cmbVendor->currentIndex() >= 0)
            criteria.vendor = cmbVendor->currentText();
        if (cmbStatus->currentIndex() >= 0)
            criteria.status = cmbStatus->currentText();
        // Both dates go into the criteria only when the box is checked. Otherwise the date editors
        // are ignored.
        if (chkPODate->isChecked()) {
            criteria.from = dtStartDate->date();
            criteria.to = dtEndDate->date();
        }
        // The PO number text is passed even when it is empty.
        criteria.numberContains = txtPONumber->text();

        const std::vector<PurchaseOrderSearch::Found> found = PurchaseOrderSearch::search(criteria);
        QList<GridRow> rows;
        rows.reserve(qsizetype(found.size()));
        GridTexts texts;
        for (const PurchaseOrderSearch::Found &f : found) {
            GridRow row;
            // The key holds the PO number, which purchaseOrderOfRow reads back for every command.
            row.key = f.po;
            row.cells = {texts.number(f.po), cellText(f.vendor), storedDateText(f.poDate), storedDateText(f.shipDate),
                cellText(f.eta), cellText(f.trackNumber), cellText(f.status), texts.amount(f.total), cellText(f.location),
                texts.measure(f.totalCubes), texts.measure(f.totalWeight)};
            rows.append(std::move(row));
        }
        {
            // Blocking signals stops the refill from raising rowColChanged and loading lines for a
            // row mid-fill. That is also why the line grid is emptied explicitly right after.
            const QSignalBlocker block(vsfgOrders);
            fillGrid(vsfgOrders, poColumns(), std::move(rows));
        }
        vsfgItems->setRows(0);
    });
}

qint32 frmPurchaseOrderNavigator::purchaseOrderOfRow(int row) const
{
    // Row 0 is the header and a negative row means no row, so both give 0. Callers treat 0 as
    // "nothing to do".
    return row > 0 ? qint32(vsfgOrders->rowKey(row)) : 0;
}

void frmPurchaseOrderNavigator::vsfgOrders_AfterRowColChange(int newRow)
{
    const qint32 po = purchaseOrderOfRow(newRow);
    // On the header row or no row, the lower grid and its title are left as they are.
    if (po == 0)
        return;
    // The lower frame's title names the order; for PO 1042 it reads "PO 1042 Line Items".
    // btnClear_Click restores it.
    Frame3->setTitle(QStringLiteral("PO %1 Line Items").arg(po));
    HourglassGuard hourglass;
    QList<GridRow> rows;
    GridTexts texts;
    for (const PurchaseOrderSearch::Line &l : PurchaseOrderSearch::lines(po))
        rows.append({.cells = {texts.number(l.number), wholeText(l.item), cellText(l.vendorPartNumber), wholeText(l.quantity),
                         wholeText(l.received), texts.amount(l.priceEach), texts.amount(l.priceExt), texts.measure(l.cubesEach),
                         texts.measure(l.cubesExt), texts.measure(l.weightEach), texts.measure(l.weightExt)},
            .key = l.number});
    // The line grid is filled without a signal blocker, since nothing handles row changes in it
    // here.
    fillGrid(vsfgItems, poLineColumns(), std::move(rows));
}

void frmPurchaseOrderNavigator::btnClear_Click()
{
    clearCriteria({cmbVendor, cmbStatus, txtPONumber, chkPODate});
    // emptyResults is told to restore the lower title that vsfgOrders_AfterRowColChange replaced.
    emptyResults(LowerTitle::Restore);
    datesToToday();
}

// ---------------------------------------------------------------- commands

void frmPurchaseOrderNavigator::btnNewPO_Click()
{
    // Only opens purchase order entry for a new order. The returned window is not used.
    guarded([] { Neighbours::purchaseOrderEntry(); });
}

void frmPurchaseOrderNavigator::btnCopy_Click()
{
    guarded([this] { openPurchaseOrder(true); });
}

void frmPurchaseOrderNavigator::vsfgOrders_DblClick()
{
    // Not wrapped in guarded here, because the dblClick connection already wraps it.
    openPurchaseOrder(false);
}

void frmPurchaseOrderNavigator::openPurchaseOrder(bool copy)
{
    // Open and copy use the selected row (rowSel), while the print commands use the current row
    // (row).
    const qint32 po = purchaseOrderOfRow(vsfgOrders->rowSel());
    if (po == 0)
        return;
    if (copy)
        frmPurchaseOrderEntry::CopyingPurchaseOrder = true;
    if (IPurchaseOrderEntry *entry = Neighbours::purchaseOrderEntry())
        entry->OpenPurchaseOrder(po);
}

void frmPurchaseOrderNavigator::btnPrint_Click()
{
    guarded([this] { printPurchaseOrder(false); });
}

void frmPurchaseOrderNavigator::cmdPrintRed_Click()
{
    guarded([this] { printPurchaseOrder(true); });
}

void frmPurchaseOrderNavigator::printPurchaseOrder(bool hidePrices)
{
    // Print Red passes hidePrices true and Print passes false. Both preview the report.
    const qint32 po = purchaseOrderOfRow(vsfgOrders->row());
    if (po == 0)
        return;
    if (IReports *reports = Neighbours::reports())
        reports->PrintPurchaseOrder(po, 1, ReportMode::Preview, hidePrices);
}

void frmPurchaseOrderNavigator::btnPrintBC_Click()
{
    guarded([this] {
        // Uses the same current-row rule and 0 check as printPurchaseOrder.
        const qint32 po = purchaseOrderOfRow(vsfgOrders->row());
        if (po == 0)
            return;
        if (IReports *reports = Neighbours::reports())
            reports->PrintPOBoxLabels(po);
    });
}
