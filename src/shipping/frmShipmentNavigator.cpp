/*
 * Searches stored shipments by the criteria boxes and lists them in an upper grid, with the
 * current shipment's lines in a lower one. A double-click passes the selected shipment to Shipment
 * Entry, and the print buttons preview its invoice, its packing slip or the search. UpdateGrids
 * fills m_found in search order and gives each upper row a key of its position there plus one, so
 * foundAt still finds the right shipment after the sortable grid is reordered. showLines,
 * shipmentsDblClick and chosenForReport all go through foundAt, and Clear empties m_found so no
 * old key resolves.
 */
#include "shipping/frmShipmentNavigator.h"
#include "customers/core/Customers.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MessageBox.h"
#include "platform/Neighbours.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"
#include "platform/core/Format.h"
#include "shipping/core/ShipmentSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Column captions for the upper grid, built once. Their order must match the nine cells
// UpdateGrids appends per row and the Col enum in the header.
const QList<GridColumn> &shipmentColumns()
{
    static const QList<GridColumn> table = {
        {.caption = QStringLiteral("Customer")},
        {.caption = QStringLiteral("Order Number")},
        {.caption = QStringLiteral("Shipment ID")},
        {.caption = QStringLiteral("Shipment Date")},
        {.caption = QStringLiteral("Order ID")},
        {.caption = QStringLiteral("Ship To")},
        {.caption = QStringLiteral("Tracking #")},
        {.caption = QStringLiteral("Invoice #")},
        {.caption = QStringLiteral("Invoiced")},
    };
    return table;
}

// Eleven captions for the lines grid, matching the cells showLines appends. The line number fills
// Item Number, and both prices use the money format.
const QList<GridColumn> &shipmentLineColumns()
{
    static const QList<GridColumn> table = {
        {.caption = QStringLiteral("Item Number")},
        {.caption = QStringLiteral("Qty Ordered")},
        {.caption = QStringLiteral("Qty Shipped")},
        {.caption = QStringLiteral("Item")},
        {.caption = QStringLiteral("Description")},
        {.caption = QStringLiteral("Price Each"), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Price Ext."), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Cubes Each")},
        {.caption = QStringLiteral("Cubes Ext.")},
        {.caption = QStringLiteral("Weight Each")},
        {.caption = QStringLiteral("Weight Ext.")},
    };
    return table;
}

// Name, two address lines, city and state joined by ", " (also around empty parts), then the zip.
QString shipToText(const db::Address &a)
{
    // For example, Acme, 1 Main St, no second line, Troy, NY and 12180 give "Acme, 1 Main St, ,
    // Troy, NY  12180", with two blanks before the zip, before cellText is applied.
    return cellText(a.name + QStringLiteral(", ") + a.address1 + QStringLiteral(", ") + a.address2 + QStringLiteral(", ") + a.city
                    + QStringLiteral(", ") + a.state + QStringLiteral("  ") + a.zip);
}

// Compares the same six fields shipToText uses, so two equal addresses give the same text and
// UpdateGrids can reuse the cell.
bool sameShipTo(const db::Address &a, const db::Address &b)
{
    return a.name == b.name && a.address1 == b.address1 && a.address2 == b.address2 && a.city == b.city && a.state == b.state
           && a.zip == b.zip;
}

// An extension of a stored unit value by this shipment's quantity; empty when either is not stored.
QString extension(GridTexts &texts, const std::optional<double> &each, const std::optional<qint64> &qty)
{
    // For example, 2.5 each over a quantity of 4 gives measure(10.0); a negative quantity gives a
    // negative extension.
    if (!each || !qty)
        return {};
    return texts.measure(*each * double(*qty));
}
} // namespace

namespace {
// The upper grid sorts and the lower one does not; both select whole rows. Because of the sorting,
// upper rows are found by key, not by position.
const NavigatorForm::Config kShipmentFrame = {
    .objectName = "frmShipmentNavigator",
    .title = "Shipment Navigator",
    .width = 9500,
    .criteriaWidth = 9135,
    .criteriaHeight = 1815,
    .resultsWidth = 9135,
    .upper = {.title = "Shipments",
        .top = 1920,
        .height = 2295,
        .grid = "vsfgShipments",
        .gridHeight = 1935,
        .selection = Grid::Selection::ByRow,
        .sortable = true},
    .lower = {.title = "Line Items",
        .top = 4320,
        .height = 2295,
        .grid = "vsfgItems",
        .gridHeight = 1935,
        .selection = Grid::Selection::ByRow},
};

const NavigatorForm::DateRange kShipDate = {.check = "chkShipDate",
    .caption = "Ship Date",
    .checkPlace = {240, 1320, 998},
    .from = {1320, 1320, 1455, 375},
    .to = "Label4",
    .toPlace = {2850, 1380, 195},
    .until = {3120, 1320, 1335, 375}};
} // namespace

