/*
 * Searches stored sales orders by the criteria in the upper frame and lists them in the orders
 * grid. When the selected row changes, it lists that order's lines in the lower grid. BindLists
 * fills the lists first and keeps sales rep IDs and customer inactive marks in vectors at the same
 * indexes as the combo entries, and criteria() and printCriteria() read them back by index. A
 * search remembers its criteria and a mark, so UpdateGrids can reread only the changed orders
 * while the criteria stay the same. The buttons pass the chosen order ID to order entry, shipment
 * entry, purchase order entry or reports, and OrderNavigatorOpen is true from loadActions until
 * closeActions or the destructor.
 */
#include "orders/frmOrderNavigator.h"
#include "orders/frmOrderEntry.h"

#include "admin/core/Locations.h"
#include "admin/core/ReferenceLists.h"
#include "admin/core/Users.h"
#include "orders/core/OrderSearch.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"
#include "platform/core/Format.h"
#include "platform/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
const Qt::Alignment kDefaultAlign = Qt::AlignRight | Qt::AlignVCenter; // the grid's own, for numbers

const QStringList &statuses()
{
    // The statuses offered as check boxes; their text goes unchanged to the search and to the
    // printed report.
    static const QStringList list = {QStringLiteral("Open"), QStringLiteral("Partially Shipped"), QStringLiteral("Fully Shipped"),
        QStringLiteral("Partially Paid"), QStringLiteral("Paid"), QStringLiteral("Void")};
    return list;
}

// Rows keyed by order number. With the paid amount, "Amount Paid" follows "Total" and the
// last column keeps the grid's own alignment.
QList<GridColumn> orderColumns(bool withPaid)
{
    QList<GridColumn> c = {
        {.caption = QStringLiteral("Order Number")},
        {.caption = QStringLiteral("Customer")},
        {.caption = QStringLiteral("Order Date")},
        {.caption = QStringLiteral("Ship Date")},
        {.caption = QStringLiteral("Req. Del. Date")},
        {.caption = QStringLiteral("Product Category")},
        {.caption = QStringLiteral("Status")},
        {.caption = QStringLiteral("Total"), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Zone")},
        {.caption = QStringLiteral("Ship To")},
        {.caption = QStringLiteral("Ship To Phone")},
        {.caption = QStringLiteral("Ship To Fax")},
        {.caption = QStringLiteral("Date Added")},
        {.caption = QStringLiteral("OrderID")},
    };
    // Inserted at index 8, just after Total at index 7. The last column, OrderID, then takes the
    // grid's own right alignment.
    if (withPaid) {
        c.insert(8, {.caption = QStringLiteral("Amount Paid"), .format = NavigatorForm::kMoney});
        c.last().align = kDefaultAlign;
        c.last().headerAlign = kDefaultAlign;
    }
    return c;
}

const QList<GridColumn> &orderLineColumns()
{
    // Columns in the order in which showLines writes each row's cells; part number, category and
    // both weight columns are hidden.
    static const QList<GridColumn> c = {
        {.caption = QStringLiteral("Item #")},
        {.caption = QStringLiteral("Item")},
        {.caption = QStringLiteral("Part No."), .hidden = true},
        {.caption = QStringLiteral("Description")},
        {.caption = QStringLiteral("Category"), .hidden = true},
        {.caption = QStringLiteral("Quantity")},
        {.caption = QStringLiteral("Shipped")},
        {.caption = QStringLiteral("Price Each"), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Price Ext."), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Weight Each"), .hidden = true},
        {.caption = QStringLiteral("Weight Ext."), .hidden = true},
        {.caption = QStringLiteral("Cubes Each")},
        {.caption = QStringLiteral("Cubes Ext."), .align = kDefaultAlign, .headerAlign = kDefaultAlign},
    };
    return c;
}

