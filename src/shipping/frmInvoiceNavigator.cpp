/*
 * Searches invoices by customer, invoice number and an optional invoice-date range, and lists the
 * hits in the upper grid keyed by invoice number. The lower grid lists the payments of whichever
 * invoice row becomes current, keyed by payment ID. BindLists fills the two criteria lists, and
 * m_invoices holds the invoice numbers in cmbInvoice's order so chosenInvoice can turn an index
 * back into a number. UpdateGrids refills the invoice grid and empties the payments grid. A row
 * change in the invoice grid calls showPayments, which records the invoice in m_shownInvoice so a
 * payment deletion can refill the same list.
 */
#include "shipping/frmInvoiceNavigator.h"
#include "customers/core/Customers.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MessageBox.h"
#include "platform/Neighbours.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"
#include "platform/core/Format.h"
#include "shipping/core/Receivables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {
// Display pattern given to both date columns; the cells themselves hold ISO dates or nothing.
const QString kDate = QStringLiteral("mm/dd/yyyy");

// Rows keyed by invoice number.
const QList<GridColumn> &invoiceColumns()
{
    // Built once, on the first call. The fourteen captions are in the order of the fourteen cells
    // UpdateGrids writes for each invoice, one per column.
    static const QList<GridColumn> table = {
        {.caption = QStringLiteral("Invoice #")},
        {.caption = QStringLiteral("Customer")},
        {.caption = QStringLiteral("Invoice Date"), .format = kDate},
        {.caption = QStringLiteral("Due Date"), .format = kDate},
        {.caption = QStringLiteral("Subtotal"), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Freight"), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Misc."), .format = NavigatorForm::kMoney},
        // The stored percentages, shown in the money format as the other amounts are.
        {.caption = QStringLiteral("Discount"), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Tax"), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Total"), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Terms")},
        {.caption = QStringLiteral("Shipment")},
        {.caption = QStringLiteral("Order")},
        {.caption = QStringLiteral("Memo")},
    };
    return table;
}

// Rows keyed by payment number.
const QList<GridColumn> &paymentColumns()
{
    // Seven columns, in the order of the seven cells fillPayments builds for each payment.
    static const QList<GridColumn> table = {
        {.caption = QStringLiteral("Payment ID")},
        {.caption = QStringLiteral("Date"), .format = kDate},
        {.caption = QStringLiteral("Pmt Amount"), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Adj Amount"), .format = NavigatorForm::kMoney},
        {.caption = QStringLiteral("Pmt Method")},
        {.caption = QStringLiteral("Check No")},
        {.caption = QStringLiteral("Entered By")},
    };
    return table;
}

// An invalid date gives an empty cell rather than a date text.
QString dateCell(const QDate &d)
{
    return d.isValid() ? isoDate(d) : QString();
}
} // namespace

namespace {
// The layout handed to NavigatorForm: sizes of the window, the criteria frame and the two result
// frames, and each grid's name and selection. Only the invoices grid is sortable, so payments stay
// in the order paymentsOf returns them.
const NavigatorForm::Config kInvoiceFrame = {
    .objectName = "frmInvoiceNavigator",
    .title = "Invoice Navigator",
    .width = 9000,
    .criteriaWidth = 8655,
    .criteriaHeight = 1335,
    .resultsWidth = 8655,
    .upper = {.title = "Invoices",
        .top = 1560,
        .height = 2295,
        .grid = "vsfgInvoices",
        .gridHeight = 1935,
        .selection = Grid::Selection::ByRow,
        .sortable = true},
    .lower = {.title = "Payments",
        .top = 3960,
        .height = 2295,
        .grid = "vsfgPayments",
        .gridHeight = 1455,
        .selection = Grid::Selection::ByRow},
    // Room below the payments grid for Delete Payment.
    .lowerGridThreshold = 750,
    .lowerGridMargin = 750,
};

// Places for the date range's check box, the From and To editors and the label between them inside
// the criteria frame; the constructor moves them further when the font makes them wider.
const NavigatorForm::DateRange kInvoiceDate = {.check = "chkDate",
    .caption = "Invoice Date",
    .checkPlace = {4200, 240, 1215},
    .from = {5520, 240, 1335, 375},
    .to = "Label3",
    .toPlace = {6930, 300, 195},
    .until = {7200, 240, 1335, 375}};
} // namespace

