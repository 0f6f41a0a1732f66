// The stock reports, the administrative listings, the search printouts and the item listings.
#include "db/Database.h"
#include "inventory/core/ItemSearch.h"
#include "platform/report/ReportDocument.h"
#include "reports/layouts/Layouts.h"
#include "reports/layouts/ListingKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace report;
using ReportLayouts::listing::Col;

namespace ReportLayouts {

namespace {
namespace lk = listing;
// Content width for portrait layouts, in the same units as every QRectF here. It is passed to the
// page header and footer helpers and used as the length of the full-width rules, so a rule drawn
// from 0 to kPortrait spans the whole printable row.
constexpr double kPortrait = 540;
// Content width for landscape layouts. simpleListing and the customer and search layouts pick it
// whenever the layout is built with landscape set, in place of kPortrait.
constexpr double kLandscape = 720;
// Height of one text row. Stacked rows step by this amount, so a second row starting at 1 + kLine
// sits at 12 and a third at 23.
constexpr double kLine = 11;

// Builds a bare Layout holding only the title, the header style and, if asked, landscape
// orientation. When landscape is false the orientation is not touched, so the Layout's own default
// applies. Fields, formulas and sections are all added afterwards by the caller.
Layout start(const char *title, HeaderStyle style, bool landscape = false)
{
    Layout l;
    l.title = QLatin1String(title);
    l.headerStyle = style;
    if (landscape)
        l.orientation = QPageLayout::Landscape;
    return l;
}

// The 24 item fields of the stock reports.
void stockFields(LayoutBuilder &b)
{
    // Field list shared by reorderReport and availableInventoryReport. It has no "Available"
    // entry: each of those reports registers an "Available" formula, because stockColumns has a
    // column that reads that name.
    b.fields({{"ID", FieldType::Long, 4}, {"Name", FieldType::String, 51}, {"Category", FieldType::String, 51},
        {"Description", FieldType::String, 256}, {"Image", FieldType::String, 51}, {"Vendor", FieldType::String, 51},
        {"VendorPartNumber", FieldType::String, 51}, {"FactoryCost", FieldType::Number, 8}, {"LandedCost", FieldType::Number, 8},
        {"LandedCostPrev", FieldType::Number, 8}, {"FOBPrice", FieldType::Number, 8}, {"WarehousePrice", FieldType::Number, 8},
        {"Weight", FieldType::Number, 8}, {"Cubes", FieldType::Number, 8}, {"ReorderPoint", FieldType::Long, 4},
        {"SpokenFor", FieldType::Long, 4}, {"Inactive", FieldType::Boolean, 2}, {"DateEntered", FieldType::Date, 4},
        {"Height", FieldType::String, 51}, {"Width", FieldType::String, 51}, {"Depth", FieldType::String, 51},
        {"EnteredBy", FieldType::String, 51}, {"Quantity", FieldType::Long, 4}, {"OnOrder", FieldType::Long, 4}});
}

// The first 15 item fields of the item listings and tags.
std::initializer_list<FieldDef> itemHead()
{
    // Held in a static so the array behind the braced list lives for the whole program. The
    // initializer_list returned by value then still points at live storage after this function
    // returns.
    static const std::initializer_list<FieldDef> head = {{"ID", FieldType::Long, 4}, {"Name", FieldType::String, 51},
        {"Category", FieldType::String, 51}, {"Description", FieldType::String, 256}, {"Image", FieldType::String, 51},
        {"Vendor", FieldType::String, 51}, {"VendorPartNumber", FieldType::String, 51}, {"FactoryCost", FieldType::Number, 8},
        {"LandedCost", FieldType::Number, 8}, {"LandedCostPrev", FieldType::Number, 8}, {"FOBPrice", FieldType::Number, 8},
        {"WarehousePrice", FieldType::Number, 8}, {"Weight", FieldType::Number, 8}, {"Cubes", FieldType::Number, 8},
        {"ReorderPoint", FieldType::Long, 4}};
    return head;
}

// Appends the 15 shared item fields, then the caller's extra ones, straight onto l.fields, head
// first. itemListing adds 8 extras for 23 fields in all, and itemDetailReport adds 7 for 22.
void itemFields(Layout &l, std::initializer_list<FieldDef> tail)
{
    for (const FieldDef &f : itemHead())
        l.fields.push_back(f);
    for (const FieldDef &f : tail)
        l.fields.push_back(f);
}

// Columns for both stock reports. The "Available" column reads a formula, not a field, so a layout
// using these columns must register the "Available" formula first, as both callers do. The widths
// add up to 150 + 90 + 5 × 46 = 470, which fits within kPortrait.
std::vector<Col> stockColumns()
{
    return lk::columns({{"Item", "Name", 150}, {"Category", "Category", 90}, {"On Hand", "Quantity", 46, Format::Whole, true},
        {"Committed", "SpokenFor", 46, Format::Whole, true}, {"Available", "Available", 46, Format::Whole, true},
        {"On Order", "OnOrder", 46, Format::Whole, true}, {"Reorder Pt.", "ReorderPoint", 46, Format::Whole, true}});
}

// Builds a one-line-per-row listing. It adds the fields, then page header, detail and page footer,
// in that order. The heading is the title in upper case, so "Vendor Listing" prints "VENDOR
// LISTING". The width is kLandscape when landscape is set and kPortrait otherwise.
Layout simpleListing(const char *title, std::initializer_list<FieldDef> fields, std::vector<Col> cols,
    HeaderStyle style = HeaderStyle::Listing, bool landscape = false)
{
    Layout l = start(title, style, landscape);
    LayoutBuilder b(l);
    b.fields(fields);
    const double width = landscape ? kLandscape : kPortrait;
    // The raw columns are replaced by what lk::columns returns before either the header or the
    // detail sees them. This way both are built from the same processed list.
    cols = lk::columns(std::move(cols));
    lk::pageHeader(b, l, QString::fromLatin1(title).toUpper(), false, cols, width);
    lk::detail(b, l, cols);
    lk::pageFooter(b, width);
    return l;
}

// The 35 customer fields, shared by customerLayout and customerContact. customerLayout refers to
// several of these names directly, including the spelling "InActive", so a rename here must be
// matched there.
std::initializer_list<FieldDef> customerFields()
{
    static const std::initializer_list<FieldDef> f = {{"ID", FieldType::Long, 4}, {"Customer.Name", FieldType::String, 76},
        {"Address1", FieldType::String, 51}, {"Address2", FieldType::String, 51}, {"City", FieldType::String, 51},
        {"State", FieldType::String, 3}, {"Zip", FieldType::String, 51}, {"Phone", FieldType::String, 51},
        {"Fax", FieldType::String, 51}, {"Contact", FieldType::String, 51}, {"TaxID", FieldType::String, 51},
        {"Terms", FieldType::String, 51}, {"Discounts", FieldType::Number, 8}, {"User.Name", FieldType::String, 51},
        {"BillTo", FieldType::String, 51}, {"BillAddress1", FieldType::String, 51}, {"BillAddress2", FieldType::String, 51},
        {"BillCity", FieldType::String, 51}, {"BillState", FieldType::String, 3}, {"BillZip", FieldType::String, 51},
        {"BillPhone", FieldType::String, 51}, {"BillFax", FieldType::String, 51}, {"BillContact", FieldType::String, 51},
        {"ShipTo", FieldType::String, 51}, {"ShipAddress1", FieldType::String, 51}, {"ShipAddress2", FieldType::String, 51},
        {"ShipCity", FieldType::String, 51}, {"ShipState", FieldType::String, 3}, {"ShipZip", FieldType::String, 51},
        {"ShipPhone", FieldType::String, 51}, {"ShipFax", FieldType::String, 51}, {"ShipContact", FieldType::String, 51},
        {"TaxRate", FieldType::Number, 8}, {"DateEntered", FieldType::Date, 4}, {"InActive", FieldType::Boolean, 2}};
    return f;
}

// "City, ST  Zip" of three fields; empty when all three are.
Formula cityLine(const char *city, const char *state, const char *zip)
{
    // The three names are copied into QStrings and captured by value, so the returned formula
    // carries everything it needs and does not depend on the caller's pointers.
    const QString c = QLatin1String(city), s = QLatin1String(state), z = QLatin1String(zip);
    return [c, s, z](const RowContext &r) -> QVariant {
        const QString a = r.field(c).toString(), b = r.field(s).toString(), d = r.field(z).toString();
        // A null QVariant is returned only when all three values are empty. If just one or two are
        // empty, the separators stay: city "Springfield", no state and zip "12345" give
        // "Springfield,   12345".
        if (a.isEmpty() && b.isEmpty() && d.isEmpty())
            return {};
        // For example "Austin", "TX", "78701" give "Austin, TX  78701", with a comma and one space
        // after the city and two spaces before the zip.
        return QString(a + QStringLiteral(", ") + b + QStringLiteral("  ") + d);
    };
}
} // namespace

// Lists an item's adjustment entries one per row. The report footer adds totals for the three
// quantity columns. The columns labelled On Hand, Committed and On Order read the fields AdjQty,
// AdjAcFor and AdjOrder.
Layout itemHistoryReport()
{
    Layout l = start("Item History", HeaderStyle::Listing);
    LayoutBuilder b(l);
    b.fields({{"ID", FieldType::Long, 4}, {"EntryDate", FieldType::Date, 4}, {"Item", FieldType::String, 51},
        {"Location", FieldType::String, 51}, {"AdjQty", FieldType::Long, 4}, {"AdjAcFor", FieldType::Long, 4},
        {"AdjOrder", FieldType::Long, 4}, {"Notes", FieldType::String, 256}, {"AdjBy", FieldType::String, 51}});
    const auto cols = lk::columns({{"Date", "EntryDate", 56, Format::Date}, {"Location", "Location", 80},
        {"On Hand", "AdjQty", 44, Format::Whole, true}, {"Committed", "AdjAcFor", 44, Format::Whole, true},
        {"On Order", "AdjOrder", 44, Format::Whole, true}, {"Notes", "Notes", 180}, {"By", "AdjBy", 60}});
    lk::pageHeader(b, l, QStringLiteral("ITEM HISTORY"), true, cols, kPortrait);
    lk::detail(b, l, cols);
    // The report footer is 18 high. It holds a rule at y 1 and the "Totals:" caption, whose row
    // runs from 3 to 14.
    b.section(SectionKind::ReportFooter, 18);
    b.line(QStringLiteral("lineTotals"), QRectF(0, 1, kPortrait, 0));
    b.text(QStringLiteral("lblTotals"), QStringLiteral("Totals:"), QRectF(0, 3, 100, kLine), bold(8));
    // Each name must be the field of one of the columns in cols. The list of columns is passed
    // along so the helper can look up that field's column.
    for (const char *f : {"AdjQty", "AdjAcFor", "AdjOrder"})
        lk::reportTotal(b, cols, QLatin1String(f));
    lk::pageFooter(b, kPortrait);
    return l;
}

// One row per item, built from the shared stock fields and columns. It has no grouping and no
// footer totals.
Layout reorderReport()
{
    Layout l = start("Inventory Reorder", HeaderStyle::Listing);
    // Registered before the columns are built and the detail is laid out. stockColumns has an
    // "Available" column that names this formula.
    l.formulas.push_back({QStringLiteral("Available"), &lk::available});
    LayoutBuilder b(l);
    stockFields(b);
    const auto cols = stockColumns();
    lk::pageHeader(b, l, QStringLiteral("INVENTORY REORDER REPORT"), true, cols, kPortrait);
    lk::detail(b, l, cols);
    lk::pageFooter(b, kPortrait);
    return l;
}

// Same rows as reorderReport, but grouped on the Inactive flag. Each group opens with a bold
// "Active Items" or "Inactive Items" line and closes with a 6-high group footer.
Layout availableInventoryReport()
{
    Layout l = start("Available Inventory", HeaderStyle::Listing);
    l.formulas.push_back({QStringLiteral("Available"), &lk::available});
    l.groups = {QStringLiteral("Inactive")};
    LayoutBuilder b(l);
    stockFields(b);
    const auto cols = stockColumns();
    // Sections 1 to 6 come before the item's own (7), which the run may suppress.
    lk::pageHeader(b, l, QStringLiteral("AVAILABLE INVENTORY"), true, cols, kPortrait); // 1
    // Sections 2 to 4 have no content: a 2-high page header and two zero-height report headers.
    // They are there only to give the item's own section the seventh place that the comment above
    // relies on.
    b.section(SectionKind::PageHeader, 2);                                              // 2
    b.section(SectionKind::ReportHeader, 0);                                            // 3
    b.section(SectionKind::ReportHeader, 0);                                            // 4
    // A 16-high group header. Its caption row runs from 3 to 14.
    b.section(SectionKind::GroupHeader, 16, 0);                                         // 5
    b.formula(
        QStringLiteral("GroupName"),
        [](const RowContext &r) -> QVariant {
            // Any nonzero value of the Boolean Inactive field counts as inactive, and zero gives
            // "Active Items".
            return r.number(QStringLiteral("Inactive")) != 0 ? QStringLiteral("Inactive Items") : QStringLiteral("Active Items");
        },
        QRectF(0, 3, 200, kLine), Format::Plain, bold(9));
    // A second, 2-high group header with no content. It adds a small gap between the caption and
    // the first item row.
    b.section(SectionKind::GroupHeader, 2, 0); // 6
    lk::detail(b, l, cols);                    // 7
    b.section(SectionKind::GroupFooter, 6, 0); // 8
    lk::pageFooter(b, kPortrait);              // 9
    return l;
}

// A single 300-wide column for the category name. The ID is received but never shown.
Layout categoryListing()
{
    return simpleListing(
        "Category Listing", {{"ID", FieldType::Long, 4}, {"Name", FieldType::String, 51}}, {{"Category", "Name", 300}});
}

// Portrait listing that shows only Address1 of the two address lines. The column widths add up to
// 520, within kPortrait.
Layout locationListing()
{
    return simpleListing("Location Listing",
        {{"ID", FieldType::Long, 4}, {"Name", FieldType::String, 51}, {"Description", FieldType::String, 256},
            {"Address1", FieldType::String, 51}, {"Address2", FieldType::String, 51}, {"City", FieldType::String, 51},
            {"State", FieldType::String, 51}, {"Zip", FieldType::String, 51}},
        {{"Location", "Name", 100}, {"Description", "Description", 140}, {"Address", "Address1", 120}, {"City", "City", 80},
            {"State", "State", 30}, {"Zip", "Zip", 50}});
}

// Due and discount days print as whole numbers and the discount with Number2. The widths add up to
// 498.
Layout termsListing()
{
    return simpleListing("Terms Listing",
        {{"ID", FieldType::Long, 4}, {"Name", FieldType::String, 51}, {"Description", FieldType::String, 256},
            {"DueDays", FieldType::Long, 4}, {"DiscountDays", FieldType::Long, 4}, {"Discount", FieldType::Number, 8}},
        {{"Terms", "Name", 110}, {"Description", "Description", 220}, {"Due Days", "DueDays", 56, Format::Whole, true},
            {"Disc. Days", "DiscountDays", 56, Format::Whole, true}, {"Discount", "Discount", 56, Format::Number2, true}});
}

// Two columns, 150 + 380 = 530 wide, within kPortrait.
Layout salesTypeListing()
{
    return simpleListing("Sales Type Listing",
        {{"ID", FieldType::Long, 4}, {"Name", FieldType::String, 51}, {"Description", FieldType::String, 256}},
        {{"Sales Type", "Name", 150}, {"Description", "Description", 380}});
}

// The only listing here whose field list has no ID. It is landscape because its nine columns add
// up to 686, which is more than kPortrait but within kLandscape.
Layout vendorListing()
{
    return simpleListing("Vendor Listing",
        {{"Name", FieldType::String, 51}, {"Address1", FieldType::String, 51}, {"Address2", FieldType::String, 51},
            {"City", FieldType::String, 51}, {"State", FieldType::String, 51}, {"Zip", FieldType::String, 51},
            {"Country", FieldType::String, 51}, {"Phone", FieldType::String, 51}, {"Fax", FieldType::String, 51},
            {"Email", FieldType::String, 51}, {"Website", FieldType::String, 51}},
        {{"Vendor", "Name", 130}, {"Address", "Address1", 110}, {"City", "City", 80}, {"State", "State", 28}, {"Zip", "Zip", 46},
            {"Country", "Country", 60}, {"Phone", "Phone", 66}, {"Fax", "Fax", 66}, {"E-mail", "Email", 100}},
        HeaderStyle::Listing, true);
}

// Landscape, with columns adding up to 680. Inactive prints with Format::YesNo, and Type and
// DateEntered are received but have no column.
Layout salesRepListing()
{
    // Username and Password are received but never shown.
    return simpleListing("Sales Rep Listing",
        {{"ID", FieldType::Long, 4}, {"Name", FieldType::String, 51}, {"Address1", FieldType::String, 51},
            {"Address2", FieldType::String, 51}, {"City", FieldType::String, 51}, {"State", FieldType::String, 3},
            {"Zip", FieldType::String, 51}, {"Phone", FieldType::String, 51}, {"Fax", FieldType::String, 51},
            {"Email", FieldType::String, 51}, {"Type", FieldType::String, 51}, {"Territory", FieldType::String, 51},
            {"Inactive", FieldType::Boolean, 2}, {"DateEntered", FieldType::Date, 4}, {"Username", FieldType::String, 51},
            {"Password", FieldType::String, 51}},
        {{"Sales Rep", "Name", 110}, {"Address", "Address1", 110}, {"City", "City", 74}, {"State", "State", 24},
            {"Zip", "Zip", 44}, {"Phone", "Phone", 62}, {"Fax", "Fax", 62}, {"E-mail", "Email", 100},
            {"Territory", "Territory", 58}, {"Inactive", "Inactive", 36, Format::YesNo}},
        HeaderStyle::Listing, true);
}

// Rows arrive one per user and permission, grouped by User.Name. The group header prints the
// user's name, login and type once in bold. The detail rows then print only the permission, so
// each user's permissions are listed under a single heading line.
Layout userPrivilegeList()
{
    Layout l = start("User/Privilege Listing", HeaderStyle::Listing);
    l.groups = {QStringLiteral("User.Name")};
    LayoutBuilder b(l);
    b.fields({{"User.Name", FieldType::String, 51}, {"Username", FieldType::String, 51}, {"Type", FieldType::String, 51},
        {"Permission.Name", FieldType::String, 51}});
    const auto cols = lk::columns(
        {{"User", "User.Name", 160}, {"Login", "Username", 110}, {"Type", "Type", 90}, {"Permission", "Permission.Name", 160}});
    lk::pageHeader(b, l, QStringLiteral("USER/PRIVILEGE LISTING"), false, cols, kPortrait);
    b.section(SectionKind::GroupHeader, 14, 0);
    // Each header field is placed at the x and width of the column with the same field name. This
    // keeps it aligned under its heading. lk::column looks each column up by field name.
    for (const char *f : {"User.Name", "Username", "Type"}) {
        const Col &c = lk::column(cols, QLatin1String(f));
        b.field(c.field, QRectF(c.x, 2, c.w, kLine), Format::Plain, bold(8));
    }
    // A 12-high detail row holding only the permission, placed in its column.
    b.section(SectionKind::Detail, 12);
    const Col &p = lk::column(cols, QStringLiteral("Permission.Name"));
    b.field(p.field, QRectF(p.x, 1, p.w, kLine));
    lk::pageFooter(b, kPortrait);
    return l;
}

namespace {
Layout customerLayout(const char *title, const char *heading)
{
    Layout l = start(title, HeaderStyle::Listing, true);
    // Three city lines are registered, one for each address. The "City" column reads CityLine, and
    // the bill-to and ship-to elements below take their values from BillCityLine and ShipCityLine.
    l.formulas.push_back({QStringLiteral("CityLine"), cityLine("City", "State", "Zip")});
    l.formulas.push_back({QStringLiteral("BillCityLine"), cityLine("BillCity", "BillState", "BillZip")});
    l.formulas.push_back({QStringLiteral("ShipCityLine"), cityLine("ShipCity", "ShipState", "ShipZip")});
    LayoutBuilder b(l);
    // The fields go straight onto l.fields rather than through b.fields. customerContact fills its
    // fields the same way.
    for (const FieldDef &f : customerFields())
        l.fields.push_back(f);
    // The widths add up to 690, within kLandscape. The "City" column shows the CityLine formula,
    // not the plain City field.
    const auto cols = lk::columns({{"Customer", "Customer.Name", 150}, {"Address", "Address1", 130}, {"City", "CityLine", 130},
        {"Phone", "Phone", 70}, {"Terms", "Terms", 60}, {"Disc. %", "Discounts", 40, Format::Number2, true},
        {"Sales Rep", "User.Name", 70}, {"Tax %", "TaxRate", 40, Format::Number2, true}});
    lk::pageHeader(b, l, QLatin1String(heading), false, cols, kLandscape);
    // The 48 passed here leaves room for the extra rows. The lowest of them starts at y2 + 2 ×
    // kLine = 34 and ends at 45.
    lk::detail(b, l, cols, 48);
    // Second to fourth lines: contact and fax; the bill-to and ship-to blocks; entered and inactive.
    const double y2 = 1 + kLine;
    // Fixed x positions are used from here on. Only Fax is placed by looking up a column, so it
    // always lines up under the Phone heading.
    b.field(QStringLiteral("Address2"), QRectF(154, y2, 130, kLine));
    b.field(QStringLiteral("Fax"), QRectF(lk::column(cols, QStringLiteral("Phone")).x, y2, 70, kLine));
    b.field(QStringLiteral("Contact"), QRectF(0, y2, 150, kLine));
    b.text(QStringLiteral("lblBillTo"), QStringLiteral("Bill To:"), QRectF(0, y2 + kLine, 40, kLine), bold(7));
    b.field(QStringLiteral("BillTo"), QRectF(42, y2 + kLine, 108, kLine));
    b.field(QStringLiteral("BillAddress1"), QRectF(154, y2 + kLine, 130, kLine));
    // The element is named BillCity but is given an empty formula. Its source points it at the
    // registered BillCityLine formula instead.
    b.formula(QStringLiteral("BillCity"), {}, QRectF(288, y2 + kLine, 130, kLine)).source = QStringLiteral("BillCityLine");
    b.field(QStringLiteral("BillPhone"), QRectF(422, y2 + kLine, 70, kLine));
    b.text(QStringLiteral("lblShipTo"), QStringLiteral("Ship To:"), QRectF(0, y2 + 2 * kLine, 40, kLine), bold(7));
    b.field(QStringLiteral("ShipTo"), QRectF(42, y2 + 2 * kLine, 108, kLine));
    b.field(QStringLiteral("ShipAddress1"), QRectF(154, y2 + 2 * kLine, 130, kLine));
    b.formula(QStringLiteral("ShipCity"), {}, QRectF(288, y2 + 2 * kLine, 130, kLine)).source = QStringLiteral("ShipCityLine");
    b.field(QStringLiteral("ShipPhone"), QRectF(422, y2 + 2 * kLine, 70, kLine));
    // The entered date and inactive flag sit at x 500 to 602 on the bill-to and ship-to rows. That
    // is past the last filled position of those rows, 492.
    b.text(QStringLiteral("lblEntered"), QStringLiteral("Entered:"), QRectF(500, y2 + kLine, 40, kLine), bold(7));
    b.field(QStringLiteral("DateEntered"), QRectF(542, y2 + kLine, 60, kLine), Format::Date);
    b.text(QStringLiteral("lblInActive"), QStringLiteral("Inactive:"), QRectF(500, y2 + 2 * kLine, 40, kLine), bold(7));
    b.field(QStringLiteral("InActive"), QRectF(542, y2 + 2 * kLine, 40, kLine), Format::YesNo);
    lk::pageFooter(b, kLandscape);
    return l;
}
} // namespace

// The customer listing with its title and upper-case heading.
Layout customerListing()
{
    return customerLayout("Customer Listing", "CUSTOMER LISTING");
}

// Portrait contact list with one line per customer. City and State are separate columns here, so
// no city-line formula is registered. The widths add up to 510.
Layout customerContact()
{
    Layout l = start("Customer Contact Info", HeaderStyle::Listing);
    LayoutBuilder b(l);
    for (const FieldDef &f : customerFields())
        l.fields.push_back(f);
    const auto cols = lk::columns({{"Customer", "Customer.Name", 140}, {"Contact", "Contact", 100}, {"Phone", "Phone", 70},
        {"Fax", "Fax", 70}, {"City", "City", 100}, {"State", "State", 30}});
    lk::pageHeader(b, l, QStringLiteral("CUSTOMER CONTACT INFO"), false, cols, kPortrait);
    lk::detail(b, l, cols);
    lk::pageFooter(b, kPortrait);
    return l;
}

// Detail rows are order lines, grouped by the order's ID. Each group opens with a two-row order
// header. The first row holds number, customer, dates, status, zone and a right-aligned total. The
// second holds the ship-to name, address, city line and phone.
Layout salesOrderNavReport()
{
    Layout l = start("Sales Order Search", HeaderStyle::ShortListing, true);
    l.groups = {QStringLiteral("ID")};
    l.formulas.push_back({QStringLiteral("ShipToCityLine"), cityLine("ShipToCity", "ShipToState", "ShipToZip")});
    LayoutBuilder b(l);
    b.fields({{"OrderNumber", FieldType::String, 51}, {"Customer", FieldType::String, 51}, {"OrderDate", FieldType::Date, 4},
        {"ShipDate", FieldType::String, 51}, {"Status", FieldType::String, 51}, {"Total", FieldType::Number, 8},
        {"Zone", FieldType::String, 51}, {"ShipTo", FieldType::String, 51}, {"ShipToAddress1", FieldType::String, 51},
        {"ShipToAddress2", FieldType::String, 51}, {"ShipToCity", FieldType::String, 51}, {"ShipToState", FieldType::String, 3},
        {"ShipToZip", FieldType::String, 51}, {"ShipToPhone", FieldType::String, 51}, {"ShipToFax", FieldType::String, 51},
        {"ID", FieldType::Long, 4}, {"ItemNumber", FieldType::Long, 4}, {"ItemName", FieldType::String, 51},
        {"VendorNo", FieldType::String, 51}, {"ItemDescription", FieldType::String, 251}, {"Category", FieldType::String, 51},
        {"Quantity", FieldType::Number, 8}, {"Shipped", FieldType::Long, 4}, {"PriceEach", FieldType::Number, 8},
        {"PriceExt", FieldType::Number, 8}, {"WeightEach", FieldType::Number, 8}, {"WeightExt", FieldType::Number, 8},
        {"CubesEach", FieldType::Number, 8}, {"CubesExt", FieldType::Number, 8}});
    const auto cols = lk::columns(
        {{"#", "ItemNumber", 30, Format::Whole, true}, {"Item", "ItemName", 100}, {"Vendor No.", "VendorNo", 70},
            {"Description", "ItemDescription", 150}, {"Category", "Category", 60}, {"Qty", "Quantity", 40, Format::Whole, true},
            {"Shipped", "Shipped", 40, Format::Whole, true}, {"Price Each", "PriceEach", 62, Format::Money, true},
            {"Price Ext.", "PriceExt", 62, Format::Money, true}, {"Weight", "WeightExt", 46, Format::Number2, true}});
    lk::pageHeader(b, l, QStringLiteral("SALES ORDER SEARCH"), false, cols, kLandscape);
    // 28 high, so the two header rows, starting at 3 and at 3 + kLine = 14, end at 25.
    b.section(SectionKind::GroupHeader, 28, 0);
    // The element is named GroupID, and its source reads the ID field.
    b.field(QStringLiteral("GroupID"), QRectF(0, 3, 50, kLine), Format::Plain, bold(8)).source = QStringLiteral("ID");
    b.field(QStringLiteral("OrderNumber"), QRectF(54, 3, 90, kLine), Format::Plain, bold(8));
    b.field(QStringLiteral("Customer"), QRectF(148, 3, 150, kLine), Format::Plain, bold(8));
    b.field(QStringLiteral("OrderDate"), QRectF(302, 3, 56, kLine), Format::Date);
    b.field(QStringLiteral("ShipDate"), QRectF(362, 3, 70, kLine));
    b.field(QStringLiteral("Status"), QRectF(436, 3, 90, kLine));
    b.field(QStringLiteral("Zone"), QRectF(530, 3, 80, kLine));
    b.field(QStringLiteral("Total"), QRectF(614, 3, 70, kLine), Format::Money, right(8, true));
    b.field(QStringLiteral("ShipTo"), QRectF(54, 3 + kLine, 140, kLine));
    b.field(QStringLiteral("ShipToAddress1"), QRectF(198, 3 + kLine, 130, kLine));
    // An empty formula whose source is the ShipToCityLine formula registered above.
    b.formula(QStringLiteral("ShipToCity"), {}, QRectF(332, 3 + kLine, 150, kLine)).source = QStringLiteral("ShipToCityLine");
    b.field(QStringLiteral("ShipToPhone"), QRectF(486, 3 + kLine, 80, kLine));
    // The item columns add up to 660, within kLandscape.
    lk::detail(b, l, cols);
    lk::pageFooter(b, kLandscape);
    return l;
}

// Like salesOrderNavReport, but grouped on Orders.ID, with one detail row per shipment. The second
// header row shows requested ship date, requested delivery date and ETA.
Layout salesOrderNavShortReport()
{
    Layout l = start("Sales Order Search", HeaderStyle::ShortListing, true);
    l.groups = {QStringLiteral("Orders.ID")};
    l.formulas.push_back({QStringLiteral("ShipToCityLine"), cityLine("ShipToCity", "ShipToState", "ShipToZip")});
    LayoutBuilder b(l);
    b.fields({{"Orders.ID", FieldType::Long, 4}, {"OrderNumber", FieldType::String, 51}, {"Customer", FieldType::String, 51},
        {"ProductCategory", FieldType::String, 51}, {"RequestedShipDate", FieldType::String, 51},
        {"RequestedDeliveryDate", FieldType::String, 51}, {"ETA", FieldType::String, 51}, {"OrderDate", FieldType::Date, 4},
        {"Status", FieldType::String, 51}, {"Total", FieldType::Number, 8}, {"Zone", FieldType::String, 51},
        {"ShipTo", FieldType::String, 51}, {"ShipToAddress1", FieldType::String, 51}, {"ShipToAddress2", FieldType::String, 51},
        {"ShipToCity", FieldType::String, 51}, {"ShipToState", FieldType::String, 3}, {"ShipToZip", FieldType::String, 51},
        {"Shipment.ID", FieldType::Long, 4}, {"ShipDate", FieldType::Date, 4}, {"TrackNumber", FieldType::String, 51}});
    const auto cols = lk::columns(
        {{"Shipment", "Shipment.ID", 50}, {"Ship Date", "ShipDate", 56, Format::Date}, {"Tracking", "TrackNumber", 100},
            {"Ship To", "ShipTo", 150}, {"Address", "ShipToAddress1", 150}, {"City", "ShipToCityLine", 180}});
    lk::pageHeader(b, l, QStringLiteral("SALES ORDER SEARCH"), false, cols, kLandscape);
    b.section(SectionKind::GroupHeader, 28, 0);
    // The element is named GroupID, and its source reads Orders.ID, the same field the layout
    // groups on.
    b.field(QStringLiteral("GroupID"), QRectF(0, 3, 50, kLine), Format::Plain, bold(8)).source = QStringLiteral("Orders.ID");
    b.field(QStringLiteral("OrderNumber"), QRectF(54, 3, 90, kLine), Format::Plain, bold(8));
    b.field(QStringLiteral("Customer"), QRectF(148, 3, 150, kLine), Format::Plain, bold(8));
    b.field(QStringLiteral("OrderDate"), QRectF(302, 3, 56, kLine), Format::Date);
    b.field(QStringLiteral("Status"), QRectF(362, 3, 90, kLine));
    b.field(QStringLiteral("Zone"), QRectF(456, 3, 80, kLine));
    b.field(QStringLiteral("ProductCategory"), QRectF(540, 3, 90, kLine));
    b.field(QStringLiteral("Total"), QRectF(634, 3, 70, kLine), Format::Money, right(8, true));
    b.text(QStringLiteral("lblRequested"), QStringLiteral("Req. Ship / Delivery / ETA:"), QRectF(54, 3 + kLine, 120, kLine),
        bold(7));
    b.field(QStringLiteral("RequestedShipDate"), QRectF(178, 3 + kLine, 80, kLine));
    b.field(QStringLiteral("RequestedDeliveryDate"), QRectF(262, 3 + kLine, 80, kLine));
    b.field(QStringLiteral("ETA"), QRectF(346, 3 + kLine, 80, kLine));
    lk::detail(b, l, cols);
    lk::pageFooter(b, kLandscape);
    return l;
}

// Detail rows are shipped items, grouped on Shipment.ID. Each group header shows the shipment,
// date, customer, order and an invoiced Yes/No. It also shows the ship-to name, address and city
// line.
Layout shipmentNavReport()
{
    Layout l = start("Shipment Search", HeaderStyle::ShortListing, true);
    l.groups = {QStringLiteral("Shipment.ID")};
    l.formulas.push_back({QStringLiteral("ShipToCityLine"), cityLine("ShipToCity", "ShipToState", "ShipToZip")});
    LayoutBuilder b(l);
    b.fields({{"Customer", FieldType::String, 51}, {"OrderNumber", FieldType::String, 51}, {"Shipment.ID", FieldType::Long, 4},
        {"ShipDate", FieldType::Date, 4}, {"Orders.ID", FieldType::Long, 4}, {"ShipTo", FieldType::String, 51},
        {"ShipToAddress1", FieldType::String, 51}, {"ShipToAddress2", FieldType::String, 51},
        {"ShipToCity", FieldType::String, 51}, {"ShipToState", FieldType::String, 3}, {"ShipToZip", FieldType::String, 51},
        {"Invoiced", FieldType::Boolean, 2}, {"ItemNumber", FieldType::Long, 4}, {"ItemName", FieldType::String, 51},
        {"ItemDescription", FieldType::String, 251}, {"Quantity", FieldType::Number, 8}, {"Shipped", FieldType::Long, 4},
        {"PriceEach", FieldType::Number, 8}, {"PriceExt", FieldType::Number, 8}, {"CubesEach", FieldType::Number, 8},
        {"CubesExt", FieldType::Number, 8}, {"WeightEach", FieldType::Number, 8}, {"WeightExt", FieldType::Number, 8}});
    const auto cols = lk::columns(
        {{"#", "ItemNumber", 30, Format::Whole, true}, {"Item", "ItemName", 110}, {"Description", "ItemDescription", 170},
            {"Ordered", "Quantity", 40, Format::Whole, true}, {"Shipped", "Shipped", 40, Format::Whole, true},
            {"Price Each", "PriceEach", 62, Format::UnitMoney, true}, {"Price Ext.", "PriceExt", 62, Format::Money, true},
            {"Cubes", "CubesExt", 46, Format::Number2, true}, {"Weight", "WeightExt", 46, Format::Number2, true}});
    lk::pageHeader(b, l, QStringLiteral("SHIPMENT SEARCH"), false, cols, kLandscape);
    b.section(SectionKind::GroupHeader, 28, 0);
    b.field(QStringLiteral("GroupShipment"), QRectF(0, 3, 50, kLine), Format::Plain, bold(8)).source = QStringLiteral(
        "Shipment.ID");
    b.field(QStringLiteral("ShipDate"), QRectF(54, 3, 56, kLine), Format::Date);
    b.field(QStringLiteral("Customer"), QRectF(114, 3, 150, kLine), Format::Plain, bold(8));
    b.field(QStringLiteral("OrderNumber"), QRectF(268, 3, 90, kLine));
    b.field(QStringLiteral("Orders.ID"), QRectF(362, 3, 50, kLine));
    b.text(QStringLiteral("lblInvoiced"), QStringLiteral("Invoiced:"), QRectF(416, 3, 44, kLine), bold(7));
    b.field(QStringLiteral("Invoiced"), QRectF(462, 3, 30, kLine), Format::YesNo);
    b.field(QStringLiteral("ShipTo"), QRectF(54, 3 + kLine, 150, kLine));
    b.field(QStringLiteral("ShipToAddress1"), QRectF(208, 3 + kLine, 150, kLine));
    b.formula(QStringLiteral("ShipToCity"), {}, QRectF(362, 3 + kLine, 180, kLine)).source = QStringLiteral("ShipToCityLine");
    lk::detail(b, l, cols);
    lk::pageFooter(b, kLandscape);
    return l;
}

namespace {
// The program folder's logo.png, or nothing; never one of the database's files (a link),
// whose close would drop SQLite's locks.
QByteArray logo()
{
    // Looks for logo.png in the folder that holds the executable.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("logo.png"));
    if (db::isDatabaseFile(path))
        return {};
    QFile f(path);
    // A file that cannot be opened gives an empty array, just as a database file does. itemListing
    // treats either case as having no logo.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// A price list with one 104-high block per item: picture, name, growing description and five
// figures on the right. Above it sits a 96-high page header with a logo, five company lines and a
// right-aligned "PRICE LIST" title.
Layout itemListing()
{
    Layout l = start("Item Price List", HeaderStyle::Document);
    l.formulas.push_back({QStringLiteral("Dimensions"), &lk::dimensions});
    itemFields(l, {{"SpokenFor", FieldType::Long, 4}, {"Inactive", FieldType::Boolean, 2}, {"DateEntered", FieldType::Date, 4},
                      {"Height", FieldType::String, 51}, {"Width", FieldType::String, 51}, {"Depth", FieldType::String, 51},
                      {"EnteredBy", FieldType::String, 51}, {"ImageBlob", FieldType::Blob, 8}});
    LayoutBuilder b(l);
    b.section(SectionKind::PageHeader, 96);
    const QByteArray image = logo();
    // With a logo, its bytes are set on a 200 × 36 picture. Without one, a bold 16 text element
    // named LogoText is added, with empty text here.
    if (!image.isEmpty())
        b.picture(QStringLiteral("Logo"), QString(), QRectF(0, 0, 200, 36)).image = image;
    else
        b.text(QStringLiteral("LogoText"), QString(), QRectF(0, 0, 300, 22), bold(16));
    const char *company[] = {"CompanyAddress1", "CompanyCityLine", "CompanyPhoneFax", "CompanyWebsite", "CompanyEmail"};
    // The company lines start just under the 36-high logo. At kLine each they fall at 38, 49, 60,
    // 71 and 82, ending at 93, just above the rule at 94.
    double y = 38;
    for (const char *n : company) {
        b.text(QLatin1String(n), QString(), QRectF(0, y, 260, kLine), plain(8));
        y += kLine;
    }
    // The title runs from x 300 to 540, so its right edge meets kPortrait.
    b.text(QStringLiteral("Title"), QStringLiteral("PRICE LIST"), QRectF(300, 0, 240, 20),
        Style{14, true, Qt::AlignRight, false, false});
    b.line(QStringLiteral("lineHeader"), QRectF(0, 94, kPortrait, 0));
    b.section(SectionKind::Detail, 104);
    // The item picture is 96 square from y 4, ending at 100, above the rule at 102 and inside the
    // 104-high section.
    b.picture(QStringLiteral("ImageBlob"), QStringLiteral("ImageBlob"), QRectF(0, 4, 96, 96));
    b.field(QStringLiteral("Name"), QRectF(106, 4, 300, 14), Format::Plain, bold(11));
    b.field(QStringLiteral("Description"), QRectF(106, 20, 260, 40), Format::Plain, growing(8));
    // The figures on the right: captions whole, and room for dimensions such as "36 in x 80 in x 18 in".
    const char *captions[] = {"Dimensions:", "Cubes:", "Weight:", "FOB Price:", "Warehouse Price:"};
    const char *fields[] = {"Dimensions", "Cubes", "Weight", "FOBPrice", "WarehousePrice"};
    const Format formats[] = {Format::Plain, Format::Number2, Format::Number2, Format::Money, Format::Money};
    // The three arrays run in step and the bound 5 is their length. Row i sits at 20 + 13 × i,
    // giving 20, 33, 46, 59 and 72. Captions take x 370 to 444 and values take 448 to 540.
    for (int i = 0; i < 5; ++i) {
        const double ly = 20 + i * 13;
        b.text(QStringLiteral("lbl") + QLatin1String(fields[i]), QLatin1String(captions[i]), QRectF(370, ly, 74, kLine),
            Style{8, true, Qt::AlignRight, false, false});
        // Dimensions is the only figure that comes from a formula, the one registered as
        // "Dimensions", so it is built as an empty formula with that source. The other four are
        // plain fields.
        if (i == 0)
            b.formula(QStringLiteral("Dimensions"), {}, QRectF(448, ly, 92, kLine), Format::Plain, right(8))
                .source = QStringLiteral("Dimensions");
        else
            b.field(QLatin1String(fields[i]), QRectF(448, ly, 92, kLine), formats[i], right(8));
    }
    b.line(QStringLiteral("lineItem"), QRectF(0, 102, kPortrait, 0));
    lk::pageFooter(b, kPortrait);
    return l;
}

// A 80-high block per item, under a page header with no column headings. The left side shows
// picture, name, description, vendor, image name and dimensions. Eight captioned figures sit in
// two columns of four on the right.
Layout itemDetailReport()
{
    Layout l = start("Item Detail", HeaderStyle::Listing);
    l.formulas.push_back({QStringLiteral("Dimensions"), &lk::dimensions});
    itemFields(l, {{"Inactive", FieldType::Boolean, 2}, {"DateEntered", FieldType::Date, 4}, {"Height", FieldType::String, 51},
                      {"Width", FieldType::String, 51}, {"Depth", FieldType::String, 51}, {"EnteredBy", FieldType::String, 51},
                      {"ImageBlob", FieldType::Blob, 8}});
    LayoutBuilder b(l);
    // An empty column list: the rows are free-form, so there are no headings to line up.
    lk::pageHeader(b, l, QStringLiteral("ITEM DETAIL LISTING"), false, {}, kPortrait);
    b.section(SectionKind::Detail, 80);
    b.picture(QStringLiteral("ImageBlob"), QStringLiteral("ImageBlob"), QRectF(0, 4, 70, 70));
    b.field(QStringLiteral("Name"), QRectF(78, 4, 220, 12), Format::Plain, bold(9));
    b.field(QStringLiteral("Category"), QRectF(302, 4, 110, kLine));
    b.field(QStringLiteral("DateEntered"), QRectF(416, 4, 60, kLine), Format::Date);
    b.field(QStringLiteral("EnteredBy"), QRectF(480, 4, 60, kLine));
    b.field(QStringLiteral("Description"), QRectF(78, 18, 220, 22), Format::Plain, growing(8));
    b.field(QStringLiteral("Vendor"), QRectF(78, 42, 110, kLine));
    b.field(QStringLiteral("VendorPartNumber"), QRectF(192, 42, 106, kLine));
    b.field(QStringLiteral("Image"), QRectF(78, 54, 220, kLine));
    b.formula(QStringLiteral("Dimensions"), {}, QRectF(78, 66, 220, kLine)).source = QStringLiteral("Dimensions");
    struct Fig {
        const char *caption, *field;
        Format format;
    };
    const Fig figs[] = {{"Factory Cost:", "FactoryCost", Format::Money}, {"Landed Cost:", "LandedCost", Format::Money},
        {"Prev. Landed:", "LandedCostPrev", Format::Money}, {"FOB Price:", "FOBPrice", Format::Money},
        {"Warehouse:", "WarehousePrice", Format::Money}, {"Weight:", "Weight", Format::Number2},
        {"Cubes:", "Cubes", Format::Number2}, {"Reorder Pt.:", "ReorderPoint", Format::Whole}};
    // Figures 0 to 3 go in the column at x 302 and figures 4 to 7 in the one at 422. The row is 18
    // + 13 × (i % 4). For example Weight, i = 5, lands at x 422, y 31. The right column's values
    // end at 422 + 56 + 62 = 540.
    for (int i = 0; i < 8; ++i) {
        const double x = i < 4 ? 302 : 422, fy = 18 + (i % 4) * 13;
        b.text(QStringLiteral("lbl") + QLatin1String(figs[i].field), QLatin1String(figs[i].caption), QRectF(x, fy, 54, kLine),
            Style{7, true, Qt::AlignRight, false, false});
        b.field(QLatin1String(figs[i].field), QRectF(x + 56, fy, 62, kLine), figs[i].format, right(8));
    }
    // The item picture, 70 high from y 4, ends at 74. The rule at 78 closes the 80-high section.
    b.line(QStringLiteral("lineItem"), QRectF(0, 78, kPortrait, 0));
    lk::pageFooter(b, kPortrait);
    return l;
}

// Lists the sales orders for an item, one per row, with a footer total of open quantity. The Open
// column shows QtyOpen on every row, including orders whose status is not counted. The footer
// total sums QtyOpenCounted instead.
Layout itemNavSOReport()
{
    Layout l = start("Item Sales Orders", HeaderStyle::Listing);
    LayoutBuilder b(l);
    b.fields({{"ID", FieldType::Long, 4}, {"OrderNumber", FieldType::String, 51}, {"Customer", FieldType::String, 51},
        {"BillToPhone", FieldType::String, 51}, {"QtyOpen", FieldType::Number, 8}, {"OrderDate", FieldType::Date, 4},
        {"ShipDate", FieldType::String, 51}, {"ETA", FieldType::String, 51}, {"Terms", FieldType::String, 51},
        {"Status", FieldType::String, 51}, {"Total", FieldType::Number, 8}, {"SalesType", FieldType::String, 51},
        {"SalesRep", FieldType::Long, 4}, {"SubTotal", FieldType::Number, 8}, {"Freight", FieldType::Number, 8},
        {"Miscellaneous", FieldType::Number, 8}, {"Memo", FieldType::String, 256}, {"Username", FieldType::String, 51},
        {"Item", FieldType::Long, 4}});
    const auto cols = lk::columns({{"Order", "ID", 40}, {"Order No.", "OrderNumber", 66}, {"Customer", "Customer", 110},
        {"Phone", "BillToPhone", 66}, {"Date", "OrderDate", 52, Format::Date}, {"Status", "Status", 64},
        {"Open", "QtyOpen", 40, Format::Whole, true}, {"Sales Rep", "Username", 60}});
    // Void orders are listed with their status but count nowhere in the open total.
    l.formulas.push_back({QStringLiteral("QtyOpenCounted"), [](const RowContext &r) -> QVariant {
                              // The row's QtyOpen is returned only when ItemSearch::countsAsOpen
                              // accepts the Status text. Otherwise a null QVariant is returned,
                              // and that row adds nothing to the sum.
                              return ItemSearch::countsAsOpen(r.field(QStringLiteral("Status")).toString())
                                         ? r.field(QStringLiteral("QtyOpen"))
                                         : QVariant();
                          }});
    lk::pageHeader(b, l, QStringLiteral("ITEM SALES ORDERS"), true, cols, kPortrait);
    lk::detail(b, l, cols);
    // An 18-high footer holding a rule and a "Total open:" row from 3 to 14.
    b.section(SectionKind::ReportFooter, 18);
    b.line(QStringLiteral("lineTotals"), QRectF(0, 1, kPortrait, 0));
    b.text(QStringLiteral("lblTotals"), QStringLiteral("Total open:"), QRectF(0, 3, 100, kLine), bold(8));
    const Col &open = lk::column(cols, QStringLiteral("QtyOpen"));
    // The total is placed at the Open column's x and width and uses that column's format. This way
    // it prints under the figures it sums.
    b.total(QStringLiteral("TotalQtyOpen"), QStringLiteral("QtyOpenCounted"), -1, QRectF(open.x, 3, open.w, kLine), open.format,
        TotalOp::Sum, right(8, true));
    lk::pageFooter(b, kPortrait);
    return l;
}

} // namespace ReportLayouts