// Builds the criteria frame, the buttons and both grids, then wires the buttons and the upper
// grid's row change and double-click.
frmShipmentNavigator::frmShipmentNavigator(QWidget *parent) : NavigatorForm(kShipmentFrame, parent)
{
    const Qt::Alignment right = Qt::AlignRight;
    Label1 = label(Frame1, "Label1", QStringLiteral("Customer"), 120, 270, 1110, right);
    cmbCustomer = addList("cmbCustomer", 1320, 240, 3615);
    Label2 = label(Frame1, "Label2", QStringLiteral("Order Number"), 120, 615, 1110, right);
    txtOrderNumber = placeControl<QLineEdit>(Frame1, "txtOrderNumber", 1320, 600, 1455, 285);
    // The two text boxes are tied through limitToColumn to Orders.OrderNumber and
    // Shipment.TrackNumber.
    limitToColumn(txtOrderNumber, "Orders", "OrderNumber");
    Label3 = label(Frame1, "Label3", QStringLiteral("Tracking No."), 120, 975, 1110, right);
    txtTrackingNo = placeControl<QLineEdit>(Frame1, "txtTrackingNo", 1320, 960, 1455, 285);
    limitToColumn(txtTrackingNo, "Shipment", "TrackNumber");
    makeRoomForCaptions({{Label1, cmbCustomer}, {Label2, txtOrderNumber}, {Label3, txtTrackingNo}});
    addDateRange(kShipDate, chkShipDate, dtStartDate, Label4, dtEndDate);
    // A font wider than the places allow: the check box takes its room and the dates move right.
    if (const int need = chkShipDate->sizeHint().width(); need > chkShipDate->width()) {
        chkShipDate->setGeometry(twips(120), chkShipDate->y(), need, chkShipDate->height());
        // right() is the last pixel of the check box, so right()+1 is the first pixel past it.
        // With right at 99, a gap of 4 and the start date at 100, shift is 99+1+8-100 = 8 and the
        // three date widgets move 8 right. A shift of 0 or less leaves them where they are.
        const int shift = chkShipDate->geometry().right() + 1 + 2 * kCaptionGap - dtStartDate->x();
        if (shift > 0)
            for (QWidget *w : std::initializer_list<QWidget *>{dtStartDate, Label4, dtEndDate})
                w->move(w->x() + shift, w->y());
    }
    btnNewShipment = addButton("btnNewShipment", QStringLiteral("New Shipment"), 4800, 1200, 1335);
    makeRoomInButtonRow({btnNewShipment});
    btnPrintPackSlip = addButton("btnPrintPackSlip", QStringLiteral("Print Pack. Slip."), 6240, 240, 1335);
    btnPrintSearch = addButton("btnPrintSearch", QStringLiteral("Print Results"), 6240, 720, 1335);
    btnPrintInvoice = addButton("btnPrintInvoice", QStringLiteral("Print Invoice"), 6240, 1200, 1335);
    btnFind = addButton("btnFind", QStringLiteral("Find"), 7680, 240, 1335);
    btnClear = addButton("btnClear", QStringLiteral("Clear"), 7680, 720, 1335);
    btnExit = addButton("btnExit", QStringLiteral("Exit"), 7680, 1200, 1335);
    makeRoomInRow({{btnPrintPackSlip, btnPrintSearch, btnPrintInvoice}, {btnFind, btnClear, btnExit}});

    addResults(vsfgShipments, vsfgItems);

    selectAllOnFocus({txtOrderNumber});

    connectFindClearExit(btnFind, btnClear, btnExit);
    connect(btnNewShipment, &QPushButton::clicked, this, &frmShipmentNavigator::btnNewShipment_Click);
    connect(btnPrintInvoice, &QPushButton::clicked, this, &frmShipmentNavigator::btnPrintInvoice_Click);
    connect(btnPrintPackSlip, &QPushButton::clicked, this, &frmShipmentNavigator::btnPrintPackSlip_Click);
    connect(btnPrintSearch, &QPushButton::clicked, this, &frmShipmentNavigator::btnPrintSearch_Click);
    // Each move of the current row loads that row's lines; a row with no shipment leaves the lines
    // grid as it was.
    connect(vsfgShipments, &Grid::rowColChanged, this,
        [this](int, int, int newRow, int) { guarded([this, newRow] { showLines(newRow); }); });
    connect(vsfgShipments, &Grid::dblClick, this, [this](int row, int) { guarded([this, row] { shipmentsDblClick(row); }); });
}