// Builds the criteria row, the buttons and both grids, then wires the buttons and the invoice
// grid; the fix-ups between addDateRange and the buttons touch only the criteria row.
frmInvoiceNavigator::frmInvoiceNavigator(QWidget *parent) : NavigatorForm(kInvoiceFrame, parent)
{
    const Qt::Alignment right = Qt::AlignRight;
    Label1 = label(Frame1, "Label1", QStringLiteral("Customer"), 120, 270, 990, right);
    cmbCustomer = addList("cmbCustomer", 1200, 240, 2775);
    Label2 = label(Frame1, "Label2", QStringLiteral("Invoice"), 120, 630, 990, right);
    cmbInvoice = addList("cmbInvoice", 1200, 600, 1455);
    makeRoomForCaptions({{Label1, cmbCustomer}, {Label2, cmbInvoice}});
    addDateRange(kInvoiceDate, chkDate, dtStartDate, Label3, dtEndDate);
    // A font wider than the places allow: the dates, as wide as a date needs, end inside the
    // frame, and the check box takes its room from the customer list.
    const int rowEnd = Frame1->contentsRect().right() + 1 - kCaptionGap;
    // rowEnd is the last x a control may use inside Frame1. When the To date runs past it, the To
    // date is moved to end there, its label goes one gap to its left, and the From date moves left
    // only if it would otherwise reach that label.
    if (dtEndDate->geometry().right() + 1 > rowEnd) {
        dtEndDate->move(rowEnd - dtEndDate->width(), dtEndDate->y());
        Label3->move(dtEndDate->x() - kCaptionGap - Label3->width(), Label3->y());
        dtStartDate->move(std::min(dtStartDate->x(), Label3->x() - kCaptionGap - dtStartDate->width()), dtStartDate->y());
    }
    // The check box gets the wider of its present width and its size hint, so its caption is not
    // cut.
    const int need = std::max(chkDate->width(), chkDate->sizeHint().width());
    // shift is how far the check box, at its needed width plus two gaps, would run into the From
    // date. With chkDate at x 280, need 100 and a gap of 6 against a From date at 380, shift is
    // 12: the customer list to its left loses 12 and the box moves 12 left.
    if (const int shift = chkDate->x() + need + 2 * kCaptionGap - dtStartDate->x(); shift > 0) {
        cmbCustomer->resize(cmbCustomer->width() - shift, cmbCustomer->height());
        chkDate->move(chkDate->x() - shift, chkDate->y());
    }
    chkDate->resize(need, chkDate->height());
    btnFind = addButton("btnFind", QStringLiteral("Find"), 3360, 840, 1215);
    btnClear = addButton("btnClear", QStringLiteral("Clear"), 4680, 840, 1215);
    btnPrintInvoice = addButton("btnPrintInvoice", QStringLiteral("Print Invoice"), 6000, 840, 1215);
    btnExit = addButton("btnExit", QStringLiteral("Exit"), 7320, 840, 1215);

    addResults(vsfgInvoices, vsfgPayments);
    // Delete Payment lives in the payments frame; resizeEvent keeps it below the grid at the
    // frame's right.
    btnDeletePayment = addButton(Frame3, "btnDeletePayment", QStringLiteral("Delete Payment"), 7080, 1800, 1455);
    makeRoomInButtonRow({btnDeletePayment});

    connectFindClearExit(btnFind, btnClear, btnExit);
    connect(btnPrintInvoice, &QPushButton::clicked, this, &frmInvoiceNavigator::btnPrintInvoice_Click);
    connect(btnDeletePayment, &QPushButton::clicked, this, &frmInvoiceNavigator::btnDeletePayment_Click);
    // Only the new row counts: the payments shown follow the current invoice row, and a failure
    // while reading them is handled by guarded.
    connect(vsfgInvoices, &Grid::rowColChanged, this,
        [this](int, int, int newRow, int) { guarded([this, newRow] { showPayments(newRow); }); });
}

// Both lists are filled inside one guarded call; the dates go back to today even when reading the
// lists failed.
void frmInvoiceNavigator::BindLists()
{
    guarded([this] {
        fillList(cmbCustomer, Customers::names());
        m_invoices = Receivables::allInvoiceNumbers();
        QStringList entries;
        entries.reserve(qsizetype(m_invoices.size()));
        for (qint32 n : m_invoices)
            entries << QString::number(n);
        fillList(cmbInvoice, entries);
    });
    datesToToday();
}

// An index of -1 (nothing chosen) or one past the stored numbers gives no invoice.
std::optional<qint32> frmInvoiceNavigator::chosenInvoice() const
{
    const int i = cmbInvoice->currentIndex();
    if (i < 0 || size_t(i) >= m_invoices.size())
        return std::nullopt;
    return m_invoices[size_t(i)];
}

// Reads every criterion from the controls as they stand and refills the invoice grid row by row.
// The payments grid is emptied because the invoice it listed may no longer be among the rows.
void frmInvoiceNavigator::UpdateGrids()
{
    HourglassGuard hourglass;
    Receivables::InvoiceCriteria c;
    c.customer = cmbCustomer->currentText();
    c.invoice = chosenInvoice();
    c.dated = chkDate->isChecked();
    c.from = dtStartDate->date();
    c.to = dtEndDate->date();

    GridFill fill(vsfgInvoices, invoiceColumns());
    GridRowText t;
    // Shipment and order are optional; a missing one still writes an empty cell, so the later
    // cells stay under their captions.
    auto number = [&t](const std::optional<qint32> &n) -> GridRowText & { return n ? t.number(*n) : t.empty(); };
    Receivables::searchInvoices(c, [&](const Receivables::InvoiceRow &r) {
        t.clear();
        t.number(r.id).text(r.customer).isoDate(r.invoiceDate).isoDate(r.dueDate);
        t.amount(r.subtotal).amount(r.freight).amount(r.misc).measure(r.discount).measure(r.tax).amount(r.total);
        t.text(r.termName);
        number(r.shipment);
        number(r.order);
        t.text(r.memo);
        // Each row is keyed by the invoice number, which showPayments and the print button read
        // back with rowKey.
        fill.add(t, r.id);
    });
    fill.finish();
    vsfgPayments->setRows(0);
    m_shownInvoice.reset();
}

