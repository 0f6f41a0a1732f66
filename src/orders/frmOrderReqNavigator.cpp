/*
 * Lists sales order requisitions matching a customer, sales rep, status, order number and an
 * optional date range, and shows the lines of the current one. It also lets the user deny a
 * requisition or convert it into a sales order. The constructor builds the criteria frame and both
 * grids from the config tables, and moving to another requisition row loads its lines. BindLists
 * fills the lists and records rep ids by list position, which UpdateGrids turns back into the
 * chosen rep's id. Deny and convert both pass through undecidedRequisition, which rereads the
 * stored status, and through decide, and both search again afterwards.
 */
#include "orders/frmOrderReqNavigator.h"

#include "admin/core/Users.h"
#include "customers/core/Customers.h"
#include "orders/core/RequisitionSearch.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MessageBox.h"
#include "platform/Neighbours.h"
#include "platform/Ui.h"
#include "platform/core/Format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kMeasure = QStringLiteral("#,###.##");
const QString kCannotConvert = QStringLiteral("Cannot Convert Requisition");

// Rows keyed by requisition number.
const QList<GridColumn> &requisitionColumns()
{
    // The column order must match the cells built in UpdateGrids. Status is column 4, which
    // undecidedRequisition compares with the stored status.
    static const QList<GridColumn> c = {
        {.caption = QStringLiteral("Order Number")},
        {.caption = QStringLiteral("Customer")},
        {.caption = QStringLiteral("Req Date")},
        {.caption = QStringLiteral("Req. Del. Date")},
        {.caption = QStringLiteral("Status")},
        {.caption = QStringLiteral("Total"), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Sale Type")},
        {.caption = QStringLiteral("Terms")},
        {.caption = QStringLiteral("Memo")},
        {.caption = QStringLiteral("Req ID")},
        {.caption = QStringLiteral("User")},
    };
    return c;
}

const QList<GridColumn> &requisitionLineColumns()
{
    // The column order must match the cells built in showLines, one cell per column.
    static const QList<GridColumn> c = {
        {.caption = QStringLiteral("Item #")},
        {.caption = QStringLiteral("Item")},
        {.caption = QStringLiteral("Part No.")},
        {.caption = QStringLiteral("Description")},
        {.caption = QStringLiteral("Quantity")},
        {.caption = QStringLiteral("Price Each"), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Price Ext."), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Weight Each"), .format = kMeasure},
        {.caption = QStringLiteral("Weight Ext."), .format = kMeasure},
        {.caption = QStringLiteral("Cubes Each"), .format = kMeasure},
        {.caption = QStringLiteral("Cubes Ext."), .format = kMeasure},
    };
    return c;
}

// All sizes are in twips. The requisitions grid can be sorted, which is why rows are found again
// by their key and not by their position.
const NavigatorForm::Config kRequisitionFrame = {
    .objectName = "frmOrderReqNavigator",
    .title = "Sales Order Requisition Navigator",
    .width = 11160,
    .criteriaWidth = 10815,
    .criteriaHeight = 1575,
    .resultsWidth = 8655,
    .upper = {.title = "Requisitions",
        .top = 1800,
        .height = 2295,
        .grid = "vsfgOrders",
        .gridHeight = 1935,
        .selection = Grid::Selection::ListBox,
        .sortable = true},
    .lower = {.title = "Line Items",
        .top = 4200,
        .height = 2295,
        .grid = "vsfgItems",
        .gridHeight = 1935,
        .selection = Grid::Selection::ByRowRange},
};

const NavigatorForm::DateRange kRequisitionDate = {.check = "chkOrderDate",
    .caption = "Order Date",
    .checkPlace = {120, 660, 1095},
    .from = {1320, 600, 1335, 375},
    .to = "lblTo",
    .toPlace = {2715, 660, 210},
    .until = {3000, 600, 1335, 375},
    .widenCheck = true};
} // namespace

