// The purchase order and the receipt of one receiving.
#include "platform/report/ReportDocument.h"
#include "reports/layouts/DocumentKit.h"
#include "reports/layouts/FieldKinds.h"
#include "reports/layouts/Layouts.h"

using namespace report;
using namespace ReportLayouts::kit;

namespace ReportLayouts {

namespace {

// Fields 1 to 22 of both layouts: the purchase order, its vendor and its ship-to.
std::vector<FieldDef> headerFields()
{
    // Both layouts start with this list, so fields 1 to 22 share the same position in each. Their
    // own fields are appended after it.
    return {{QStringLiteral("PO"), L, 4}, {QStringLiteral("Vendor"), S, 51}, {QStringLiteral("Address1"), S, 51},
        {QStringLiteral("Address2"), S, 51}, {QStringLiteral("City"), S, 51}, {QStringLiteral("State"), S, 51},
        {QStringLiteral("Zip"), S, 51}, {QStringLiteral("Country"), S, 51}, {QStringLiteral("Phone"), S, 51},
        {QStringLiteral("Fax"), S, 51}, {QStringLiteral("Email"), S, 51}, {QStringLiteral("Website"), S, 51},
        {QStringLiteral("PODate"), S, 51}, {QStringLiteral("TrackNumber"), S, 251}, {QStringLiteral("ShipDate"), S, 51},
        {QStringLiteral("ShipToLocation"), S, 51}, {QStringLiteral("ShipToAddress1"), S, 51},
        {QStringLiteral("ShipToAddress2"), S, 51}, {QStringLiteral("ShipToCity"), S, 51}, {QStringLiteral("ShipToState"), S, 51},
        {QStringLiteral("ShipToZip"), S, 51}, {QStringLiteral("ETA"), S, 51}};
}

// The vendor block sits at x 0 and the ship-to block at x 290, both starting at y 74 with a width
// of 250. The ship-to block has no extra lines.
void addresses(LayoutBuilder &b)
{
    address(b,
        {QStringLiteral("Vendor:"), {QStringLiteral("Vendor"), QStringLiteral("Address1"), QStringLiteral("Address2")},
            QStringLiteral("City"), QStringLiteral("State"), QStringLiteral("Zip"), QStringLiteral("VendorCityLine"),
            {QStringLiteral("Country"), QStringLiteral("Phone"), QStringLiteral("Fax"), QStringLiteral("Email"),
                QStringLiteral("Website")}},
        0, 74, 250);
    address(b,
        {QStringLiteral("Ship To:"),
            {QStringLiteral("ShipToLocation"), QStringLiteral("ShipToAddress1"), QStringLiteral("ShipToAddress2")},
            QStringLiteral("ShipToCity"), QStringLiteral("ShipToState"), QStringLiteral("ShipToZip"),
            QStringLiteral("ShipToCityLine"), {}},
        290, 74, 250);
    // Tracking number, ship date and ETA sit under the ship-to block, 11 points apart at y 146,
    // 157 and 168.
    captioned(b, QStringLiteral("Tracking #:"), QStringLiteral("TrackNumber"), 290, 146, 60, 186);
    captioned(b, QStringLiteral("Ship Date:"), QStringLiteral("ShipDate"), 290, 157, 60, 186, Format::Date);
    captioned(b, QStringLiteral("ETA:"), QStringLiteral("ETA"), 290, 168, 60, 186);
}
} // namespace

// The layout has no name of its own; it is registered under crptPurchaseOrderReport. All fields
// are set before the builder is constructed.
Layout purchaseOrderReport()
{
    Layout l;
    l.title = QStringLiteral("Purchase Order");
    l.headerStyle = HeaderStyle::Document;
    l.fields = headerFields();
    // Here Status and Memo come after the totals, while the receipt puts them first, so positions
    // past field 22 differ between the two layouts.
    for (const FieldDef &f : std::vector<FieldDef>{{QStringLiteral("Subtotal"), N, 8}, {QStringLiteral("Freight"), N, 8},
             {QStringLiteral("Misc"), N, 8}, {QStringLiteral("Total"), N, 8}, {QStringLiteral("TotalCubes"), N, 8},
             {QStringLiteral("TotalWeight"), N, 8}, {QStringLiteral("Status"), S, 51}, {QStringLiteral("Memo"), S, 251},
             {QStringLiteral("ItemNumber"), L, 4}, {QStringLiteral("ItemName"), S, 51}, {QStringLiteral("Description"), S, 256},
             {QStringLiteral("VendorPartNumber"), S, 51}, {QStringLiteral("Quantity"), L, 4}, {QStringLiteral("Received"), L, 4},
             {QStringLiteral("PriceEach"), N, 8}, {QStringLiteral("PriceExt"), N, 8}, {QStringLiteral("CubesEach"), N, 8},
             {QStringLiteral("CubesExt"), N, 8}, {QStringLiteral("WeightEach"), N, 8}, {QStringLiteral("WeightExt"), N, 8}})
        l.fields.push_back(f);
    LayoutBuilder b(l);

    // The six money values are PriceEach, PriceExt, Subtotal, Freight, Misc and Total; there
    // is no other, so hiding those hides every amount.
    const std::vector<Column> columns{
        {QStringLiteral("#"), QStringLiteral("ItemNumber"), 0, 28, Format::Plain, true},
        {QStringLiteral("Item"), QStringLiteral("ItemName"), 36, 56},
        {QStringLiteral("Part No."), QStringLiteral("VendorPartNumber"), 94, 58},
        {QStringLiteral("Description"), QStringLiteral("Description"), 154, 104},
        {QStringLiteral("Qty"), QStringLiteral("Quantity"), 260, 32, Format::Whole, true},
        {QStringLiteral("Rec'd"), QStringLiteral("Received"), 294, 32, Format::Whole, true},
        {QStringLiteral("Price"), QStringLiteral("PriceEach"), 328, 62, Format::Money, true},
        {QStringLiteral("Extension"), QStringLiteral("PriceExt"), 392, 64, Format::Money, true},
        {QStringLiteral("Cubes"), QStringLiteral("CubesExt"), 458, 40, Format::Number2, true},
        {QStringLiteral("Weight"), QStringLiteral("WeightExt"), 500, 40, Format::Number2, true},
    };

    // The header is 214 high, so the headings placed at y 196 end inside it.
    b.section(SectionKind::PageHeader, 214);
    companyTexts(b);
    title(b, QStringLiteral("PURCHASE ORDER"));
    // The order facts stack at x 340, one per 11 points from y 24.
    captioned(b, QStringLiteral("PO #:"), QStringLiteral("PO"), 340, 24, 80, 116);
    captioned(b, QStringLiteral("PO Date:"), QStringLiteral("PODate"), 340, 35, 80, 116, Format::Date);
    captioned(b, QStringLiteral("Status:"), QStringLiteral("Status"), 340, 46, 80, 116);
    addresses(b);
    headings(b, columns, 196);

    // One detail line per order line, 13 high with the cells at y 1.
    b.section(SectionKind::Detail, 13);
    cells(b, columns, 1);

    // In the 80-high footer, the totals row is at y 6, the memo caption at 22 with its text at 33,
    // and the money figures on the right run from 22 to 55.
    b.section(SectionKind::ReportFooter, 80);
    b.line(QStringLiteral("lineTotals"), QRectF(0, 2, kWidth, 0));
    // The caption ends at 190 + 66 = 256, just left of the Qty column at 260.
    b.text(QStringLiteral("lblTotals"), QStringLiteral("Totals:"), QRectF(190, 6, 66, 11),
        Style{8, true, Qt::AlignRight, false, false});
    // columns[4] and columns[5] are Qty and Rec'd, so inserting or reordering columns shifts these
    // indices.
    columnTotal(b, QStringLiteral("TotalQuantity"), QStringLiteral("Quantity"), columns[4], 6);
    columnTotal(b, QStringLiteral("TotalReceived"), QStringLiteral("Received"), columns[5], 6);
    // Cubes and weight totals come from the TotalCubes and TotalWeight data fields rather than
    // from summing the lines, unlike the quantity totals.
    b.field(QStringLiteral("TotalCubes"), QRectF(columns[8].x, 6, columns[8].w, 11), Format::Number2, right(8, true));
    b.field(QStringLiteral("TotalWeight"), QRectF(columns[9].x, 6, columns[9].w, 11), Format::Number2, right(8, true));
    b.text(QStringLiteral("lblMemo"), QStringLiteral("Memo:"), QRectF(0, 22, 60, 11), bold(8));
    b.field(QStringLiteral("Memo"), QRectF(0, 33, 300, 11), Format::Plain, growing(8));
    figure(b, QStringLiteral("Subtotal:"), QStringLiteral("Subtotal"), 22);
    figure(b, QStringLiteral("Freight:"), QStringLiteral("Freight"), 33);
    figure(b, QStringLiteral("Miscellaneous:"), QStringLiteral("Misc"), 44);
    figure(b, QStringLiteral("Total:"), QStringLiteral("Total"), 55, Format::Money, true);

    pageFooter(b);
    return l;
}

// The receipt has no Subtotal, Freight, Misc or Total fields, so its money total is summed from
// the lines.
Layout purchaseOrderReceiptReport()
{
    Layout l;
    l.title = QStringLiteral("Purchase Order Receipt");
    l.headerStyle = HeaderStyle::Document;
    l.fields = headerFields();
    for (const FieldDef &f : std::vector<FieldDef>{{QStringLiteral("Status"), S, 51}, {QStringLiteral("Memo"), S, 251},
             {QStringLiteral("ReceiptDate"), T, 8}, {QStringLiteral("PODateCount"), L, 4}, {QStringLiteral("ItemNumber"), L, 4},
             {QStringLiteral("ItemName"), S, 51}, {QStringLiteral("Description"), S, 256},
             {QStringLiteral("VendorPartNumber"), S, 51}, {QStringLiteral("Received"), L, 4}, {QStringLiteral("PriceEach"), N, 8},
             {QStringLiteral("PriceExt"), N, 8}, {QStringLiteral("CubesEach"), N, 8}, {QStringLiteral("CubesExt"), N, 8},
             {QStringLiteral("WeightEach"), N, 8}, {QStringLiteral("WeightExt"), N, 8}})
        l.fields.push_back(f);
    LayoutBuilder b(l);

    // The receipt has no Qty column, so Received moves to index 4 and the indices below differ
    // from the purchase order's.
    const std::vector<Column> columns{
        {QStringLiteral("#"), QStringLiteral("ItemNumber"), 0, 28, Format::Plain, true},
        {QStringLiteral("Item"), QStringLiteral("ItemName"), 36, 62},
        {QStringLiteral("Part No."), QStringLiteral("VendorPartNumber"), 100, 62},
        {QStringLiteral("Description"), QStringLiteral("Description"), 164, 122},
        {QStringLiteral("Received"), QStringLiteral("Received"), 288, 36, Format::Whole, true},
        {QStringLiteral("Price"), QStringLiteral("PriceEach"), 326, 62, Format::Money, true},
        {QStringLiteral("Extension"), QStringLiteral("PriceExt"), 390, 64, Format::Money, true},
        {QStringLiteral("Cubes"), QStringLiteral("CubesExt"), 456, 42, Format::Number2, true},
        {QStringLiteral("Weight"), QStringLiteral("WeightExt"), 500, 40, Format::Number2, true},
    };

    b.section(SectionKind::PageHeader, 214);
    companyTexts(b);
    title(b, QStringLiteral("RECEIPT"));
    captioned(b, QStringLiteral("PO #:"), QStringLiteral("PO"), 340, 24, 80, 116);
    captioned(b, QStringLiteral("PO Date:"), QStringLiteral("PODate"), 340, 35, 80, 116, Format::Date);
    captioned(b, QStringLiteral("Receipt Date:"), QStringLiteral("ReceiptDate"), 340, 46, 80, 116, Format::Date);
    // The receipt number shown is the PODateCount field.
    captioned(b, QStringLiteral("Receipt #:"), QStringLiteral("PODateCount"), 340, 57, 80, 116);
    captioned(b, QStringLiteral("Status:"), QStringLiteral("Status"), 340, 68, 80, 116);
    addresses(b);
    headings(b, columns, 196);

    b.section(SectionKind::Detail, 13);
    cells(b, columns, 1);

    // The footer is 60 high: a totals row at y 6, then the memo.
    b.section(SectionKind::ReportFooter, 60);
    b.line(QStringLiteral("lineTotals"), QRectF(0, 2, kWidth, 0));
    // The caption ends at 222 + 66 = 288, which is where the Received column starts.
    b.text(QStringLiteral("lblTotals"), QStringLiteral("Totals:"), QRectF(222, 6, 66, 11),
        Style{8, true, Qt::AlignRight, false, false});
    // Indices 4, 6, 7 and 8 are Received, Extension, Cubes and Weight. Each is summed from the
    // rows under its column.
    columnTotal(b, QStringLiteral("TotalReceived"), QStringLiteral("Received"), columns[4], 6);
    columnTotal(b, QStringLiteral("TotalExtension"), QStringLiteral("PriceExt"), columns[6], 6);
    columnTotal(b, QStringLiteral("TotalCubes"), QStringLiteral("CubesExt"), columns[7], 6);
    columnTotal(b, QStringLiteral("TotalWeight"), QStringLiteral("WeightExt"), columns[8], 6);
    b.text(QStringLiteral("lblMemo"), QStringLiteral("Memo:"), QRectF(0, 22, 60, 11), bold(8));
    b.field(QStringLiteral("Memo"), QRectF(0, 33, 320, 11), Format::Plain, growing(8));

    pageFooter(b);
    return l;
}

} // namespace ReportLayouts