// Sizes and places of the window, the criteria frame and both grids for NavigatorForm. The orders
// grid sorts and selects as a list; the lines grid selects by row range.
const NavigatorForm::Config kOrderFrame = {
    .objectName = "frmOrderNavigator",
    .title = "Sales Order Navigator",
    .width = 11160,
    .criteriaWidth = 10815,
    .criteriaHeight = 2415,
    .resultsWidth = 8655,
    .upper = {.title = "Orders",
        .top = 2640,
        .height = 2295,
        .grid = "vsfgOrders",
        .gridHeight = 1935,
        .selection = Grid::Selection::ListBox,
        .sortable = true},
    .lower = {.title = "Line Items",
        .top = 5040,
        .height = 2295,
        .grid = "vsfgItems",
        .gridHeight = 1935,
        .selection = Grid::Selection::ByRowRange},
};

const NavigatorForm::DateRange kOrderDate = {.check = "chkOrderDate",
    .caption = "Order Date",
    .checkPlace = {120, 660, 1095},
    .from = {1320, 600, 1335, 375},
    .to = "lblTo",
    .toPlace = {2715, 660, 210},
    .until = {3000, 600, 1335, 375},
    .widenCheck = true};
} // namespace

frmOrderNavigator::frmOrderNavigator(QWidget *parent) : NavigatorForm(kOrderFrame, parent)
{
    // Places each criteria control on Frame1, then widens captions and rows so their text fits,
    // and only then adds the buttons and results.
    lblCustomer = label(Frame1, "lblCustomer", QStringLiteral("Customer"), 480, 270, 735, Qt::AlignRight);
    cmbCustomer = addList("cmbCustomer", 1320, 240, 3015);
    lblSalesRep = label(Frame1, "lblSalesRep", QStringLiteral("Sales Rep"), 4440, 270, 855, Qt::AlignRight);
    cmbSalesRep = addList("cmbSalesRep", 5400, 240, 2535);
    addDateRange(kOrderDate, chkOrderDate, dtStartDate, lblTo, dtEndDate);
    lblLocation = label(Frame1, "lblLocation", QStringLiteral("Location"), 4440, 630, 855, Qt::AlignRight);
    cmbLocation = addList("cmbLocation", 5400, 600, 2535, TypeAhead::No);
    lblOrderNumber = label(Frame1, "lblOrderNumber", QStringLiteral("Order Number"), 120, 1095, 1095, Qt::AlignRight);
    txtOrderNumber = placeControl<QLineEdit>(Frame1, "txtOrderNumber", 1320, 1080, 1455, 285);
    chkShowPaid = addCheckBox("chkShowPaid", QStringLiteral("Show Paid Amount (Slow)"), {4920, 1080, 2295});
    lblZone = label(Frame1, "lblZone", QStringLiteral("Ship Zone"), 120, 1470, 1095, Qt::AlignRight);
    cmbZone = addList("cmbZone", 1320, 1440, 1455);
    lblState = label(Frame1, "lblState", QStringLiteral("State"), 120, 1830, 1095, Qt::AlignRight);
    cmbState = addList("cmbState", 1320, 1800, 975);
    lblStatus = label(Frame1, "lblStatus", QStringLiteral("Status"), 8400, 180, 1000);
    cmbStatus = placeControl<QListWidget>(Frame1, "cmbStatus", 8400, 510, 2175, 810);
    makeRoomForCaptions({{lblCustomer, cmbCustomer}, {lblOrderNumber, txtOrderNumber}, {lblZone, cmbZone}, {lblState, cmbState}});
    makeRoomForCaptions({{lblSalesRep, cmbSalesRep}, {lblLocation, cmbLocation}});
    // The dates need more room than their places in most fonts: they push the location
    // box's left edge, and the sales rep box keeps in line with it.
    makeRoomInRow({{chkOrderDate}, {dtStartDate}, {lblTo}, {dtEndDate}, {lblLocation}, {cmbLocation}});
    // Repeated after the row above moved the location box, so the sales rep box lines up with it
    // again.
    makeRoomForCaptions({{lblSalesRep, cmbSalesRep}, {lblLocation, cmbLocation}});

    btnFind = addButton("btnFind", QStringLiteral("Find"), 9240, 1440, 1455);
    btnClear = addButton("btnClear", QStringLiteral("Clear"), 7680, 1920, 1455);
    btnCreatePO = addButton("btnCreatePO", QStringLiteral("Create PO"), 3000, 1440, 1455);
    btnNewShipment = addButton("btnNewShipment", QStringLiteral("Ship Order"), 4560, 1440, 1455);
    btnPrintSearchShort = addButton("btnPrintSearchShort", QStringLiteral("Print Res. - Short"), 6120, 1440, 1455);
    btnPrint = addButton("btnPrint", QStringLiteral("Print Order"), 7680, 1440, 1455);
    btnCopy = addButton("btnCopy", QStringLiteral("Copy Order"), 3000, 1920, 1455);
    btnNewOrder = addButton("btnNewOrder", QStringLiteral("New Order"), 4560, 1920, 1455);
    btnPrintSearch = addButton("btnPrintSearch", QStringLiteral("Print Res. - Long"), 6120, 1920, 1455);
    btnExit = addButton("btnExit", QStringLiteral("Exit"), 9240, 1920, 1455);
    // Buttons are widened in the pairs that share a column across the two rows.
    makeRoomInRow({{btnCreatePO, btnCopy}, {btnNewShipment, btnNewOrder}, {btnPrintSearchShort, btnPrintSearch},
        {btnPrint, btnClear}, {btnFind, btnExit}});

    addResults(vsfgOrders, vsfgItems);

    selectAllOnFocus({txtOrderNumber});
    // Leaving the customer box warns when the chosen customer is inactive.
    onFocusLeave(cmbCustomer, [this] { warnIfInactive(); });

    connectFindClearExit(btnFind, btnClear, btnExit);
    connect(btnCopy, &QPushButton::clicked, this, &frmOrderNavigator::btnCopy_Click);
    connect(btnCreatePO, &QPushButton::clicked, this, &frmOrderNavigator::btnCreatePO_Click);
    connect(btnNewShipment, &QPushButton::clicked, this, &frmOrderNavigator::btnNewShipment_Click);
    connect(btnNewOrder, &QPushButton::clicked, this, &frmOrderNavigator::btnNewOrder_Click);
    connect(btnPrint, &QPushButton::clicked, this, &frmOrderNavigator::btnPrint_Click);
    connect(btnPrintSearch, &QPushButton::clicked, this, &frmOrderNavigator::btnPrintSearch_Click);
    connect(btnPrintSearchShort, &QPushButton::clicked, this, &frmOrderNavigator::btnPrintSearchShort_Click);
    connect(vsfgOrders, &Grid::rowColChanged, this,
        [this](int, int, int newRow, int) { guarded([this, newRow] { showLines(newRow); }); });
    // A double-click opens the order for editing, not as a copy.
    connect(vsfgOrders, &Grid::dblClick, this, [this] { guarded([this] { openOrder(false); }); });
}

