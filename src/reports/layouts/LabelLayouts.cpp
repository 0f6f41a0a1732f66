// The box labels (4 x 6 in) and the showroom tags (4 x 3 in): one label a page.
#include "platform/core/Format.h"
#include "platform/report/ReportDocument.h"
#include "reports/core/BoxLabels.h"
#include "reports/layouts/Layouts.h"
#include "reports/layouts/ListingKit.h"

using namespace report;

namespace ReportLayouts {

namespace {
// Margin on every side of the label stock.
constexpr double kMargin = 14;
// Row height of a caption-and-value line on a label.
constexpr double kLabelLine = 12;

Layout labelStock(const char *title, double widthInch, double heightInch)
{
    Layout l;
    l.title = QLatin1String(title);
    l.headerStyle = HeaderStyle::None;
    // ExactMatch keeps the custom inch size as given.
    l.pageSize = QPageSize(QSizeF(widthInch, heightInch), QPageSize::Inch, QString(), QPageSize::ExactMatch);
    l.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    return l;
}

double contentWidth(const Layout &l)
{
    // At 72 points to the inch, the 4-inch stock gives 288 − 28 = 260.
    return l.pageSizePoints().width() - 2 * kMargin;
}
double contentHeight(const Layout &l)
{
    // The 6-inch stock gives 432 − 28 = 404, the height of the one detail section.
    return l.pageSizePoints().height() - 2 * kMargin;
}

QVariant dimensionNumbers(const RowContext &r)
{
    // Each dimension is read as a number and formatted with plainNumber, in the order Height,
    // Width, Depth.
    auto n = [&](const char *f) { return plainNumber(r.number(QLatin1String(f))); };
    return QString(n("Height") + QStringLiteral(" x ") + n("Width") + QStringLiteral(" x ") + n("Depth"));
}

// Caption and value on one line.
void labelField(LayoutBuilder &b, const QString &caption, const QString &name, double x, double y, double w,
    Format format = Format::Plain, const QString &source = {})
{
    // Captions are 60 wide; the value starts at x+62 and takes the rest of w.
    b.text(QStringLiteral("lbl") + name, caption, QRectF(x, y, 60, kLabelLine), Style{8, true, Qt::AlignLeft, false, false});
    // With a source, the element is a formula with no function of its own that names a formula in
    // l.formulas, as "Dimensions" does.
    if (source.isEmpty())
        b.field(name, QRectF(x + 62, y, w - 62, kLabelLine), format, plain(9));
    else
        b.formula(name, {}, QRectF(x + 62, y, w - 62, kLabelLine), format, plain(9)).source = source;
}

// The item part shared by both label styles, from `y` down.
void itemBlock(LayoutBuilder &b, double w, double y)
{
    // The name takes y to y+26 and the description y+30 to y+66. Dimensions follow at y+70, then
    // cubes and weight side by side at y+84, so the block ends at y+96.
    b.field(QStringLiteral("ItemName"), QRectF(0, y, w, 26), Format::Plain, bold(20));
    b.field(QStringLiteral("ItemDescription"), QRectF(0, y + 30, w, 36), Format::Plain, growing(9));
    labelField(
        b, QStringLiteral("H x W x D:"), QStringLiteral("Dimensions"), 0, y + 70, w, Format::Plain, QStringLiteral("Dimensions"));
    labelField(b, QStringLiteral("Cubes:"), QStringLiteral("Cubes"), 0, y + 84, w / 2, Format::Number2);
    labelField(b, QStringLiteral("Weight:"), QStringLiteral("Weight"), w / 2, y + 84, w / 2, Format::Number2);
}

void barcodes(Layout &l, LayoutBuilder &b, const char *documentField, double w, double h)
{
    // The field name is copied to a QString so the lambda does not keep the raw pointer.
    const QString doc = QLatin1String(documentField);
    l.formulas.push_back({QStringLiteral("ItemBarcode"),
        [](const RowContext &r) -> QVariant { return BoxLabels::itemBarcode(r.field(QStringLiteral("ItemID")).toString()); }});
    l.formulas.push_back({QStringLiteral("DocumentBarcode"),
        [doc](const RowContext &r) -> QVariant { return BoxLabels::documentBarcode(r.field(doc).toLongLong()); }});
    // Both barcodes sit 70 points above the bottom and are 66 high. The item code takes the left
    // 55%, and the document code runs from 60% to the right edge.
    b.barcode(QStringLiteral("ItemIDBarcode"), QStringLiteral("ItemBarcode"), QRectF(0, h - 70, w * 0.55, 66), plain(9));
    b.barcode(QStringLiteral("DocumentNumberBarcode"), QStringLiteral("DocumentBarcode"), QRectF(w * 0.6, h - 70, w * 0.4, 66),
        plain(9));
}
} // namespace

Layout itemBoxLabelRptShip()
{
    Layout l = labelStock("Shipment Box Labels", 4, 6);
    // Height, Width and Depth are Number fields here, which dimensionNumbers reads.
    l.formulas.push_back({QStringLiteral("Dimensions"), &dimensionNumbers});
    LayoutBuilder b(l);
    b.fields({{"OrderID", FieldType::Long, 4}, {"OrderLineNumber", FieldType::Long, 4}, {"OrderDate", FieldType::DateTime, 8},
        {"CustOrderNumber", FieldType::String, 31}, {"CustomerName", FieldType::String, 61}, {"ShipTo", FieldType::String, 251},
        {"ShipToAddress1", FieldType::String, 251}, {"ShipToCity", FieldType::String, 251}, {"ShipToState", FieldType::String, 51},
        {"ShipToZip", FieldType::String, 51}, {"ItemID", FieldType::String, 11}, {"ItemName", FieldType::String, 31},
        {"ItemDescription", FieldType::String, 256}, {"Height", FieldType::Number, 8}, {"Width", FieldType::Number, 8},
        {"Depth", FieldType::Number, 8}, {"Cubes", FieldType::Number, 8}, {"Weight", FieldType::Number, 8}});
    // Same rule as the city line of kit::address: null only when city, state and zip are all
    // empty.
    l.formulas.push_back({QStringLiteral("ShipToCityLine"), [](const RowContext &r) -> QVariant {
                              const QString c = r.field(QStringLiteral("ShipToCity")).toString();
                              const QString s = r.field(QStringLiteral("ShipToState")).toString();
                              const QString z = r.field(QStringLiteral("ShipToZip")).toString();
                              if (c.isEmpty() && s.isEmpty() && z.isEmpty())
                                  return {};
                              return QString(c + QStringLiteral(", ") + s + QStringLiteral("  ") + z);
                          }});
    const double w = contentWidth(l), h = contentHeight(l);
    b.section(SectionKind::Detail, h).current().keepHeight = true; // one label a page, whatever it holds
    // Customer name on top, then caption rows at 20, 34 and 48, 14 points apart.
    b.field(QStringLiteral("CustomerName"), QRectF(0, 0, w, 16), Format::Plain, bold(13));
    labelField(b, QStringLiteral("Cust. PO:"), QStringLiteral("CustOrderNumber"), 0, 20, w);
    labelField(b, QStringLiteral("Order:"), QStringLiteral("OrderID"), 0, 34, w / 2, Format::Plain);
    labelField(b, QStringLiteral("Line:"), QStringLiteral("OrderLineNumber"), w / 2, 34, w / 2, Format::Plain);
    labelField(b, QStringLiteral("Date:"), QStringLiteral("OrderDate"), 0, 48, w, Format::Date);
    // Ship-to lines at 66, 78 and 90, one kLabelLine apart.
    b.text(QStringLiteral("lblShipTo"), QStringLiteral("Ship To:"), QRectF(0, 66, 60, kLabelLine), bold(8));
    b.field(QStringLiteral("ShipTo"), QRectF(62, 66, w - 62, kLabelLine), Format::Plain, plain(9));
    b.field(QStringLiteral("ShipToAddress1"), QRectF(62, 78, w - 62, kLabelLine), Format::Plain, plain(9));
    b.formula(QStringLiteral("ShipToCityLine"), {}, QRectF(62, 90, w - 62, kLabelLine), Format::Plain, plain(9))
        .source = QStringLiteral("ShipToCityLine");
    // The rule at 108 separates the order part from the item block at 114, which ends at 210, well
    // above the barcodes at 404 − 70 = 334.
    b.line(QStringLiteral("lineItem"), QRectF(0, 108, w, 0));
    itemBlock(b, w, 114);
    // The document barcode encodes OrderID.
    barcodes(l, b, "OrderID", w, h);
    return l;
}

Layout itemBoxLabelRptPO()
{
    Layout l = labelStock("Purchase Order Box Labels", 4, 6);
    l.formulas.push_back({QStringLiteral("Dimensions"), &dimensionNumbers});
    LayoutBuilder b(l);
    // This list has no customer or ship-to fields, so the label has no address part.
    b.fields({{"PONumber", FieldType::Long, 4}, {"POLineNumber", FieldType::Long, 4}, {"PODate", FieldType::DateTime, 8},
        {"ItemID", FieldType::String, 31}, {"ItemName", FieldType::String, 31}, {"ItemDescription", FieldType::String, 256},
        {"VendorPartNumber", FieldType::String, 31}, {"Height", FieldType::Number, 8}, {"Width", FieldType::Number, 8},
        {"Depth", FieldType::Number, 8}, {"Cubes", FieldType::Number, 8}, {"Weight", FieldType::Number, 8}});
    const double w = contentWidth(l), h = contentHeight(l);
    b.section(SectionKind::Detail, h).current().keepHeight = true; // one label a page, whatever it holds
    // Caption rows at 0, 14 and 28, then a rule at 46 and the item block from 52.
    labelField(b, QStringLiteral("PO:"), QStringLiteral("PONumber"), 0, 0, w / 2);
    labelField(b, QStringLiteral("Line:"), QStringLiteral("POLineNumber"), w / 2, 0, w / 2);
    labelField(b, QStringLiteral("Date:"), QStringLiteral("PODate"), 0, 14, w, Format::Date);
    labelField(b, QStringLiteral("Vendor Part:"), QStringLiteral("VendorPartNumber"), 0, 28, w);
    b.line(QStringLiteral("lineItem"), QRectF(0, 46, w, 0));
    itemBlock(b, w, 52);
    // The document barcode encodes PONumber.
    barcodes(l, b, "PONumber", w, h);
    return l;
}

Layout inventoryTags()
{
    // The stock is created as 3 × 4 in and then set to landscape.
    Layout l = labelStock("Showroom Tags", 3, 4);
    l.orientation = QPageLayout::Landscape;
    // The margins are 10 here rather than kMargin, so w and h below subtract 20 instead of using
    // contentWidth and contentHeight.
    l.margins = QMarginsF(10, 10, 10, 10);
    // Here Height, Width and Depth are String fields, and the Dimensions formula is
    // listing::dimensions rather than dimensionNumbers.
    l.formulas.push_back({QStringLiteral("Dimensions"), &listing::dimensions});
    l.formulas.push_back({QStringLiteral("ItemBarcode"),
        [](const RowContext &r) -> QVariant { return BoxLabels::itemBarcode(r.field(QStringLiteral("ID")).toString()); }});
    LayoutBuilder b(l);
    b.fields({{"ID", FieldType::Long, 4}, {"Name", FieldType::String, 51}, {"Category", FieldType::String, 51},
        {"Description", FieldType::String, 256}, {"Image", FieldType::String, 51}, {"Vendor", FieldType::String, 51},
        {"VendorPartNumber", FieldType::String, 51}, {"FactoryCost", FieldType::Number, 8}, {"LandedCost", FieldType::Number, 8},
        {"LandedCostPrev", FieldType::Number, 8}, {"FOBPrice", FieldType::Number, 8}, {"WarehousePrice", FieldType::Number, 8},
        {"Weight", FieldType::Number, 8}, {"Cubes", FieldType::Number, 8}, {"ReorderPoint", FieldType::Long, 4},
        {"SpokenFor", FieldType::Long, 4}, {"Inactive", FieldType::Boolean, 2}, {"DateEntered", FieldType::Date, 4},
        {"Height", FieldType::String, 51}, {"Width", FieldType::String, 51}, {"Depth", FieldType::String, 51},
        {"EnteredBy", FieldType::String, 51}, {"ImageBlob", FieldType::Blob, 8}});
    const double w = l.pageSizePoints().width() - 20, h = l.pageSizePoints().height() - 20;
    b.section(SectionKind::Detail, h).current().keepHeight = true; // one label a page, whatever it holds
    b.field(QStringLiteral("Name"), QRectF(0, 0, w, 22), Format::Plain, bold(16));
    // A 96-point picture on the left; description, dimensions and price start at x 104 beside it.
    b.picture(QStringLiteral("ImageBlob"), QStringLiteral("ImageBlob"), QRectF(0, 26, 96, 96));
    b.field(QStringLiteral("Description"), QRectF(104, 26, w - 104, 44), Format::Plain, growing(9));
    b.formula(QStringLiteral("Dimensions"), {}, QRectF(104, 72, w - 104, kLabelLine), Format::Plain, plain(9)).source = QStringLiteral(
        "Dimensions");
    b.field(QStringLiteral("WarehousePrice"), QRectF(104, 88, w - 104, 20), Format::Money, bold(14));
    // Centred: 160 wide starting at w/2 − 80, in the bottom 64 points.
    b.barcode(QStringLiteral("ItemIDBarcode"), QStringLiteral("ItemBarcode"), QRectF(w / 2 - 80, h - 64, 160, 62), plain(9));
    return l;
}

} // namespace ReportLayouts