void frmShipmentNavigator::BindLists()
{
    // Customer names fill the list inside guarded, and then the dates are set to today.
    guarded([this] { fillList(cmbCustomer, Customers::names()); });
    datesToToday();
}

void frmShipmentNavigator::UpdateGrids()
{
    HourglassGuard hourglass;
    // The criteria are read from the boxes as they stand when Find runs.
    ShipmentSearch::Criteria c;
    c.customer = cmbCustomer->currentText();
    c.orderNumber = txtOrderNumber->text();
    c.trackNumber = txtTrackingNo->text();
    c.dated = chkShipDate->isChecked();
    c.from = dtStartDate->date();
    c.to = dtEndDate->date();

    std::vector<Found> found;
    QList<GridRow> rows;
    GridTexts texts;
    // Rows come by customer: consecutive rows mostly share the customer's texts, and dates repeat.
    QString lastCustomer, customerCell, shipToCell;
    db::Address lastShipTo;
    QHash<qint64, QString> dates;
    ShipmentSearch::search(c, [&](const ShipmentSearch::Row &r) {
        // customerCell starts null, so the first row always builds it; after that it is rebuilt
        // only when the customer changes.
        if (r.customer != lastCustomer || customerCell.isNull()) {
            lastCustomer = r.customer;
            customerCell = cellText(r.customer);
        }
        if (shipToCell.isNull() || !sameShipTo(r.shipTo, lastShipTo)) {
            lastShipTo = r.shipTo;
            shipToCell = shipToText(r.shipTo);
        }
        QString dateCell;
        if (r.shipDate.isValid()) {
            // Formatted dates are cached by Julian day, so shortDate runs once per distinct date;
            // an invalid date leaves the cell empty.
            auto it = dates.constFind(r.shipDate.toJulianDay());
            if (it == dates.cend())
                it = dates.insert(r.shipDate.toJulianDay(), shortDate(r.shipDate));
            dateCell = *it;
        }
        found.push_back({r.shipment, r.invoice});
        GridRow row;
        // The key is the new entry's position plus one: the third shipment found gets key 3, and
        // foundAt maps it back to m_found[2].
        row.key = qint64(found.size());
        row.cells.reserve(ShipmentCols);
        // Empty order and invoice numbers give empty cells, and Invoiced shows True, False, or
        // nothing when no value is stored.
        row.cells << customerCell << cellText(r.orderNumber) << texts.number(r.shipment) << dateCell
                  << (r.order ? texts.number(*r.order) : QString()) << shipToCell << cellText(r.trackNumber)
                  << (r.invoice ? texts.number(*r.invoice) : QString())
                  << (r.invoiced ? (*r.invoiced ? QStringLiteral("True") : QStringLiteral("False")) : QString());
        rows.append(std::move(row));
    });
    // Emptiness is taken before rows is moved into the grid. m_found is replaced before fillGrid,
    // so the new keys resolve against the new list.
    const bool none = rows.isEmpty();
    m_found = std::move(found);
    fillGrid(vsfgShipments, shipmentColumns(), std::move(rows));
    // Nothing found: both grids show their headers alone, so no earlier row stays to act on.
    if (none)
        fillGrid(vsfgItems, shipmentLineColumns(), {});
    else
        vsfgItems->setRows(0);
}

const frmShipmentNavigator::Found *frmShipmentNavigator::foundAt(int row) const
{
    // Row 0 is the header and a negative row is none, so both give nullptr. A key outside 1 to
    // m_found.size(), such as one left after Clear, gives nullptr too.
    if (row <= 0)
        return nullptr;
    const qint64 key = vsfgShipments->rowKey(row);
    if (key <= 0 || size_t(key) > m_found.size())
        return nullptr;
    return &m_found[size_t(key - 1)];
}