frmOrderReqNavigator::frmOrderReqNavigator(QWidget *parent) : NavigatorForm(kRequisitionFrame, parent)
{
    lblCustomer = label(Frame1, "lblCustomer", QStringLiteral("Customer"), 480, 270, 735, Qt::AlignRight);
    cmbCustomer = addList("cmbCustomer", 1320, 240, 3015);
    lblSalesRep = label(Frame1, "lblSalesRep", QStringLiteral("Sales Rep"), 4440, 270, 855, Qt::AlignRight);
    cmbSalesRep = addList("cmbSalesRep", 5400, 240, 2535);
    addDateRange(kRequisitionDate, chkOrderDate, dtStartDate, lblTo, dtEndDate);
    lblStatus = label(Frame1, "lblStatus", QStringLiteral("Status"), 4800, 630, 495, Qt::AlignRight);
    cmbStatus = addList("cmbStatus", 5400, 600, 2535);
    lblOrderNumber = label(Frame1, "lblOrderNumber", QStringLiteral("Order Number"), 120, 1095, 1095, Qt::AlignRight);
    txtOrderNumber = placeControl<QLineEdit>(Frame1, "txtOrderNumber", 1320, 1080, 1455, 285);
    makeRoomForCaptions({{lblCustomer, cmbCustomer}, {lblOrderNumber, txtOrderNumber}});
    makeRoomForCaptions({{lblSalesRep, cmbSalesRep}, {lblStatus, cmbStatus}});
    // The dates need more room than their places in most fonts: they push the status box's
    // left edge, and the sales rep box keeps in line with it.
    makeRoomInRow({{chkOrderDate}, {dtStartDate}, {lblTo}, {dtEndDate}, {lblStatus}, {cmbStatus}});
    // This is run again because widening the date row may have moved the status box, and the
    // earlier pairing was made against its old left edge.
    makeRoomForCaptions({{lblSalesRep, cmbSalesRep}, {lblStatus, cmbStatus}});
    btnDeny = addButton("btnDeny", QStringLiteral("Deny Requisition"), 3000, 1080, 1455);
    cmbConvert = addButton("cmbConvert", QStringLiteral("Convert to SO"), 4560, 1080, 1455);
    btnFind = addButton("btnFind", QStringLiteral("Find"), 6120, 1080, 1455);
    btnClear = addButton("btnClear", QStringLiteral("Clear"), 7680, 1080, 1455);
    btnExit = addButton("btnExit", QStringLiteral("Exit"), 9240, 1080, 1455);
    // The buttons are widened as one row so a longer caption pushes its neighbours rather than
    // overlapping them.
    makeRoomInRow({{btnDeny}, {cmbConvert}, {btnFind}, {btnClear}, {btnExit}});

    addResults(vsfgOrders, vsfgItems);

    selectAllOnFocus({txtOrderNumber});

    connectFindClearExit(btnFind, btnClear, btnExit);
    connect(cmbConvert, &QPushButton::clicked, this, &frmOrderReqNavigator::cmbConvert_Click);
    connect(btnDeny, &QPushButton::clicked, this, &frmOrderReqNavigator::btnDeny_Click);
    connect(vsfgOrders, &Grid::rowColChanged, this,
        [this](int, int, int newRow, int) { guarded([this, newRow] { showLines(newRow); }); });
}

void frmOrderReqNavigator::BindLists()
{
    // The status choices are fixed and filled outside the guarded block that reads customers and
    // sales reps.
    fillList(cmbStatus, {QString::fromLatin1(RequisitionSearch::kRequisition), QString::fromLatin1(RequisitionSearch::kApproved),
                            QString::fromLatin1(RequisitionSearch::kDenied)});
    guarded([this] {
        fillList(cmbCustomer, Customers::names());
        QStringList reps;
        // Names and ids are rebuilt together, so entry i of cmbSalesRep always has its id at
        // m_salesRepIds[i].
        m_salesRepIds.clear();
        for (const Users::Entry &e : Users::salesReps()) {
            reps << e.name;
            m_salesRepIds.push_back(e.id);
        }
        fillList(cmbSalesRep, reps);
    });
    datesToToday();
}

void frmOrderReqNavigator::UpdateGrids()
{
    HourglassGuard hourglass;
    RequisitionSearch::Criteria c;
    c.customer = cmbCustomer->currentText();
    c.status = cmbStatus->currentText();
    c.byReqDate = chkOrderDate->isChecked();
    c.from = dtStartDate->date();
    c.to = dtEndDate->date();
    c.orderNumber = txtOrderNumber->text();
    // With no rep chosen (index −1) or an index beyond the stored ids, salesRep keeps its default.
    const int rep = cmbSalesRep->currentIndex();
    if (rep >= 0 && rep < int(m_salesRepIds.size()))
        c.salesRep = m_salesRepIds[size_t(rep)];

    QList<GridRow> rows;
    GridTexts texts;
    // Each row is keyed by its requisition id, which the Req ID column also shows. The key follows
    // the row through sorting and is what showLines and undecidedRequisition read.
    for (const RequisitionSearch::Requisition &r : RequisitionSearch::search(c))
        rows.append({{cellText(r.orderNumber), cellText(r.customer), storedDateText(r.reqDate), cellText(r.reqDelDate),
                         cellText(r.status), texts.amount(r.total), cellText(r.salesType), cellText(r.terms), cellText(r.memo),
                         QString::number(r.id), cellText(r.enteredBy)},
            r.id});
    fillGrid(vsfgOrders, requisitionColumns(), std::move(rows));
    // The line items grid is emptied because its lines belonged to a requisition from the previous
    // results.
    vsfgItems->setRows(0);
}