void frmInvoiceNavigator::showPayments(int row)
{
    // Rows 0 and below carry no invoice because data rows start at 1, so such a change leaves the
    // payments as they are.
    if (row < 1)
        return;
    const qint32 invoice = qint32(vsfgInvoices->rowKey(row));
    Frame3->setTitle(QStringLiteral("Invoice %1 Payments").arg(invoice));
    fillPayments(invoice);
}

// Each payment row is keyed by its payment ID. m_shownInvoice is set only after the grid is
// filled, so the delete button refills exactly this invoice.
void frmInvoiceNavigator::fillPayments(qint32 invoice)
{
    QList<GridRow> rows;
    GridTexts texts;
    for (const Receivables::PaymentRow &p : Receivables::paymentsOf(invoice))
        rows.append({{QString::number(p.id), dateCell(p.entryDate), texts.amount(p.amount), texts.amount(p.adjustment),
                         cellText(p.method), cellText(p.checkNum), cellText(p.enteredBy)},
            p.id});
    fillGrid(vsfgPayments, paymentColumns(), std::move(rows));
    m_shownInvoice = invoice;
}

// The permission check comes before any prompt. With no current row, or a row without a positive
// key, nothing is deleted.
void frmInvoiceNavigator::btnDeletePayment_Click()
{
    guarded([this] {
        const int row = vsfgPayments->row();
        if (!permitted(QStringLiteral("Delete Payments")))
            return;
        const qint64 payment = row > 0 ? vsfgPayments->rowKey(row) : 0;
        if (payment <= 0) {
            Msg::info(QStringLiteral("No payment selected."), QStringLiteral("No Payment Selected"));
            return;
        }
        if (Msg::show(QStringLiteral("Are you sure you want to delete payment ID %1?").arg(payment),
                QStringLiteral("Delete Confirmation"), Msg::Buttons::YesNo)
            != Msg::Answer::Yes)
            return;
        // After the deletion only the payments grid is filled again, from the invoice it was
        // showing; the invoice grid keeps its rows until the next search.
        Receivables::deletePayment(payment);
        if (m_shownInvoice)
            fillPayments(*m_shownInvoice);
    });
}

// Needs the report permission, then a current invoice row with a positive key. The invoice is
// previewed, and nothing happens when Neighbours::reports() gives null.
void frmInvoiceNavigator::btnPrintInvoice_Click()
{
    guarded([this] {
        if (!permitted(QStringLiteral("Invoice Report"), AppState::kRefuseRunReport))
            return;
        const int row = vsfgInvoices->row();
        const qint64 invoice = row > 0 ? vsfgInvoices->rowKey(row) : 0;
        if (invoice <= 0) {
            Msg::info(QStringLiteral("You must select an Invoice."), QStringLiteral("Invalid Selection"));
            return;
        }
        HourglassGuard hourglass;
        if (IReports *reports = Neighbours::reports())
            reports->PrintInvoice(qint32(invoice), ReportMode::Preview, 1);
    });
}

// Clears the three criteria, puts the dates back to today and empties both grids; m_shownInvoice
// goes too, so a later delete has no invoice to refill.
void frmInvoiceNavigator::btnClear_Click()
{
    clearCriteria({cmbCustomer, cmbInvoice, chkDate});
    datesToToday();
    emptyResults();
    m_shownInvoice.reset();
}

void frmInvoiceNavigator::resizeEvent(QResizeEvent *event)
{
    NavigatorForm::resizeEvent(event);
    // The button sits below the payments grid, at the frame's right (when the rule placed the frames).
    const QWidget *outer = subWindow() ? static_cast<const QWidget *>(subWindow()) : this;
    // Inside an MDI area the sub-window's state is what counts. Nothing moves while it is
    // minimized, or while the room below Frame1, times 15 less 650, is not positive: 50 units of
    // room give 100 and the button moves, 43 give -5 and it stays.
    if (outer->isMinimized() || (outer->height() - Frame1->height()) * 15 - 650 <= 0)
        return;
    // Frame sizes times 15, in the units of the constants below, so those constants can be
    // subtracted before twips() turns the result into a position.
    const int frameW = Frame3->width() * 15, frameH = Frame3->height() * 15;
    // 1600 twips from the right for the button's 1455 (more when its caption needs more).
    btnDeletePayment->move(twips(frameW - 1600) - (btnDeletePayment->width() - twips(1455)), twips(frameH - 450));
}