void frmShipmentNavigator::showLines(int row)
{
    const Found *f = foundAt(row);
    if (!f)
        return;
    QList<GridRow> rows;
    GridTexts texts;
    for (const ShipmentSearch::Line &l : ShipmentSearch::lines(f->shipment)) {
        GridRow r;
        // Line rows are keyed by their line number. A line with no stored quantity gets an empty
        // quantity and empty extensions.
        r.key = l.lineNumber;
        r.cells << texts.number(l.lineNumber) << texts.measure(l.ordered) << (l.qty ? texts.number(*l.qty) : QString())
                << cellText(l.itemName) << cellText(l.description) << texts.amount(l.priceEach) << texts.amount(l.priceExt)
                << texts.measure(l.cubesEach) << extension(texts, l.cubesEach, l.qty) << texts.measure(l.weightEach)
                << extension(texts, l.weightEach, l.qty);
        rows.append(std::move(r));
    }
    fillGrid(vsfgItems, shipmentLineColumns(), std::move(rows));
}

void frmShipmentNavigator::shipmentsDblClick(int mouseRow)
{
    // Off the rows (the header, below the last row, an empty grid): no number.
    std::optional<qint32> shipment;
    // The mouse row only tells whether a row was hit; the shipment comes from the selected row.
    // With no shipment, OpenShipment still gets an empty number.
    if (mouseRow > 0)
        if (const Found *f = foundAt(vsfgShipments->rowSel()))
            shipment = f->shipment;
    // Nothing happens when no Shipment Entry is returned.
    if (IShipmentEntry *entry = Neighbours::shipmentEntry())
        entry->OpenShipment(shipment);
}

void frmShipmentNavigator::btnNewShipment_Click()
{
    // Opens the window; one already open keeps what it shows.
    guarded([] { Neighbours::shipmentEntry(); });
}

const frmShipmentNavigator::Found *frmShipmentNavigator::chosenForReport(const QString &permission) const
{
    // Permission comes first; when it is refused, nullptr is returned without the selection
    // message.
    if (!permitted(permission, AppState::kRefuseRunReport))
        return nullptr;
    // The current row picks the shipment, not the mouse row.
    const Found *f = foundAt(vsfgShipments->row());
    if (!f)
        Msg::info(QStringLiteral("You must select a Shipment."), QStringLiteral("Invalid Selection"));
    return f;
}

void frmShipmentNavigator::btnPrintInvoice_Click()
{
    guarded([this] {
        const Found *f = chosenForReport(QStringLiteral("Invoice Report"));
        // A shipment without an invoice prints nothing.
        if (!f || !f->invoice)
            return;
        HourglassGuard hourglass;
        if (IReports *reports = Neighbours::reports())
            reports->PrintInvoice(*f->invoice, ReportMode::Preview, 1);
    });
}

void frmShipmentNavigator::btnPrintPackSlip_Click()
{
    guarded([this] {
        const Found *f = chosenForReport(QStringLiteral("Packing Slip Report"));
        if (!f)
            return;
        HourglassGuard hourglass;
        if (IReports *reports = Neighbours::reports())
            reports->PrintPackingSlip(f->shipment, ReportMode::Preview, 1);
    });
}

void frmShipmentNavigator::btnPrintSearch_Click()
{
    guarded([this] {
        // Row 0 is the header, so fewer than two rows means no results.
        if (vsfgShipments->rows() < 2) {
            Msg::info(QStringLiteral("There are no results to print."), QStringLiteral("No Results"));
            return;
        }
        // The criteria shown now, not those of the last search; the report has no tracking number.
        ShipmentSearchCriteria c;
        c.customer = cmbCustomer->currentText();
        c.orderNumber = txtOrderNumber->text();
        // The report takes the date check as 1 or 0.
        c.dateFlag = chkShipDate->isChecked() ? 1 : 0;
        c.from = dtStartDate->date();
        c.to = dtEndDate->date();
        if (IReports *reports = Neighbours::reports())
            reports->PrintShipmentSearch(c);
    });
}

void frmShipmentNavigator::btnClear_Click()
{
    clearCriteria({cmbCustomer, txtOrderNumber, chkShipDate});
    emptyResults();
    // m_found is emptied after the grids, so foundAt resolves no row afterwards.
    m_found.clear();
}