void frmOrderReqNavigator::showLines(int row)
{
    // Row 0 is the header, and rows outside the grid, such as after it is emptied, are ignored.
    if (row <= 0 || row >= vsfgOrders->rows())
        return;
    HourglassGuard hourglass;
    // Column 0 as built, wherever it has been dragged to.
    Frame3->setTitle(QStringLiteral("Requisition ") + vsfgOrders->textMatrix(row, 0) + QStringLiteral(" Line Items"));
    QList<GridRow> rows;
    GridTexts texts;
    for (const RequisitionSearch::Line &l : RequisitionSearch::lines(qint32(vsfgOrders->rowKey(row))))
        rows.append(
            {{texts.number(l.itemNumber), texts.number(l.item), cellText(l.itemName), cellText(l.description),
                 texts.measure(l.quantity), texts.amount(l.priceEach), texts.amount(l.priceExt), texts.measure(l.weightEach),
                 texts.measure(l.weightExt), texts.measure(l.cubesEach), texts.measure(l.cubesExt)},
                l.itemNumber});
    fillGrid(vsfgItems, requisitionLineColumns(), std::move(rows));
}

qint32 frmOrderReqNavigator::undecidedRequisition(const QString &refusal, const QString &title)
{
    const int row = vsfgOrders->row();
    // With no current row, or only the header, the id is 0 and the user is asked to select a
    // requisition.
    const qint32 id = row > 0 ? qint32(vsfgOrders->rowKey(row)) : 0;
    if (id <= 0) {
        Msg::show(QStringLiteral("No Requisition selected. Please select a requisition first."),
            QStringLiteral("No Requisition Selected"));
        return 0;
    }
    // The stored status, with its letter case: the web application may have decided since the search.
    const std::optional<QString> stored = RequisitionSearch::storedStatus(id);
    // Only an exact match with the waiting status lets the caller go on.
    if (stored && *stored == QLatin1String(RequisitionSearch::kRequisition))
        return id;
    Msg::show(refusal, title);
    // The search is rerun only when the requisition is gone or its stored status differs from the
    // Status cell. For example, if the cell shows the waiting status but Approved is stored, the
    // grid is refreshed; if both show Denied, it is not.
    if (!stored || *stored != vsfgOrders->textMatrix(row, 4))
        UpdateGrids();
    return 0;
}

void frmOrderReqNavigator::cmbConvert_Click()
{
    guarded([this] {
        const QString cannot = QStringLiteral("Selected Requisition cannot be converted, it is already Denied or Approved.");
        const qint32 id = undecidedRequisition(cannot, kCannotConvert);
        if (id <= 0)
            return;
        // Completeness is checked before the confirmation, so an incomplete requisition is refused
        // without asking.
        if (!RequisitionSearch::convertible(id)) {
            Msg::show(QStringLiteral("Selected Requisition cannot be converted, it has no lines or lacks its customer, order "
                                     "number, sales type, delivery date or terms."),
                kCannotConvert);
            return;
        }
        if (Msg::show(QStringLiteral("Are you sure you want to convert the selected Requisition?"),
                QStringLiteral("Convert Requisition Confirmation"), Msg::Buttons::YesNo)
            != Msg::Answer::Yes)
            return;
        // Approved before order entry takes it, only while it still waits: of two workstations
        // converting it at once (or the web application deciding meanwhile), one takes it.
        if (!RequisitionSearch::decide(id, QString::fromLatin1(RequisitionSearch::kApproved))) {
            Msg::show(cannot, kCannotConvert);
            UpdateGrids();
            return;
        }
        // Not taken (no order entry, one holding another order, no line loaded): it waits again.
        IOrderEntry *entry = Neighbours::orderEntry();
        // If order entry is missing or refuses the requisition, the approval is undone so it waits
        // again.
        if (!entry || !entry->LoadRequisition(id))
            RequisitionSearch::undoApproval(id);
        // The search runs again whether or not order entry took it, so the grid shows the status
        // now stored.
        UpdateGrids();
    });
}

void frmOrderReqNavigator::btnDeny_Click()
{
    guarded([this] {
        const QString cannot = QStringLiteral("Selected Requisition cannot be denied, it is already Denied or Approved.");
        const QString title = QStringLiteral("Cannot Deny Requisition");
        const qint32 id = undecidedRequisition(cannot, title);
        if (id <= 0)
            return;
        if (Msg::show(QStringLiteral("Are you sure you want to deny the selected Requisition?"),
                QStringLiteral("Deny Confirmation"), Msg::Buttons::YesNo)
            != Msg::Answer::Yes)
            return;
        // A false result means the requisition was decided elsewhere after the status check. The
        // grid is refreshed in either case.
        if (!RequisitionSearch::decide(id, QString::fromLatin1(RequisitionSearch::kDenied)))
            Msg::show(cannot, title);
        UpdateGrids();
    });
}

void frmOrderReqNavigator::btnClear_Click()
{
    // The date check box is cleared along with the lists and the order number, so a cleared search
    // runs without the date range.
    clearCriteria({cmbStatus, cmbCustomer, cmbSalesRep, txtOrderNumber, chkOrderDate});
    // The results are emptied and the lower frame title, which showLines rewrites per requisition,
    // is restored.
    emptyResults(LowerTitle::Restore);
}
