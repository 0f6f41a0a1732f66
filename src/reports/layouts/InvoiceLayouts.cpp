// The invoice and the packing slip.
#include "platform/report/ReportDocument.h"
#include "reports/layouts/DocumentKit.h"
#include "reports/layouts/FieldKinds.h"
#include "reports/layouts/Layouts.h"

using namespace report;
using namespace ReportLayouts::kit;

namespace ReportLayouts {

namespace {

// Shipped quantity times a per-unit figure of the order line.
Formula shippedTimes(const QString &perUnit)
{
    // The returned lambda keeps its own copy of the per-unit field name.
    return [perUnit](const RowContext &r) -> QVariant {
        const QVariant q = r.field(QStringLiteral("QtyShipped")), e = r.field(perUnit);
        // Null when either factor is null; otherwise, for example, QtyShipped 3 × WeightEach 12.5
        // = 37.5.
        if (q.isNull() || e.isNull())
            return {};
        return q.toDouble() * e.toDouble();
    };
}

// Ship-to and bill-to blocks, the order and shipment cells: the part both documents share.
void shipmentHeader(LayoutBuilder &b, bool withContacts)
{
    // Both blocks have three lines (name and two address lines) and a city line built by
    // kit::address.
    Address billTo{QStringLiteral("Bill To:"),
        {QStringLiteral("BillTo"), QStringLiteral("BillToAddress1"), QStringLiteral("BillToAddress2")},
        QStringLiteral("BillToCity"), QStringLiteral("BillToState"), QStringLiteral("BillToZip"),
        QStringLiteral("BillToCityLine"), {}};
    Address shipTo{QStringLiteral("Ship To:"),
        {QStringLiteral("ShipTo"), QStringLiteral("ShipToAddress1"), QStringLiteral("ShipToAddress2")},
        QStringLiteral("ShipToCity"), QStringLiteral("ShipToState"), QStringLiteral("ShipToZip"),
        QStringLiteral("ShipToCityLine"), {}};
    // Only the invoice passes true; the packing slip shows no contact or phone lines.
    if (withContacts) {
        billTo.after = {QStringLiteral("BillToContact"), QStringLiteral("BillToPhone")};
        shipTo.after = {QStringLiteral("ShipToContact"), QStringLiteral("ShipToPhone")};
    }
    address(b, billTo, 0, 74, 250);
    address(b, shipTo, 290, 74, 250);
    // Nine cells of 60 points fill exactly 540 = kWidth. They end at 180, and the tracking line at
    // 184 sits below them.
    const double y = 156, w = 60;
    cell(b, QStringLiteral("Order #"), QStringLiteral("OrderID"), 0 * w, y, w);
    cell(b, QStringLiteral("Customer PO"), QStringLiteral("OrderNumber"), 1 * w, y, w);
    cell(b, QStringLiteral("Order Date"), QStringLiteral("OrderDate"), 2 * w, y, w, Format::Date);
    cell(b, QStringLiteral("Sale Type"), QStringLiteral("SalesType"), 3 * w, y, w);
    // The sales rep cell shows the "Name" field.
    cell(b, QStringLiteral("Sales Rep"), QStringLiteral("Name"), 4 * w, y, w);
    cell(b, QStringLiteral("Ship Date"), QStringLiteral("ShipDate"), 5 * w, y, w, Format::Date);
    cell(b, QStringLiteral("Ship Via"), QStringLiteral("ShipMethod"), 6 * w, y, w);
    cell(b, QStringLiteral("FOB"), QStringLiteral("FOB"), 7 * w, y, w);
    cell(b, QStringLiteral("Location"), QStringLiteral("Location"), 8 * w, y, w);
    // Caption 60, gap 4 and value 220 end at 284, short of the ship-to side at 290 where the
    // invoice puts its Customer line.
    captioned(b, QStringLiteral("Tracking #:"), QStringLiteral("TrackNumber"), 0, 184, 60, 220);
}
} // namespace

Layout invoiceReport()
{
    Layout l;
    l.title = QStringLiteral("Invoice");
    l.headerStyle = HeaderStyle::Document;
    LayoutBuilder b(l);
    // Each entry is a field name, a kind (L, N, D, S from FieldKinds.h) and a size.
    b.fields({{QStringLiteral("ID"), L, 4}, {QStringLiteral("Customer"), S, 51}, {QStringLiteral("BillToPhone"), S, 51},
        {QStringLiteral("BillToContact"), S, 51}, {QStringLiteral("ShipToPhone"), S, 51}, {QStringLiteral("ShipToContact"), S, 51},
        {QStringLiteral("InvoiceDate"), D, 4}, {QStringLiteral("DueDate"), D, 4}, {QStringLiteral("Freight"), N, 8},
        {QStringLiteral("Miscellaneous"), N, 8}, {QStringLiteral("Discount"), N, 8}, {QStringLiteral("Tax"), N, 8},
        {QStringLiteral("Subtotal"), N, 8}, {QStringLiteral("Total"), N, 8}, {QStringLiteral("TermName"), S, 51},
        {QStringLiteral("MemoField"), S, 256}, {QStringLiteral("AmountPaid"), N, 8}, {QStringLiteral("AmountAdj"), N, 8},
        {QStringLiteral("FOB"), S, 51}, {QStringLiteral("ShipTo"), S, 51}, {QStringLiteral("ShipToAddress1"), S, 51},
        {QStringLiteral("ShipToAddress2"), S, 51}, {QStringLiteral("ShipToCity"), S, 51}, {QStringLiteral("ShipToState"), S, 3},
        {QStringLiteral("ShipToZip"), S, 51}, {QStringLiteral("BillTo"), S, 51}, {QStringLiteral("BillToAddress1"), S, 51},
        {QStringLiteral("BillToAddress2"), S, 51}, {QStringLiteral("BillToCity"), S, 51}, {QStringLiteral("BillToState"), S, 51},
        {QStringLiteral("BillToZip"), S, 51}, {QStringLiteral("Location"), S, 51}, {QStringLiteral("ShipDate"), D, 4},
        {QStringLiteral("ShipMethod"), S, 51}, {QStringLiteral("TrackNumber"), S, 51}, {QStringLiteral("OrderID"), L, 4},
        {QStringLiteral("OrderNumber"), S, 51}, {QStringLiteral("OrderDate"), D, 4}, {QStringLiteral("SalesType"), S, 51},
        {QStringLiteral("Name"), S, 51}, {QStringLiteral("ItemName"), S, 51}, {QStringLiteral("Description"), S, 251},
        {QStringLiteral("QtyOrdered"), N, 8}, {QStringLiteral("TS"), L, 4}, {QStringLiteral("QtyShipped"), L, 4},
        {QStringLiteral("PriceEach"), N, 8}, {QStringLiteral("PriceExt"), N, 8}, {QStringLiteral("WeightEach"), N, 8},
        {QStringLiteral("WeightExt"), N, 8}, {QStringLiteral("CubesEach"), N, 8}, {QStringLiteral("CubesExt"), N, 8}});
    // Columns run left to right without overlap; the Amount column ends at 476 + 64 = 540.
    const std::vector<Column> columns{
        {QStringLiteral("Item"), QStringLiteral("ItemName"), 0, 92},
        {QStringLiteral("Description"), QStringLiteral("Description"), 94, 166},
        {QStringLiteral("Ordered"), QStringLiteral("QtyOrdered"), 262, 44, Format::Plain, true},
        {QStringLiteral("Total Shipped"), QStringLiteral("TS"), 308, 60, Format::Whole, true},
        {QStringLiteral("Shipped"), QStringLiteral("QtyShipped"), 370, 40, Format::Whole, true},
        {QStringLiteral("Price"), QStringLiteral("PriceEach"), 412, 62, Format::UnitMoney, true},
        // What the shipment billed for the line, so that the lines add up to the subtotal.
        {QStringLiteral("Amount"), QStringLiteral("PriceExt"), 476, 64, Format::Money, true},
    };

    // 214 points of header: headings at 200, and their rule at 212.
    b.section(SectionKind::PageHeader, 214);
    companyTexts(b);
    title(b, QStringLiteral("INVOICE"));
    // Four rows 11 points apart from y 24, just under the 20-point title. Caption 80, gap 4 and
    // value 116 end at 540.
    captioned(b, QStringLiteral("Invoice #:"), QStringLiteral("ID"), 340, 24, 80, 116);
    captioned(b, QStringLiteral("Invoice Date:"), QStringLiteral("InvoiceDate"), 340, 35, 80, 116, Format::Date);
    captioned(b, QStringLiteral("Due Date:"), QStringLiteral("DueDate"), 340, 46, 80, 116, Format::Date);
    captioned(b, QStringLiteral("Terms:"), QStringLiteral("TermName"), 340, 57, 80, 116);
    shipmentHeader(b, true);
    // 60 + 4 + 186 from x 290 also ends at 540.
    captioned(b, QStringLiteral("Customer:"), QStringLiteral("Customer"), 290, 184, 60, 186);
    headings(b, columns, 200);

    b.section(SectionKind::Detail, 13);
    // Detail rows are 13 high with the values 1 point down.
    cells(b, columns, 1);

    b.section(SectionKind::ReportFooter, 132);
    b.line(QStringLiteral("lineTotals"), QRectF(0, 2, kWidth, 0));
    // The payments text starts empty and grows, like the memo beside it.
    b.text(QStringLiteral("lblPayments"), QStringLiteral("Payments:"), QRectF(0, 6, 160, 11), bold(8));
    b.text(QStringLiteral("Payments"), QString(), QRectF(0, 17, 160, 11), growing(8));
    b.text(QStringLiteral("lblMemo"), QStringLiteral("Memo:"), QRectF(170, 6, 160, 11), bold(8));
    b.field(QStringLiteral("MemoField"), QRectF(170, 17, 160, 11), Format::Plain, growing(8));
    // Figures step down 11 points from y 6. The Total line is bold, and Amount Paid starts a
    // second group at 75 after a small gap.
    figure(b, QStringLiteral("Subtotal:"), QStringLiteral("Subtotal"), 6);
    // Discount and Tax use the Percent format, unlike the money figures around them.
    figure(b, QStringLiteral("Discount:"), QStringLiteral("Discount"), 17, Format::Percent);
    figure(b, QStringLiteral("Freight:"), QStringLiteral("Freight"), 28);
    figure(b, QStringLiteral("Miscellaneous:"), QStringLiteral("Miscellaneous"), 39);
    figure(b, QStringLiteral("Tax:"), QStringLiteral("Tax"), 50, Format::Percent);
    figure(b, QStringLiteral("Total:"), QStringLiteral("Total"), 61, Format::Money, true);
    figure(b, QStringLiteral("Amount Paid:"), QStringLiteral("AmountPaid"), 75);
    figure(b, QStringLiteral("Adjustments:"), QStringLiteral("AmountAdj"), 86);
    // The balance is a formula, not a field, so its caption and value are placed by hand at the
    // same x positions that figure uses.
    b.text(QStringLiteral("lblBalanceDue"), QStringLiteral("Balance Due:"), QRectF(kWidth - 200, 97, 120, 11),
        Style{8, true, Qt::AlignRight, false, false});
    b.formula(
        QStringLiteral("BalanceDue"),
        [](const RowContext &r) {
            // Balance Due = Total − AmountPaid − AmountAdj. For example, 500 − 200 − 25 = 275.
            return moneyDifference(r, QStringLiteral("Total"), {QStringLiteral("AmountPaid"), QStringLiteral("AmountAdj")});
        },
        QRectF(kWidth - 74, 97, 74, 11), Format::Money, right(8, true));
    // Empty centred footer text, below the figures (which end at 108).
    b.text(QStringLiteral("Footer"), QString(), QRectF(0, 114, kWidth, 11), Style{8, false, Qt::AlignHCenter, false, true});

    pageFooter(b);
    return l;
}

Layout packingSlipReport()
{
    Layout l;
    l.title = QStringLiteral("Packing Slip");
    l.headerStyle = HeaderStyle::Document;
    LayoutBuilder b(l);
    b.fields({{QStringLiteral("ID"), L, 4}, {QStringLiteral("ShipTo"), S, 51}, {QStringLiteral("ShipToAddress1"), S, 51},
        {QStringLiteral("ShipToAddress2"), S, 51}, {QStringLiteral("ShipToCity"), S, 51}, {QStringLiteral("ShipToState"), S, 3},
        {QStringLiteral("ShipToZip"), S, 51}, {QStringLiteral("BillTo"), S, 51}, {QStringLiteral("BillToAddress1"), S, 51},
        {QStringLiteral("BillToAddress2"), S, 51}, {QStringLiteral("BillToCity"), S, 51}, {QStringLiteral("BillToState"), S, 51},
        {QStringLiteral("BillToZip"), S, 51}, {QStringLiteral("Location"), S, 51}, {QStringLiteral("ShipDate"), D, 4},
        {QStringLiteral("ShipMethod"), S, 51}, {QStringLiteral("TrackNumber"), S, 51}, {QStringLiteral("FOB"), S, 51},
        {QStringLiteral("Memo"), S, 256}, {QStringLiteral("OrderID"), L, 4}, {QStringLiteral("OrderNumber"), S, 51},
        {QStringLiteral("OrderDate"), D, 4}, {QStringLiteral("SalesType"), S, 51}, {QStringLiteral("Name"), S, 51},
        {QStringLiteral("ItemName"), S, 51}, {QStringLiteral("Description"), S, 251}, {QStringLiteral("QtyOrdered"), N, 8},
        {QStringLiteral("QtyShipped"), L, 4}, {QStringLiteral("PriceEach"), N, 8}, {QStringLiteral("PriceExt"), N, 8},
        {QStringLiteral("WeightEach"), N, 8}, {QStringLiteral("WeightExt"), N, 8}, {QStringLiteral("CubesEach"), N, 8},
        {QStringLiteral("CubesExt"), N, 8}});
    // These layout formulas are what the Weight and Cubes columns and their totals read by name.
    l.formulas.push_back({QStringLiteral("ShippedWeight"), shippedTimes(QStringLiteral("WeightEach"))});
    l.formulas.push_back({QStringLiteral("ShippedCubes"), shippedTimes(QStringLiteral("CubesEach"))});

    // These columns also end at 486 + 54 = 540.
    const std::vector<Column> columns{
        {QStringLiteral("Item"), QStringLiteral("ItemName"), 0, 100},
        {QStringLiteral("Description"), QStringLiteral("Description"), 102, 220},
        {QStringLiteral("Ordered"), QStringLiteral("QtyOrdered"), 324, 50, Format::Plain, true},
        {QStringLiteral("Shipped"), QStringLiteral("QtyShipped"), 376, 50, Format::Whole, true},
        {QStringLiteral("Weight"), QStringLiteral("ShippedWeight"), 428, 56, Format::Number2, true},
        {QStringLiteral("Cubes"), QStringLiteral("ShippedCubes"), 486, 54, Format::Number2, true},
    };

    b.section(SectionKind::PageHeader, 214);
    companyTexts(b);
    title(b, QStringLiteral("PACKING SLIP"));
    captioned(b, QStringLiteral("Packing Slip #:"), QStringLiteral("ID"), 340, 24, 80, 116);
    // Without contacts each address block ends at 130.
    shipmentHeader(b, false);
    headings(b, columns, 200);

    b.section(SectionKind::Detail, 13);
    cells(b, columns, 1);

    b.section(SectionKind::ReportFooter, 70);
    b.line(QStringLiteral("lineTotals"), QRectF(0, 2, kWidth, 0));
    // The label spans x 260 to 320, left of the Shipped column where the totals begin.
    b.text(QStringLiteral("lblTotals"), QStringLiteral("Totals:"), QRectF(260, 6, 60, 11),
        Style{8, true, Qt::AlignRight, false, false});
    // The totals are tied to the columns by index (3 Shipped, 4 Weight, 5 Cubes); reordering the
    // column list moves them.
    columnTotal(b, QStringLiteral("TotalShipped"), QStringLiteral("QtyShipped"), columns[3], 6);
    columnTotal(b, QStringLiteral("TotalWeight"), QStringLiteral("ShippedWeight"), columns[4], 6);
    columnTotal(b, QStringLiteral("TotalCubes"), QStringLiteral("ShippedCubes"), columns[5], 6);
    b.text(QStringLiteral("lblMemo"), QStringLiteral("Memo:"), QRectF(0, 22, 60, 11), bold(8));
    // The memo is 320 wide and grows downward from y 33.
    b.field(QStringLiteral("Memo"), QRectF(0, 33, 320, 11), Format::Plain, growing(8));
    b.text(QStringLiteral("Footer"), QString(), QRectF(0, 52, kWidth, 11), Style{8, false, Qt::AlignHCenter, false, true});

    pageFooter(b);
    return l;
}

} // namespace ReportLayouts