// However the window goes (also without its closing actions), it is no longer open.
frmOrderNavigator::~frmOrderNavigator()
{
    frmOrderNavigator::OrderNavigatorOpen = false;
}

void frmOrderNavigator::loadActions()
{
    // Marked open before the base class's load actions run.
    frmOrderNavigator::OrderNavigatorOpen = true;
    NavigatorForm::loadActions();
}

void frmOrderNavigator::BindLists()
{
    // The status list is rebuilt with every entry unticked.
    cmbStatus->clear();
    for (const QString &s : statuses()) {
        auto *entry = new QListWidgetItem(s, cmbStatus);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    guarded([this] {
        QStringList names;
        // Names and inactive marks are pushed together, so entry i of the customer list finds its
        // mark at m_customerInactive[i].
        m_customerInactive.clear();
        for (const OrderSearch::CustomerEntry &c : OrderSearch::customers()) {
            names << c.name;
            m_customerInactive.push_back(c.inactive);
        }
        fillList(cmbCustomer, names);
        fillList(cmbZone, ReferenceLists::names(ReferenceLists::List::Zone));
        fillList(cmbState, ReferenceLists::names(ReferenceLists::List::State));
        QStringList reps;
        // Sales reps and their IDs are paired the same way.
        m_salesRepIds.clear();
        for (const Users::Entry &e : Users::salesReps()) {
            reps << e.name;
            m_salesRepIds.push_back(e.id);
        }
        fillList(cmbSalesRep, reps);
        fillList(cmbLocation, Locations::names());
    });
    // Both dates start at today.
    datesToToday();
}

QStringList frmOrderNavigator::tickedStatuses() const
{
    QStringList out;
    for (int i = 0; i < cmbStatus->count(); ++i)
        if (cmbStatus->item(i)->checkState() == Qt::Checked)
            out << cmbStatus->item(i)->text();
    return out;
}

OrderSearch::Criteria frmOrderNavigator::criteria() const
{
    OrderSearch::Criteria c;
    c.customer = cmbCustomer->currentText();
    c.statuses = tickedStatuses();
    c.byOrderDate = chkOrderDate->isChecked();
    c.from = dtStartDate->date();
    c.to = dtEndDate->date();
    c.orderNumber = txtOrderNumber->text();
    c.zone = cmbZone->currentText();
    c.state = cmbState->currentText();
    // A rep index outside m_salesRepIds, such as -1 with nothing chosen, leaves the sales rep out
    // of the criteria.
    const int rep = cmbSalesRep->currentIndex();
    if (rep >= 0 && rep < int(m_salesRepIds.size()))
        c.salesRep = m_salesRepIds[size_t(rep)];
    c.location = cmbLocation->currentText();
    // A change to this box changes the criteria, so the next UpdateGrids searches in full with the
    // matching columns.
    c.withPaid = chkShowPaid->isChecked();
    return c;
}

void frmOrderNavigator::btnFind_Click()
{
    // A search from the button always searches in full.
    guarded([this] { search(false); });
}

void frmOrderNavigator::UpdateGrids()
{
    // Refreshes the results from outside this window, rereading only the changed orders while the
    // criteria match the last search.
    search(true);
}

namespace {
// Writes one order's cells in the order of orderColumns(withPaid). The paid amount is written only
// when its column exists, which keeps cells and columns aligned.
void write(GridRowText &t, const OrderSearch::OrderRow &o, bool withPaid)
{
    t.clear();
    t.text(o.orderNumber).text(o.customer).storedDate(o.orderDate).text(o.shipDate).text(o.requestedDeliveryDate);
    t.text(o.productCategory).text(o.status).amount(o.total);
    if (withPaid)
        t.amount(o.paid);
    t.text(o.zone).begin();
    // The ship-to cell is opened by begin() and filled with the pieces that
    // OrderSearch::shipToLine hands back.
    OrderSearch::shipToLine(o, [&t](QUtf8StringView piece) { t.append(piece); });
    t.text(o.shipToPhone).text(o.shipToFax).storedDate(o.dateAdded).number(o.id);
}
} // namespace

void frmOrderNavigator::search(bool keepUnchanged)
{
    HourglassGuard hourglass;
    const OrderSearch::Criteria c = criteria();
    const QList<GridColumn> columns = orderColumns(c.withPaid);
    GridRowText text;
    const bool sameSearch = m_searched && *m_searched == c;
    // Forgotten until a search completes, so a search that throws leaves no remembered criteria,
    // and the next UpdateGrids searches in full.
    m_searched.reset();
    if (keepUnchanged && sameSearch) {
        // The rows of the orders written since the last search are read again, the others
        // kept; the grid is rebuilt from them as a search builds it.
        const int maxChanged = std::max(500, vsfgOrders->rows() / 8);
        GridFill fill(vsfgOrders, columns, GridFit::AutoSize, GridFill::Hold::CurrentRows);
        int read = 0;
        const std::optional<OrderSearch::Mark> mark = OrderSearch::reSearch(
            c, m_mark, maxChanged,
            [&](const OrderSearch::OrderRow &o) {
                write(text, o, c.withPaid);
                fill.hold(text, o.id);
                ++read;
            },
            [&](qint32 id) { return fill.addKept(id); });
        // A returned mark means the reread worked; no mark falls through to the full search below.
        if (mark) {
            fill.finish();
            // The lines grid is emptied, since the selected order may no longer be the one it
            // showed.
            vsfgItems->setRows(0);
            m_searched = std::make_unique<OrderSearch::Criteria>(c);
            m_mark = *mark;
            m_rowsRead = read;
            return;
        }
        // Not known that way: searched in full.
    }
    GridFill fill(vsfgOrders, columns);
    int read = 0;
    const OrderSearch::Mark mark = OrderSearch::search(c, [&](const OrderSearch::OrderRow &o) {
        write(text, o, c.withPaid);
        fill.add(text, o.id);
        ++read;
    });
    fill.finish();
    vsfgItems->setRows(0);
    m_searched = std::make_unique<OrderSearch::Criteria>(c);
    m_mark = mark;
    m_rowsRead = read;
}

qint32 frmOrderNavigator::orderOfRow(int row) const
{
    // Row 0 is the header, so it and any negative row give 0, which callers treat as no order.
    return row > 0 ? qint32(vsfgOrders->rowKey(row)) : 0;
}

void frmOrderNavigator::showLines(int row)
{
    // The header row and rows past the end show nothing.
    if (row <= 0 || row >= vsfgOrders->rows())
        return;
    HourglassGuard hourglass;
    // Column 0 as built, wherever it has been dragged to.
    Frame3->setTitle(QStringLiteral("Order ") + vsfgOrders->textMatrix(row, 0) + QStringLiteral(" Line Items"));
    QList<GridRow> rows;
    GridTexts texts;
    // Each line becomes one row keyed by its item number, with cells in the order of
    // orderLineColumns().
    for (const OrderSearch::Line &l : OrderSearch::lines(orderOfRow(row)))
        rows.append({{texts.number(l.itemNumber), cellText(l.itemName), cellText(l.vendorNo), cellText(l.description),
                         cellText(l.category), texts.measure(l.quantity), texts.number(l.shipped), texts.amount(l.priceEach),
                         texts.amount(l.priceExt), texts.measure(l.weightEach), texts.measure(l.weightExt),
                         texts.measure(l.cubesEach), texts.measure(l.cubesExt)},
            l.itemNumber});
    fillGrid(vsfgItems, orderLineColumns(), std::move(rows));
}

void frmOrderNavigator::btnClear_Click()
{
    clearCriteria(
        {cmbStatus, cmbCustomer, cmbLocation, cmbZone, cmbState, cmbSalesRep, txtOrderNumber, chkOrderDate, chkShowPaid});
    emptyResults(LowerTitle::Restore);
    // Forgetting the last search makes the next UpdateGrids search in full.
    m_searched.reset();
}

void frmOrderNavigator::warnIfInactive()
{
    const int i = cmbCustomer->currentIndex();
    // An index outside the marks, such as -1, shows no warning.
    if (i >= 0 && i < int(m_customerInactive.size()) && m_customerInactive[size_t(i)])
        Msg::show(QStringLiteral("This customer is set to InActive Status."), QStringLiteral("Inactive Customer"));
}

void frmOrderNavigator::openOrder(bool copy)
{
    // Uses the selected row; the header or no selection gives 0, and nothing opens.
    const qint32 order = orderOfRow(vsfgOrders->rowSel());
    if (order <= 0)
        return;
    // Set just before OpenOrder, which reads and clears it at once.
    if (copy)
        frmOrderEntry::CopyingOrder = true;
    if (IOrderEntry *entry = Neighbours::orderEntry())
        entry->OpenOrder(order);
}

void frmOrderNavigator::btnCopy_Click()
{
    guarded([this] { openOrder(true); });
}

void frmOrderNavigator::btnCreatePO_Click()
{
    guarded([this] {
        const qint32 order = orderOfRow(vsfgOrders->row());
        if (order <= 0)
            return;
        if (IPurchaseOrderEntry *entry = Neighbours::purchaseOrderEntry())
            entry->CopySalesOrder(order);
    });
}

void frmOrderNavigator::btnNewShipment_Click()
{
    guarded([this] {
        const qint32 order = orderOfRow(vsfgOrders->row());
        if (order <= 0) {
            Neighbours::shipmentEntry(); // opened as from the menu
            return;
        }
        // The status as stored now: the grid's may be older than the last shipment or payment.
        const std::optional<QString> status = OrderSearch::storedStatus(order);
        // Only Open and Partially Shipped orders take a shipment; an order not found is refused in
        // the same way.
        if (!status || (*status != QLatin1String("Open") && *status != QLatin1String("Partially Shipped"))) {
            Msg::show(QStringLiteral("No shipments can be made for this order.  This order has either been closed or voided."),
                QStringLiteral("Order Closed"));
            return;
        }
        if (IShipmentEntry *entry = Neighbours::shipmentEntry())
            entry->NewShipment(order);
    });
}

void frmOrderNavigator::btnNewOrder_Click()
{
    guarded([] { Neighbours::orderEntry(); });
}

void frmOrderNavigator::btnPrint_Click()
{
    // Opens the order print window by name; no order ID is passed to it.
    MainWindow::openWindow(QStringLiteral("frmOrderPrint"));
}

OrderSearchCriteria frmOrderNavigator::printCriteria() const
{
    OrderSearchCriteria c;
    c.customer = cmbCustomer->currentText();
    c.orderNumber = txtOrderNumber->text();
    c.statuses = tickedStatuses();
    c.state = cmbState->currentText();
    c.zone = cmbZone->currentText();
    // The print criteria carry the date choice as 1 or 0 and the rep ID as text; the location and
    // the paid column are not part of them.
    c.dateFlag = chkOrderDate->isChecked() ? 1 : 0;
    c.from = dtStartDate->date();
    c.to = dtEndDate->date();
    const int rep = cmbSalesRep->currentIndex();
    if (rep >= 0 && rep < int(m_salesRepIds.size()))
        c.salesRep = QString::number(m_salesRepIds[size_t(rep)]);
    return c;
}

void frmOrderNavigator::btnPrintSearch_Click()
{
    // Fewer than two rows means only the header, so there is nothing to print.
    if (vsfgOrders->rows() < 2) {
        Msg::show(QStringLiteral("There are no search results to print."), QStringLiteral("No Results"));
        return;
    }
    if (IReports *reports = Neighbours::reports())
        reports->PrintOrderSearchLong(printCriteria());
}

void frmOrderNavigator::btnPrintSearchShort_Click()
{
    if (vsfgOrders->rows() < 2) {
        Msg::show(QStringLiteral("There are no search results to print."), QStringLiteral("No Results"));
        return;
    }
    if (IReports *reports = Neighbours::reports())
        reports->PrintOrderSearchShort(printCriteria());
}

QList<qint32> frmOrderNavigator::selectedOrders() const
{
    QList<qint32> out;
    // No current row gives an empty list; otherwise each selected row with an order ID above 0 is
    // returned.
    if (vsfgOrders->row() <= 0)
        return out;
    for (int row : vsfgOrders->selectedRows())
        if (const qint32 order = orderOfRow(row); order > 0)
            out << order;
    return out;
}

void frmOrderNavigator::closeActions()
{
    // Cleared here and again in the destructor, so the mark drops however the window closes.
    frmOrderNavigator::OrderNavigatorOpen = false;
}
