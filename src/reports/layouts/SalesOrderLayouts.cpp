// The sales order (and acknowledgement), the pick ticket and the back order document.
#include "platform/report/ReportDocument.h"
#include "reports/layouts/DocumentKit.h"
#include "reports/layouts/FieldKinds.h"
#include "reports/layouts/Layouts.h"

using namespace report;
using namespace ReportLayouts::kit;

namespace ReportLayouts {

namespace {

// Places the customer's own address block under a "Sold To:" caption at y 74, at horizontal offset
// x and width w, with the Phone field printed after the city line; both pick lists and the sales
// order call it at x 0, width 170, so it lines up with the Ship To and Bill To blocks placed at
// 185 and 370.
void soldTo(LayoutBuilder &b, double x, double w)
{
    address(b,
        {QStringLiteral("Sold To:"), {QStringLiteral("Name"), QStringLiteral("Address1"), QStringLiteral("Address2")},
            QStringLiteral("City"), QStringLiteral("State"), QStringLiteral("Zip"), QStringLiteral("CityLine"),
            {QStringLiteral("Phone")}},
        x, 74, w);
}

// Builds the Ship To address description; the contact and phone lines are appended only when
// contact is true. The pick lists pass false because pickTicketFields declares no ShipToContact or
// ShipToPhone field, while salesOrderReport declares both and passes true.
Address orderShipTo(bool contact)
{
    Address a{QStringLiteral("Ship To:"),
        {QStringLiteral("ShipTo"), QStringLiteral("ShipToAddress1"), QStringLiteral("ShipToAddress2")},
        QStringLiteral("ShipToCity"), QStringLiteral("ShipToState"), QStringLiteral("ShipToZip"),
        QStringLiteral("ShipToCityLine"), {}};
    if (contact)
        a.after = {QStringLiteral("ShipToContact"), QStringLiteral("ShipToPhone")};
    return a;
}

// Same shape as orderShipTo for the billing address; BillToContact and BillToPhone are declared
// only by salesOrderReport, so only that layout should pass true.
Address orderBillTo(bool contact)
{
    Address a{QStringLiteral("Bill To:"),
        {QStringLiteral("BillTo"), QStringLiteral("BillToAddress1"), QStringLiteral("BillToAddress2")},
        QStringLiteral("BillToCity"), QStringLiteral("BillToState"), QStringLiteral("BillToZip"),
        QStringLiteral("BillToCityLine"), {}};
    if (contact)
        a.after = {QStringLiteral("BillToContact"), QStringLiteral("BillToPhone")};
    return a;
}

// The order's number, date, reference and status at the top right.
void orderNumbers(LayoutBuilder &b, Format dateFormat)
{
    // The four captioned values share x 340 and the same two widths and step down 11 points each
    // (24, 35, 46, 57). "Order #" shows the ID field, and "Customer PO" shows the OrderNumber
    // field.
    captioned(b, QStringLiteral("Order #:"), QStringLiteral("ID"), 340, 24, 80, 116);
    // Only the order date takes the caller's format; the other three rows use the default.
    captioned(b, QStringLiteral("Order Date:"), QStringLiteral("OrderDate"), 340, 35, 80, 116, dateFormat);
    captioned(b, QStringLiteral("Customer PO:"), QStringLiteral("OrderNumber"), 340, 46, 80, 116);
    captioned(b, QStringLiteral("Status:"), QStringLiteral("Status"), 340, 57, 80, 116);
}

// One captioned cell in a row of order details; format defaults to Plain, so a definition with
// only caption and field prints the value unformatted.
struct CellDef {
    QString caption, field;
    Format format = Format::Plain;
};

void cellRow(LayoutBuilder &b, const std::vector<CellDef> &cells, double y)
{
    // Each cell gets an equal share of the page width, so the row always spans kWidth: the ten
    // pick-list cells are kWidth/10 wide each, the eight sales-order cells kWidth/8, and cell i
    // starts at i times that width.
    const double w = kWidth / double(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        cell(b, cells[i].caption, cells[i].field, double(i) * w, y, w, cells[i].format);
}

// Quantity less the shipped quantity; a never-shipped line counts as 0 shipped.
QVariant remaining(const RowContext &r)
{
    // A line with no Quantity returns a null value rather than a number, so the remaining column
    // stays blank for it instead of showing a negative or zero figure.
    const QVariant q = r.field(QStringLiteral("Quantity"));
    if (q.isNull())
        return {};
    // For example, Quantity 10 with Shipped 4 gives 6; with Shipped null, number is relied on to
    // yield 0, giving 10.
    return q.toDouble() - r.number(QStringLiteral("Shipped"));
}

// The 54 fields of the pick ticket; the back order document has its dates as DateTime.
void pickTicketFields(LayoutBuilder &b, FieldType dateType)
{
    // Each entry is name, type and size. When dateType is T, OrderDate and DateAdded are declared
    // with size 8, otherwise 4; every other field is identical for both pick lists, and the
    // contact and phone fields of the ship-to and bill-to addresses are absent.
    b.fields({{QStringLiteral("ID"), L, 4}, {QStringLiteral("OrderNumber"), S, 51},
        {QStringLiteral("OrderDate"), dateType, dateType == T ? 8 : 4}, {QStringLiteral("ShipDate"), S, 51},
        {QStringLiteral("RequestedShipDate"), S, 51}, {QStringLiteral("ETA"), S, 51}, {QStringLiteral("Name"), S, 76},
        {QStringLiteral("Address1"), S, 51}, {QStringLiteral("Address2"), S, 51}, {QStringLiteral("City"), S, 51},
        {QStringLiteral("State"), S, 3}, {QStringLiteral("Zip"), S, 51}, {QStringLiteral("Phone"), S, 51},
        {QStringLiteral("ShipTo"), S, 51}, {QStringLiteral("ShipToAddress1"), S, 51}, {QStringLiteral("ShipToAddress2"), S, 51},
        {QStringLiteral("ShipToCity"), S, 51}, {QStringLiteral("ShipToState"), S, 3}, {QStringLiteral("ShipToZip"), S, 51},
        {QStringLiteral("BillTo"), S, 51}, {QStringLiteral("BillToAddress1"), S, 51}, {QStringLiteral("BillToAddress2"), S, 51},
        {QStringLiteral("BillToCity"), S, 51}, {QStringLiteral("BillToState"), S, 3}, {QStringLiteral("BillToZip"), S, 51},
        {QStringLiteral("Terms"), S, 51}, {QStringLiteral("Status"), S, 51}, {QStringLiteral("Memo"), S, 256},
        {QStringLiteral("DateAdded"), dateType, dateType == T ? 8 : 4}, {QStringLiteral("FOB"), S, 51},
        {QStringLiteral("ShipMethod"), S, 51}, {QStringLiteral("SalesType"), S, 51}, {QStringLiteral("Rep"), S, 51},
        {QStringLiteral("EnteredBy"), S, 51}, {QStringLiteral("Subtotal"), N, 8}, {QStringLiteral("Freight"), N, 8},
        {QStringLiteral("Miscellaneous"), N, 8}, {QStringLiteral("DiscountPercent"), N, 8}, {QStringLiteral("TaxPercent"), N, 8},
        {QStringLiteral("Total"), N, 8}, {QStringLiteral("ItemNumber"), L, 4}, {QStringLiteral("Item"), L, 4},
        {QStringLiteral("ItemName"), S, 51}, {QStringLiteral("Description"), S, 251}, {QStringLiteral("Quantity"), N, 8},
        {QStringLiteral("Shipped"), L, 4}, {QStringLiteral("Category"), S, 51}, {QStringLiteral("PriceEach"), N, 8},
        {QStringLiteral("PriceExt"), N, 8}, {QStringLiteral("WeightEach"), N, 8}, {QStringLiteral("WeightExt"), N, 8},
        {QStringLiteral("CubesEach"), N, 8}, {QStringLiteral("CubesExt"), N, 8}, {QStringLiteral("BinLocation"), S, 101}});
}

// The pick ticket and the back order document: the same rows, with the quantity still to
// pick or still owed.
Layout pickList(const QString &titleText, const QString &docTitle, FieldType dateType, bool backOrder)
{
    // Shared by the pick ticket and the back order: the same header, detail row and footer,
    // differing only in the title texts, the date field type, the caption and name of the computed
    // column, and which footer totals appear.
    Layout l;
    l.title = docTitle;
    l.headerStyle = HeaderStyle::Document;
    LayoutBuilder b(l);
    pickTicketFields(b, dateType);
    // This one name is used three times, for the formula, for the seventh column and for the
    // back-order total, so all three must stay in step or the column and total would point at a
    // field that does not exist.
    const QString remainingName = backOrder ? QStringLiteral("BackOrdered") : QStringLiteral("ToPick");
    // Registered per row with remaining, so the detail cells and the footer total can read it like
    // a stored field.
    l.formulas.push_back({remainingName, remaining});

    // Footer totals reach these columns by index (4 Ordered, 5 Shipped, 6 remaining, 7 Weight, 8
    // Cubes), so inserting or reordering entries shifts which column each total sits under.
    std::vector<Column> columns{
        {QStringLiteral("#"), QStringLiteral("ItemNumber"), 0, 28, Format::Plain, true},
        {QStringLiteral("Item"), QStringLiteral("ItemName"), 36, 68},
        {QStringLiteral("Description"), QStringLiteral("Description"), 106, 150},
        {QStringLiteral("Bin"), QStringLiteral("BinLocation"), 258, 60},
        {QStringLiteral("Ordered"), QStringLiteral("Quantity"), 320, 40, Format::Plain, true},
        {QStringLiteral("Shipped"), QStringLiteral("Shipped"), 362, 40, Format::Whole, true},
        {backOrder ? QStringLiteral("Back Ord.") : QStringLiteral("To Pick"), remainingName, 404, 40, Format::Plain, true},
        {QStringLiteral("Weight"), QStringLiteral("WeightExt"), 446, 46, Format::Number2, true},
        {QStringLiteral("Cubes"), QStringLiteral("CubesExt"), 494, 46, Format::Number2, true},
    };

    // The 214-point header holds everything down to the column headings at y 196, which with their
    // height must fit inside it.
    b.section(SectionKind::PageHeader, 214);
    companyTexts(b);
    title(b, titleText);
    // Dates in the header use Format::Date even when the back order declares them with type T.
    orderNumbers(b, Format::Date);
    soldTo(b, 0, 170);
    address(b, orderShipTo(false), 185, 74, 170);
    address(b, orderBillTo(false), 370, 74, 170);
    // Ten detail cells at y 156, between the address blocks at 74 and the headings at 196; only
    // Date Added carries a date format.
    cellRow(b,
        {{QStringLiteral("Ship Date"), QStringLiteral("ShipDate")},
            {QStringLiteral("Req. Ship Date"), QStringLiteral("RequestedShipDate")},
            {QStringLiteral("ETA"), QStringLiteral("ETA")}, {QStringLiteral("Terms"), QStringLiteral("Terms")},
            {QStringLiteral("Ship Via"), QStringLiteral("ShipMethod")}, {QStringLiteral("FOB"), QStringLiteral("FOB")},
            {QStringLiteral("Sale Type"), QStringLiteral("SalesType")}, {QStringLiteral("Sales Rep"), QStringLiteral("Rep")},
            {QStringLiteral("Entered By"), QStringLiteral("EnteredBy")},
            {QStringLiteral("Date Added"), QStringLiteral("DateAdded"), Format::Date}},
        156);
    headings(b, columns, 196);

    // One detail line per order row, 13 points tall, with the cells drawn 1 point from its top.
    b.section(SectionKind::Detail, 13);
    cells(b, columns, 1);

    // The 60-point footer has a rule at y 2, a totals row at y 6 and the memo below from y 22.
    b.section(SectionKind::ReportFooter, 60);
    b.line(QStringLiteral("lineTotals"), QRectF(0, 2, kWidth, 0));
    b.text(QStringLiteral("lblTotals"), QStringLiteral("Totals:"), QRectF(250, 6, 66, 11),
        Style{8, true, Qt::AlignRight, false, false});
    // The ordered quantity is totalled on both documents; Shipped and BackOrdered totals appear
    // only on the back order, so the pick ticket shows no To Pick total.
    columnTotal(b, QStringLiteral("TotalQuantity"), QStringLiteral("Quantity"), columns[4], 6);
    if (backOrder) {
        columnTotal(b, QStringLiteral("TotalShipped"), QStringLiteral("Shipped"), columns[5], 6);
        columnTotal(b, QStringLiteral("TotalBackOrdered"), remainingName, columns[6], 6);
    }
    columnTotal(b, QStringLiteral("TotalWeight"), QStringLiteral("WeightExt"), columns[7], 6);
    columnTotal(b, QStringLiteral("TotalCubes"), QStringLiteral("CubesExt"), columns[8], 6);
    b.text(QStringLiteral("lblMemo"), QStringLiteral("Memo:"), QRectF(0, 22, 60, 11), bold(8));
    // The memo field is 320 wide and uses a growing style, so a long memo is meant to extend below
    // its nominal 11-point height.
    b.field(QStringLiteral("Memo"), QRectF(0, 33, 320, 11), Format::Plain, growing(8));

    pageFooter(b);
    return l;
}
} // namespace

// The sales order declares its own field list, which adds the ship-to and bill-to contact and
// phone fields needed by the contact address blocks and an Amount field for the down payment.
Layout salesOrderReport()
{
    Layout l;
    l.title = QStringLiteral("Sales Order");
    l.headerStyle = HeaderStyle::Document;
    LayoutBuilder b(l);
    b.fields({{QStringLiteral("ID"), L, 4}, {QStringLiteral("OrderNumber"), S, 51}, {QStringLiteral("OrderDate"), D, 4},
        {QStringLiteral("ShipDate"), S, 51}, {QStringLiteral("RequestedShipDate"), S, 51}, {QStringLiteral("ETA"), S, 51},
        {QStringLiteral("Name"), S, 76}, {QStringLiteral("Address1"), S, 51}, {QStringLiteral("Address2"), S, 51},
        {QStringLiteral("City"), S, 51}, {QStringLiteral("State"), S, 3}, {QStringLiteral("Zip"), S, 51},
        {QStringLiteral("Phone"), S, 51}, {QStringLiteral("ShipTo"), S, 51}, {QStringLiteral("ShipToAddress1"), S, 51},
        {QStringLiteral("ShipToAddress2"), S, 51}, {QStringLiteral("ShipToCity"), S, 51}, {QStringLiteral("ShipToState"), S, 3},
        {QStringLiteral("ShipToZip"), S, 51}, {QStringLiteral("ShipToContact"), S, 51}, {QStringLiteral("ShipToPhone"), S, 51},
        {QStringLiteral("BillTo"), S, 51}, {QStringLiteral("BillToAddress1"), S, 51}, {QStringLiteral("BillToAddress2"), S, 51},
        {QStringLiteral("BillToCity"), S, 51}, {QStringLiteral("BillToState"), S, 3}, {QStringLiteral("BillToZip"), S, 51},
        {QStringLiteral("BillToPhone"), S, 51}, {QStringLiteral("BillToContact"), S, 51}, {QStringLiteral("FOB"), S, 51},
        {QStringLiteral("Terms"), S, 51}, {QStringLiteral("Status"), S, 51}, {QStringLiteral("Memo"), S, 256},
        {QStringLiteral("ShipMethod"), S, 51}, {QStringLiteral("SalesType"), S, 51}, {QStringLiteral("Rep"), S, 51},
        {QStringLiteral("Subtotal"), N, 8}, {QStringLiteral("Freight"), N, 8}, {QStringLiteral("Miscellaneous"), N, 8},
        {QStringLiteral("DiscountPercent"), N, 8}, {QStringLiteral("TaxPercent"), N, 8}, {QStringLiteral("Total"), N, 8},
        {QStringLiteral("ItemNumber"), L, 4}, {QStringLiteral("Item"), L, 4}, {QStringLiteral("ItemName"), S, 51},
        {QStringLiteral("Description"), S, 251}, {QStringLiteral("Quantity"), N, 8}, {QStringLiteral("Shipped"), L, 4},
        {QStringLiteral("Category"), S, 51}, {QStringLiteral("PriceEach"), N, 8}, {QStringLiteral("PriceExt"), N, 8},
        {QStringLiteral("WeightEach"), N, 8}, {QStringLiteral("WeightExt"), N, 8}, {QStringLiteral("CubesEach"), N, 8},
        {QStringLiteral("CubesExt"), N, 8}, {QStringLiteral("Amount"), N, 8}});

    // As in pickList, the footer reaches Weight and Cubes by index 7 and 8, so the order of
    // entries matters.
    const std::vector<Column> columns{
        {QStringLiteral("#"), QStringLiteral("ItemNumber"), 0, 28, Format::Plain, true},
        {QStringLiteral("Item"), QStringLiteral("ItemName"), 36, 66},
        {QStringLiteral("Description"), QStringLiteral("Description"), 104, 138},
        {QStringLiteral("Qty"), QStringLiteral("Quantity"), 244, 36, Format::Plain, true},
        {QStringLiteral("Shipped"), QStringLiteral("Shipped"), 282, 36, Format::Whole, true},
        {QStringLiteral("Price"), QStringLiteral("PriceEach"), 320, 64, Format::Money, true},
        {QStringLiteral("Extension"), QStringLiteral("PriceExt"), 386, 66, Format::Money, true},
        {QStringLiteral("Weight"), QStringLiteral("WeightExt"), 454, 42, Format::Number2, true},
        {QStringLiteral("Cubes"), QStringLiteral("CubesExt"), 498, 42, Format::Number2, true},
    };

    b.section(SectionKind::PageHeader, 214);
    companyTexts(b);
    title(b, QStringLiteral("SALES ORDER"));
    orderNumbers(b, Format::Date);
    soldTo(b, 0, 170);
    address(b, orderShipTo(true), 185, 74, 170);
    address(b, orderBillTo(true), 370, 74, 170);
    // Eight detail cells at y 162, each kWidth/8 wide; unlike the pick lists there is no Entered
    // By or Date Added cell.
    cellRow(b,
        {{QStringLiteral("Ship Date"), QStringLiteral("ShipDate")},
            {QStringLiteral("Req. Ship Date"), QStringLiteral("RequestedShipDate")},
            {QStringLiteral("ETA"), QStringLiteral("ETA")}, {QStringLiteral("Terms"), QStringLiteral("Terms")},
            {QStringLiteral("Ship Via"), QStringLiteral("ShipMethod")}, {QStringLiteral("FOB"), QStringLiteral("FOB")},
            {QStringLiteral("Sale Type"), QStringLiteral("SalesType")}, {QStringLiteral("Sales Rep"), QStringLiteral("Rep")}},
        162);
    headings(b, columns, 196);

    b.section(SectionKind::Detail, 13);
    cells(b, columns, 1);

    // The 150-point footer places the totals-summary figures every 11 points from y 22 to 88, the
    // balance at 99 and the centred text at 128, all of which must stay inside that height.
    b.section(SectionKind::ReportFooter, 150);
    b.line(QStringLiteral("lineTotals"), QRectF(0, 2, kWidth, 0));
    columnTotal(b, QStringLiteral("TotalWeight"), QStringLiteral("WeightExt"), columns[7], 6);
    columnTotal(b, QStringLiteral("TotalCubes"), QStringLiteral("CubesExt"), columns[8], 6);
    b.text(QStringLiteral("lblMemo"), QStringLiteral("Memo:"), QRectF(0, 22, 60, 11), bold(8));
    b.field(QStringLiteral("Memo"), QRectF(0, 33, 300, 11), Format::Plain, growing(8));
    figure(b, QStringLiteral("Subtotal:"), QStringLiteral("Subtotal"), 22);
    // Discount and Tax show the percent fields with a percent format, not computed money amounts.
    figure(b, QStringLiteral("Discount:"), QStringLiteral("DiscountPercent"), 33, Format::Percent);
    figure(b, QStringLiteral("Freight:"), QStringLiteral("Freight"), 44);
    figure(b, QStringLiteral("Miscellaneous:"), QStringLiteral("Miscellaneous"), 55);
    figure(b, QStringLiteral("Tax:"), QStringLiteral("TaxPercent"), 66, Format::Percent);
    figure(b, QStringLiteral("Total:"), QStringLiteral("Total"), 77, Format::Money, true);
    figure(b, QStringLiteral("Down Payment:"), QStringLiteral("Amount"), 88);
    b.text(QStringLiteral("lblBalance"), QStringLiteral("Balance:"), QRectF(kWidth - 200, 99, 120, 11),
        Style{8, true, Qt::AlignRight, false, false});
    // Balance is computed from Total and the down payment Amount by moneyDifference, and sits in
    // the rightmost 74 points; its label ends at kWidth minus 80, leaving a 6-point gap.
    b.formula(
        QStringLiteral("Balance"),
        [](const RowContext &r) { return moneyDifference(r, QStringLiteral("Total"), {QStringLiteral("Amount")}); },
        QRectF(kWidth - 74, 99, 74, 11), Format::Money, right(8, true));
    // The signature line and caption sit at the left, within x 0 to 250, while the figures take
    // the right side; the memo at x 0 to 300 lies above them, from y 22 to 44.
    b.line(QStringLiteral("SignatureLine"), QRectF(0, 104, 250, 0));
    b.text(QStringLiteral("SignatureText"), QStringLiteral("Customer Signature"), QRectF(0, 106, 250, 11), plain(8));
    // Centred across the full page width, with no text set here.
    b.text(QStringLiteral("Footer"), QString(), QRectF(0, 128, kWidth, 11), Style{8, false, Qt::AlignHCenter, false, true});

    pageFooter(b);
    return l;
}

// The pick ticket declares its dates with type D, names the computed column ToPick and shows only
// the quantity, weight and cube totals.
Layout pickTicketReport()
{
    return pickList(QStringLiteral("PICK TICKET"), QStringLiteral("Pick Ticket"), D, false);
}

// The back order declares its dates with type T and names the computed column BackOrdered; it also
// shows the Shipped and BackOrdered totals.
Layout salesOrderBOReport()
{
    return pickList(QStringLiteral("BACK ORDER"), QStringLiteral("Sales Order Back Order"), T, true);
}

} // namespace ReportLayouts
