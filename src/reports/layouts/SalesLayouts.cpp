// The receivables and sales analyses: customer statements, open invoices, sales by customer,
// location, rep and item, the sales order summaries and the quantities per item and month.
#include "platform/core/Money.h"
#include "platform/report/ReportDocument.h"
#include "reports/layouts/DocumentKit.h"
#include "reports/layouts/FieldKinds.h"
#include "reports/layouts/Layouts.h"

#include <optional>

using namespace report;

namespace ReportLayouts {

namespace {
// Heading, cell and total rows are 10 high and are mostly stacked 11 apart.
constexpr double kSalesLine = 10;
// The printable widths, in points, of portrait and landscape pages.
constexpr double kPortrait = 540, kLandscape = 720;

// Every analysis cell uses 7-point text; headings and totals are the bold form.
Style cellStyle(bool isRight, bool isBold = false)
{
    return Style{7, isBold, isRight ? Qt::AlignRight : Qt::AlignLeft, false, false};
}

// This Col has no x. headingRow, valueRow and columnIn each add widths plus a 2-point gap in list
// order, so all three place a given column at the same x.
struct Col {
    QString heading, field; // field: a field or a named formula (also the element's name)
    double w;
    Format format = Format::Plain;
    bool right = false;
};

// One figure that a footer sums. The default innermost of 99 lets every group level show it.
struct Sum {
    QString field;
    QString oncePer;    // summed once per run of this field's value
    int innermost = 99; // deepest group level that shows it
};

// Describes a grouped analysis. analysis() turns it into a layout with a page header, group
// headers and footers, a detail line, a report footer, a page footer and continuation headers.
struct Analysis {
    QString name, title;
    HeaderStyle style = HeaderStyle::Listing;
    bool landscape = true;
    std::vector<FieldDef> fields;
    QStringList groups;         // key fields, outermost first
    QStringList groupCaptions;  // "Customer:"
    QStringList groupNames;     // the field a group header shows, where it is not the key
    std::vector<Col> groupCols; // shown in the innermost group header
    std::vector<Col> cols;      // one detail line
    std::vector<Sum> sums;
    QStringList headerTexts; // texts the procedure sets, captioned, under the title
    QStringList headerCaptions;
    std::vector<NamedFormula> formulas;
};

double widthOf(const Analysis &a)
{
    return a.landscape ? kLandscape : kPortrait;
}

// Company texts on the left, the title on the right, the procedure's texts under it.
void pageHeader(LayoutBuilder &b, HeaderStyle style, const QString &titleText, double width, const QStringList &texts,
    const QStringList &captions, double height)
{
    b.section(SectionKind::PageHeader, height);
    QStringList company{QStringLiteral("CompanyName"), QStringLiteral("CompanyAddress1"), QStringLiteral("CompanyCityLine")};
    // Only the Listing style adds the phone and website line. Document and ShortListing print
    // three company lines.
    if (style == HeaderStyle::Listing)
        company << QStringLiteral("CompanyPhoneWebsite");
    double y = 0;
    for (const QString &c : company) {
        const bool name = c == QLatin1String("CompanyName");
        b.text(c, QString(), QRectF(0, y, 280, name ? 13 : 10), name ? bold(10) : plain(8));
        y += name ? 13 : 10;
    }
    // The title is right-aligned in the last 340 points.
    b.text(QStringLiteral("Title"), titleText, QRectF(width - 340, 0, 340, 16), Style{12, true, Qt::AlignRight, false, false});
    y = 18;
    // Each text row starts 18 down and is 11 apart. The caption is right-aligned in 160 points
    // from width − 340, and the value starts at width − 176. In landscape that places captions at
    // 380 to 540 and values at 544 to 720. captions.value(i) gives an empty caption when captions
    // run short.
    for (int i = 0; i < texts.size(); ++i) {
        b.text(QStringLiteral("lbl") + texts[i], captions.value(i), QRectF(width - 340, y, 160, kSalesLine),
            Style{8, true, Qt::AlignRight, false, false});
        b.text(texts[i], QString(), QRectF(width - 176, y, 176, kSalesLine), plain(8));
        y += 11;
    }
}

// Element names are the prefix plus the field, which keeps the group and line heading rows apart
// when both show a column.
void headingRow(LayoutBuilder &b, const std::vector<Col> &cols, double y, const QString &prefix)
{
    double x = 0;
    for (const Col &c : cols) {
        b.text(prefix + c.field, c.heading, QRectF(x, y, c.w, kSalesLine), cellStyle(c.right, true));
        x += c.w + 2;
    }
}

void valueRow(LayoutBuilder &b, const std::vector<Col> &cols, double y, bool isBold = false)
{
    double x = 0;
    for (const Col &c : cols) {
        // The source is set to the column's field, so a column naming a formula, such as
        // OpenAmount or Margin, shows that formula's value.
        b.field(c.field, QRectF(x, y, c.w, kSalesLine), c.format, cellStyle(c.right, isBold)).source = c.field;
        x += c.w + 2;
    }
}

// The column of that field among the columns: its x and column.
std::optional<std::pair<double, Col>> columnIn(const std::vector<Col> &cols, const QString &field)
{
    double x = 0;
    for (const Col &c : cols) {
        if (c.field == field)
            return std::make_pair(x, c);
        x += c.w + 2;
    }
    return std::nullopt;
}

// The sums of a footer, each under its column: those of the group's own figures on the
// first line, under the group headings, and those of the line columns on the next, as the
// two rows of headings stand. Returns the number of lines.
int sumRows(LayoutBuilder &b, const Analysis &a, int level, const QString &suffix, double y)
{
    int lines = 0;
    // The first pass places sums that appear only among the group columns. The second places those
    // of the line columns, one row lower when the first pass placed any.
    for (const bool groupFigures : {true, false}) {
        bool any = false;
        for (const Sum &s : a.sums) {
            // The report level (-1) shows every sum. A group footer skips a sum whose innermost
            // level is above it. With innermost 0, a sum shows under level 0 and the report but
            // not under level 1.
            if (level >= 0 && level > s.innermost)
                continue;
            const auto inLine = columnIn(a.cols, s.field);
            // A field in both column rows is placed under its line column only, in the second
            // pass.
            const auto col = groupFigures ? (inLine ? std::nullopt : columnIn(a.groupCols, s.field)) : inLine;
            if (!col)
                continue;
            // The vertical position is y + lines × 11, so with no group-figure sums the line sums
            // take the first row.
            Element &e = b.total(s.field + suffix, s.field, level, QRectF(col->first, y + lines * 11, col->second.w, kSalesLine),
                col->second.format, TotalOp::Sum, cellStyle(true, true));
            e.oncePer = s.oncePer;
            any = true;
        }
        lines += any ? 1 : 0;
    }
    return lines;
}

// "<the group's value> (continued)": where a group goes on to another page.
Formula continued(const QString &field)
{
    return
        [field](const RowContext &r) -> QVariant { return QString(r.field(field).toString() + QStringLiteral(" (continued)")); };
}

// The page header holds both heading rows. Group headers come outermost first, then the detail
// line, then group footers innermost first, the report footer, the page footer, and a continuation
// header for each group.
Layout analysis(const Analysis &a)
{
    Layout l;
    l.name = a.name;
    l.title = a.title;
    l.headerStyle = a.style;
    if (a.landscape)
        l.orientation = QPageLayout::Landscape;
    l.fields = a.fields;
    l.groups = a.groups;
    l.formulas = a.formulas;
    LayoutBuilder b(l);
    const double width = widthOf(a);
    // The header texts need up to 11 points each from y 18, with at least 3 rows reserved. For
    // example, 1 or 3 texts give top 53, and 4 texts give 64.
    const double top = 20 + 11 * std::max<qsizetype>(a.headerTexts.size(), 3);
    const double headingRows = a.groupCols.empty() ? 1 : 2;
    // For example, two heading rows under top 53 make the header 53 + 22 + 4 = 79 high.
    pageHeader(b, a.style, a.title.toUpper(), width, a.headerTexts, a.headerCaptions, top + headingRows * 11 + 4);
    if (!a.groupCols.empty())
        headingRow(b, a.groupCols, top, QStringLiteral("hdr"));
    // With group columns, the line headings move down one row and take the hdrLine prefix, so
    // their names cannot collide with the group headings named hdr.
    headingRow(b, a.cols, top + (headingRows - 1) * 11, a.groupCols.empty() ? QStringLiteral("hdr") : QStringLiteral("hdrLine"));
    b.line(QStringLiteral("lineHeadings"), QRectF(0, top + headingRows * 11 + 1, width, 0));

    // With no groups, inner is -1 and the group loops add nothing.
    const int inner = int(a.groups.size()) - 1;
    // A group shows its groupNames entry when there is one, and otherwise its key field. For
    // example, the sales-by-rep layout groups on RepID but shows Name.
    const auto shown = [&a](int g) { return a.groupNames.value(g).isEmpty() ? a.groups[g] : a.groupNames[g]; };
    for (int g = 0; g <= inner; ++g) {
        // Only the innermost group header carries the group's own figures, which is why it is 26
        // high instead of 14.
        const bool figures = g == inner && !a.groupCols.empty();
        b.section(SectionKind::GroupHeader, figures ? 26 : 14, g);
        // Each nesting level indents its caption and value by 10 points.
        b.text(QStringLiteral("lblGroup") + a.groups[g], a.groupCaptions.value(g), QRectF(g * 10.0, 2, 70, 11), bold(8));
        b.field(QStringLiteral("grp") + a.groups[g], QRectF(g * 10.0 + 72, 2, 300, 11), Format::Plain, bold(8)).source = shown(g);
        if (figures)
            valueRow(b, a.groupCols, 14, true);
    }
    b.section(SectionKind::Detail, kSalesLine + 1);
    valueRow(b, a.cols, 0);
    for (int g = inner; g >= 0; --g) {
        b.section(SectionKind::GroupFooter, 18, g);
        b.line(QStringLiteral("lineSum") + a.groups[g], QRectF(width / 2, 1, width / 2, 0));
        b.text(QStringLiteral("lblSum") + a.groups[g], QStringLiteral("Total:"), QRectF(0, 4, 60, kSalesLine), bold(7));
        // An 18-high footer fits one sum row, and each further row adds 11. Two rows give 29; zero
        // rows leave it at 18.
        b.current().height += 11 * std::max(0, sumRows(b, a, g, QStringLiteral("Sum") + a.groups[g], 4) - 1);
    }
    b.section(SectionKind::ReportFooter, 20);
    b.line(QStringLiteral("lineReport"), QRectF(0, 1, width, 0));
    b.text(QStringLiteral("lblReportTotal"), QStringLiteral("Report Total:"), QRectF(0, 5, 80, kSalesLine), bold(7));
    // Passing -1 as the level puts every sum in the report footer, whatever its innermost level.
    b.current().height += 11 * std::max(0, sumRows(b, a, -1, QStringLiteral("Report"), 5) - 1);
    b.section(SectionKind::PageFooter, 18);
    b.pageNumber(QStringLiteral("PageNumber"), QRectF(width - 160, 4, 160, 11), right(8));
    // Where a group goes on to another page: its caption and name, "continued".
    for (int g = 0; g <= inner; ++g) {
        b.section(SectionKind::GroupHeader, 14, g);
        b.current().continuation = true;
        b.text(QStringLiteral("contLblGroup") + a.groups[g], a.groupCaptions.value(g), QRectF(g * 10.0, 2, 70, 11), bold(8));
        // The continuation value is 400 wide, against 300 for the group value, leaving room for
        // the " (continued)" suffix.
        b.formula(QStringLiteral("contGroup") + a.groups[g], continued(shown(g)), QRectF(g * 10.0 + 72, 2, 400, 11),
            Format::Plain, bold(8));
    }
    return l;
}

// Built once and kept for the whole run. Callers copy it through concat, putting Customer in
// front.
const std::vector<FieldDef> &invoiceFields()
{
    static const std::vector<FieldDef> f{{QStringLiteral("ID"), L, 4}, {QStringLiteral("InvoiceDate"), D, 4},
        {QStringLiteral("Subtotal"), N, 8}, {QStringLiteral("Freight"), N, 8}, {QStringLiteral("Miscellaneous"), N, 8},
        {QStringLiteral("Discount"), N, 8}, {QStringLiteral("Tax"), N, 8}, {QStringLiteral("Total"), N, 8},
        {QStringLiteral("Order"), L, 4}, {QStringLiteral("Shipment"), L, 4}};
    return f;
}

// TotalCost and Paid are not among invoiceFields, so every layout using these columns appends them
// itself.
std::vector<Col> invoiceCols()
{
    return {{QStringLiteral("Invoice"), QStringLiteral("ID"), 40},
        {QStringLiteral("Date"), QStringLiteral("InvoiceDate"), 44, Format::Date},
        {QStringLiteral("Order"), QStringLiteral("Order"), 36}, {QStringLiteral("Shipment"), QStringLiteral("Shipment"), 36},
        {QStringLiteral("Subtotal"), QStringLiteral("Subtotal"), 56, Format::Money, true},
        {QStringLiteral("Freight"), QStringLiteral("Freight"), 56, Format::Money, true},
        {QStringLiteral("Misc."), QStringLiteral("Miscellaneous"), 56, Format::Money, true},
        {QStringLiteral("Disc."), QStringLiteral("Discount"), 30, Format::Percent, true},
        {QStringLiteral("Tax"), QStringLiteral("Tax"), 30, Format::Percent, true},
        {QStringLiteral("Total"), QStringLiteral("Total"), 56, Format::Money, true},
        {QStringLiteral("Cost"), QStringLiteral("TotalCost"), 56, Format::Money, true},
        {QStringLiteral("Paid"), QStringLiteral("Paid"), 56, Format::Money, true}};
}

// Discount and Tax are left out because they are percentages. The other six are summed.
std::vector<Sum> invoiceSums(const QString &oncePer = {}, int innermost = 99)
{
    std::vector<Sum> s;
    for (const char *f : {"Subtotal", "Freight", "Miscellaneous", "Total", "TotalCost", "Paid"})
        s.push_back({QLatin1String(f), oncePer, innermost});
    return s;
}

std::vector<FieldDef> concat(std::vector<FieldDef> a, const std::vector<FieldDef> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Begin and end date texts, with their captions, shared by most analyses' headers.
const QStringList kRange{QStringLiteral("BeginDate"), QStringLiteral("EndDate")};
const QStringList kRangeCaptions{QStringLiteral("Begin Date:"), QStringLiteral("End Date:")};
} // namespace

// Built by hand rather than through analysis() because it needs running balances and a new page
// per customer. Builder calls come in the section order that the numbered comments give.
Layout customerStatements()
{
    Layout l;
    l.name = QStringLiteral("crptCustomerStatements");
    l.title = QStringLiteral("Customer Statement");
    l.headerStyle = HeaderStyle::Document;
    LayoutBuilder b(l);
    b.fields({{QStringLiteral("BeginInvoiced"), N, 8}, {QStringLiteral("BeginPaid"), N, 8}, {QStringLiteral("Customer"), S, 51},
        {QStringLiteral("BillTo"), S, 51}, {QStringLiteral("Address1"), S, 51}, {QStringLiteral("Address2"), S, 51},
        {QStringLiteral("City"), S, 51}, {QStringLiteral("State"), S, 3}, {QStringLiteral("Zip"), S, 51},
        {QStringLiteral("Phone"), S, 51}, {QStringLiteral("Contact"), S, 51}, {QStringLiteral("ID"), S, 51},
        {QStringLiteral("OrderNumber"), S, 51}, {QStringLiteral("Date"), D, 4}, {QStringLiteral("Due"), D, 4},
        {QStringLiteral("Term"), S, 51}, {QStringLiteral("Total"), N, 8}, {QStringLiteral("Memo"), S, 256}});
    l.groups = {QStringLiteral("Customer")};
    // The balance brought forward, nulls as 0; the ending balance adds the customer's rows.
    l.formulas.push_back({QStringLiteral("BalanceForward"), [](const RowContext &r) -> QVariant {
                              return kit::moneyDifference(r, QStringLiteral("BeginInvoiced"), {QStringLiteral("BeginPaid")});
                          }});
    // CustomerTotal is the hidden group-footer total defined below, so the name must match. For
    // example, a forward balance of 300 and rows of 100 and −50 give 350.
    l.formulas.push_back({QStringLiteral("EndingBalance"), [](const RowContext &r) -> QVariant {
                              return (Money::fromVariant(r.formula(QStringLiteral("BalanceForward")))
                                      + Money::fromVariant(r.total(QStringLiteral("CustomerTotal"))))
                                  .toDouble();
                          }});
    // RunningTotal is the hidden running sum in the detail section. With the same figures the
    // balances read 400, then 350.
    l.formulas.push_back({QStringLiteral("RunningBalance"), [](const RowContext &r) -> QVariant {
                              return (Money::fromVariant(r.formula(QStringLiteral("BalanceForward")))
                                      + Money::fromVariant(r.total(QStringLiteral("RunningTotal"))))
                                  .toDouble();
                          }});

    // 1: page header with the company, the title and the period.
    b.section(SectionKind::PageHeader, 64);
    kit::companyTexts(b);
    kit::title(b, QStringLiteral("STATEMENT"));
    b.text(QStringLiteral("lblPeriod"), QStringLiteral("Period:"), QRectF(300, 26, 60, 11),
        Style{8, true, Qt::AlignRight, false, false});
    b.text(QStringLiteral("Period"), QString(), QRectF(364, 26, 176, 11), plain(8));
    // 2, 3, 4: report header and footer (empty) and the page footer.
    b.section(SectionKind::ReportHeader, 0);
    b.section(SectionKind::ReportFooter, 0);
    b.section(SectionKind::PageFooter, 18);
    b.pageNumber(QStringLiteral("PageNumber"), QRectF(kPortrait - 160, 4, 160, 11), right(8));
    // 5: the customer's statement starts: bill-to block, balance forward and the headings.
    b.section(SectionKind::GroupHeader, 132, 0);
    // Each customer's statement starts on a new page, with page numbers restarting from it.
    b.current().newPageBefore = true;
    b.current().resetPageNumbers = true;
    kit::address(b,
        {QStringLiteral("Bill To:"), {QStringLiteral("BillTo"), QStringLiteral("Address1"), QStringLiteral("Address2")},
            QStringLiteral("City"), QStringLiteral("State"), QStringLiteral("Zip"), QStringLiteral("CityLine"),
            {QStringLiteral("Phone"), QStringLiteral("Contact")}},
        20, 4, 260);
    b.text(QStringLiteral("lblCustomer"), QStringLiteral("Customer:"), QRectF(300, 4, 60, 11),
        Style{8, true, Qt::AlignRight, false, false});
    b.field(QStringLiteral("grpCustomer"), QRectF(364, 4, 176, 11), Format::Plain, plain(8)).source = QStringLiteral("Customer");
    b.text(QStringLiteral("lblBalanceForward"), QStringLiteral("Balance Forward"), QRectF(300, 90, 150, 11),
        Style{8, true, Qt::AlignRight, false, false});
    b.field(QStringLiteral("BalanceForward"), QRectF(460, 90, 80, 11), Format::Money, right(8, true)).source = QStringLiteral(
        "BalanceForward");
    // The column headings, under the customer's block and again where the statement goes on.
    const auto headings = [&b](double y, const QString &prefix) {
        struct H {
            const char *text;
            double x, w;
            bool right;
        };
        const H heads[] = {{"Date", 0, 48, false}, {"Invoice", 50, 40, false}, {"Your Order", 92, 70, false},
            {"Due", 164, 48, false}, {"Terms", 214, 70, false}, {"Memo", 286, 110, false}, {"Amount", 398, 68, true},
            {"Balance", 470, 70, true}};
        // Element names drop spaces, so "Your Order" becomes hdrYourOrder. The "cont" prefix keeps
        // the repeated headings' names distinct.
        for (const H &h : heads)
            b.text(prefix + QStringLiteral("hdr") + QString::fromLatin1(h.text).remove(QLatin1Char(' ')), QLatin1String(h.text),
                QRectF(h.x, y, h.w, 11), Style{8, true, h.right ? Qt::AlignRight : Qt::AlignLeft, false, false});
        b.line(prefix + QStringLiteral("lineHeadings"), QRectF(0, y + 13, kPortrait, 0));
    };
    headings(112, QString());
    // 6: one invoice, payment or adjustment.
    b.section(SectionKind::Detail, 12);
    b.field(QStringLiteral("Date"), QRectF(0, 1, 48, 10), Format::Date, cellStyle(false));
    b.field(QStringLiteral("ID"), QRectF(50, 1, 40, 10), Format::Plain, cellStyle(false));
    b.field(QStringLiteral("OrderNumber"), QRectF(92, 1, 70, 10), Format::Plain, cellStyle(false));
    b.field(QStringLiteral("Due"), QRectF(164, 1, 48, 10), Format::Date, cellStyle(false));
    b.field(QStringLiteral("Term"), QRectF(214, 1, 70, 10), Format::Plain, cellStyle(false));
    b.field(QStringLiteral("Memo"), QRectF(286, 1, 110, 10), Format::Plain, cellStyle(false));
    b.field(QStringLiteral("Total"), QRectF(398, 1, 68, 10), Format::Money, cellStyle(true));
    // Hidden, with an empty rectangle. It only feeds RunningBalance, on each row.
    b.total(QStringLiteral("RunningTotal"), QStringLiteral("Total"), 0, QRectF(), Format::Money, TotalOp::RunningSum).hidden = true;
    b.field(QStringLiteral("Balance"), QRectF(470, 1, 70, 10), Format::Money, cellStyle(true)).source = QStringLiteral(
        "RunningBalance");
    // 7: the ending balance.
    b.section(SectionKind::GroupFooter, 24, 0);
    // Hidden. It gives EndingBalance the level-0 sum of Total.
    b.total(QStringLiteral("CustomerTotal"), QStringLiteral("Total"), 0, QRectF(), Format::Money).hidden = true;
    b.line(QStringLiteral("lineEnding"), QRectF(380, 2, 160, 0));
    b.text(QStringLiteral("lblEndingBalance"), QStringLiteral("Ending Balance"), QRectF(300, 6, 150, 11),
        Style{9, true, Qt::AlignRight, false, false});
    b.field(QStringLiteral("EndingBalance"), QRectF(456, 6, 84, 11), Format::Money, right(9, true)).source = QStringLiteral(
        "EndingBalance");
    // 8: at the top of each further page of a customer's statement: whose it is, and the headings.
    b.section(SectionKind::GroupHeader, 38, 0);
    b.current().continuation = true;
    b.text(QStringLiteral("contLblCustomer"), QStringLiteral("Customer:"), QRectF(0, 4, 50, 11), bold(8));
    b.formula(
        QStringLiteral("contCustomer"), continued(QStringLiteral("Customer")), QRectF(54, 4, 486, 11), Format::Plain, bold(8));
    // In the 38-high continuation header, the headings sit at y 20, under the continued customer
    // name.
    headings(20, QStringLiteral("cont"));
    return l;
}

Layout openInvoices()
{
    Analysis a;
    a.name = QStringLiteral("crptOpenInvoices");
    a.title = QStringLiteral("Open Invoices");
    // In ShortListing style the header gets three company lines.
    a.style = HeaderStyle::ShortListing;
    a.fields = {{QStringLiteral("Customer"), S, 51}, {QStringLiteral("ID"), L, 4}, {QStringLiteral("OrderNumber"), S, 51},
        {QStringLiteral("InvoiceDate"), D, 4}, {QStringLiteral("DueDate"), D, 4}, {QStringLiteral("TermName"), S, 51},
        {QStringLiteral("Total"), N, 8}, {QStringLiteral("MemoField"), S, 256}, {QStringLiteral("Paid"), N, 8}};
    a.groups = {QStringLiteral("Customer")};
    a.groupCaptions = {QStringLiteral("Customer:")};
    a.formulas.push_back({QStringLiteral("OpenAmount"), [](const RowContext &r) -> QVariant {
                              return kit::moneyDifference(r, QStringLiteral("Total"), {QStringLiteral("Paid")});
                          }});
    a.cols = {{QStringLiteral("Invoice"), QStringLiteral("ID"), 40}, {QStringLiteral("Order"), QStringLiteral("OrderNumber"), 70},
        {QStringLiteral("Date"), QStringLiteral("InvoiceDate"), 46, Format::Date},
        {QStringLiteral("Due"), QStringLiteral("DueDate"), 46, Format::Date},
        {QStringLiteral("Terms"), QStringLiteral("TermName"), 60},
        {QStringLiteral("Total"), QStringLiteral("Total"), 58, Format::Money, true},
        {QStringLiteral("Paid"), QStringLiteral("Paid"), 58, Format::Money, true},
        {QStringLiteral("Open"), QStringLiteral("OpenAmount"), 58, Format::Money, true},
        {QStringLiteral("Memo"), QStringLiteral("MemoField"), 260}};
    // OpenAmount is a formula, but it is summed like a field under its own column.
    a.sums = {{QStringLiteral("Total")}, {QStringLiteral("Paid")}, {QStringLiteral("OpenAmount")}};
    a.headerTexts = {QStringLiteral("AsOfDate")};
    a.headerCaptions = {QStringLiteral("As Of:")};
    Layout l = analysis(a);
    // Still open on the day: the open amount is not 0 in cents (credits stay).
    l.filter = [](const RowContext &r) { return !Money::fromVariant(r.formula(QStringLiteral("OpenAmount"))).sameCents(Money()); };
    return l;
}

Layout salesByCustomer()
{
    Analysis a;
    a.name = QStringLiteral("crptSalesByCustomer");
    a.title = QStringLiteral("Sales By Customer");
    a.fields = concat({{QStringLiteral("Customer"), S, 51}}, invoiceFields());
    a.fields.push_back({QStringLiteral("TotalCost"), N, 8});
    a.fields.push_back({QStringLiteral("Paid"), N, 8});
    a.groups = {QStringLiteral("Customer")};
    a.groupCaptions = {QStringLiteral("Customer:")};
    a.cols = invoiceCols();
    a.sums = invoiceSums();
    a.headerTexts = kRange + QStringList{QStringLiteral("LocationText")};
    a.headerCaptions = kRangeCaptions + QStringList{QStringLiteral("Location:")};
    return analysis(a);
}

Layout salesByCustomerDetail()
{
    Analysis a;
    a.name = QStringLiteral("crptSalesByCustomerDetail");
    a.title = QStringLiteral("Sales By Customer Detail");
    a.fields = concat({{QStringLiteral("Customer"), S, 51}}, invoiceFields());
    for (const FieldDef &f : std::vector<FieldDef>{{QStringLiteral("TotalCost"), N, 8}, {QStringLiteral("Paid"), N, 8},
             {QStringLiteral("ItemNumber"), L, 4}, {QStringLiteral("ItemName"), S, 51}, {QStringLiteral("Description"), S, 256},
             {QStringLiteral("Qty"), L, 4}, {QStringLiteral("PriceEach"), N, 8}, {QStringLiteral("CostEach"), N, 8},
             {QStringLiteral("PriceExt"), N, 8}, {QStringLiteral("CostExt"), N, 8}})
        a.fields.push_back(f);
    // One row per invoice line, grouped by customer and then invoice. The invoice's figures show
    // once, in the invoice header, through groupCols.
    a.groups = {QStringLiteral("Customer"), QStringLiteral("ID")};
    a.groupCaptions = {QStringLiteral("Customer:"), QStringLiteral("Invoice:")};
    a.groupCols = invoiceCols();
    a.cols = {{QStringLiteral("Line"), QStringLiteral("ItemNumber"), 30},
        {QStringLiteral("Item"), QStringLiteral("ItemName"), 100},
        {QStringLiteral("Description"), QStringLiteral("Description"), 200},
        {QStringLiteral("Qty"), QStringLiteral("Qty"), 36, Format::Whole, true},
        {QStringLiteral("Price"), QStringLiteral("PriceEach"), 56, Format::UnitMoney, true},
        {QStringLiteral("Cost"), QStringLiteral("CostEach"), 56, Format::Money, true},
        {QStringLiteral("Price Ext."), QStringLiteral("PriceExt"), 56, Format::Money, true},
        {QStringLiteral("Cost Ext."), QStringLiteral("CostExt"), 56, Format::Money, true}};
    // The invoice figures once per invoice, under the customer and the report.
    a.sums = invoiceSums(QStringLiteral("ID"), 0);
    // The line extensions are summed at every level. They sit under the line columns, on the
    // footer's second row.
    a.sums.push_back({QStringLiteral("PriceExt")});
    a.sums.push_back({QStringLiteral("CostExt")});
    a.headerTexts = kRange + QStringList{QStringLiteral("LocationText")};
    a.headerCaptions = kRangeCaptions + QStringList{QStringLiteral("Location:")};
    return analysis(a);
}

Layout salesByCustomerLocation()
{
    Analysis a;
    a.name = QStringLiteral("crptSalesByCustomerLocation");
    a.title = QStringLiteral("Sales By Customer and Location");
    a.fields = concat({{QStringLiteral("Customer"), S, 51}}, invoiceFields());
    a.fields.push_back({QStringLiteral("Location"), S, 51});
    a.fields.push_back({QStringLiteral("TotalCost"), N, 8});
    a.fields.push_back({QStringLiteral("Paid"), N, 8});
    // Two groups without group columns: every figure is on the detail line and is summed in each
    // footer.
    a.groups = {QStringLiteral("Customer"), QStringLiteral("Location")};
    a.groupCaptions = {QStringLiteral("Customer:"), QStringLiteral("Location:")};
    a.cols = invoiceCols();
    a.sums = invoiceSums();
    a.headerTexts = kRange;
    a.headerCaptions = kRangeCaptions;
    return analysis(a);
}

namespace {
Layout salesByRepLayout(bool redacted)
{
    Analysis a;
    a.name = redacted ? QStringLiteral("crptSalesByRepRedacted") : QStringLiteral("crptSalesByRep");
    a.title = QStringLiteral("Sales By Rep");
    a.fields = concat({{QStringLiteral("Name"), S, 51}, {QStringLiteral("Customer"), S, 51}}, invoiceFields());
    a.fields.push_back({QStringLiteral("TotalCost"), N, 8});
    a.fields.push_back({QStringLiteral("Paid"), N, 8});
    // Reps are told apart by their number (two may share a name); the header shows the name.
    a.fields.push_back({QStringLiteral("RepID"), L, 4});
    a.groups = {QStringLiteral("RepID"), QStringLiteral("Customer")};
    a.groupNames = {QStringLiteral("Name")};
    a.groupCaptions = {QStringLiteral("Sales Rep:"), QStringLiteral("Customer:")};
    a.cols = invoiceCols();
    a.sums = invoiceSums();
    if (redacted) {
        // std::erase_if removes the cost column and its sum, so the Paid column moves left by 58
        // points.
        std::erase_if(a.cols, [](const Col &c) { return c.field == QLatin1String("TotalCost"); });
        std::erase_if(a.sums, [](const Sum &s) { return s.field == QLatin1String("TotalCost"); });
    } else {
        a.formulas.push_back({QStringLiteral("Margin"), [](const RowContext &r) -> QVariant {
                                  return kit::moneyDifference(r, QStringLiteral("Subtotal"), {QStringLiteral("TotalCost")});
                              }});
        // Appended last, so Margin sits to the right of Paid and is summed at every level.
        a.cols.push_back({QStringLiteral("Margin"), QStringLiteral("Margin"), 56, Format::Money, true});
        a.sums.push_back({QStringLiteral("Margin")});
    }
    a.headerTexts = kRange;
    a.headerCaptions = kRangeCaptions;
    return analysis(a);
}
} // namespace

Layout salesByRep()
{
    return salesByRepLayout(false);
}
Layout salesByRepRedacted()
{
    return salesByRepLayout(true);
}

Layout salesByItem()
{
    Analysis a;
    a.name = QStringLiteral("crptSalesByItem");
    a.title = QStringLiteral("Sales By Item");
    a.fields = {{QStringLiteral("Customer"), S, 51}, {QStringLiteral("Item"), L, 4}, {QStringLiteral("ItemName"), S, 51},
        {QStringLiteral("Description"), S, 256}, {QStringLiteral("Vendor"), S, 51}, {QStringLiteral("QtyShipped"), L, 4},
        {QStringLiteral("CostEach"), N, 8}, {QStringLiteral("CostExt"), N, 8}, {QStringLiteral("PriceEach"), N, 8},
        {QStringLiteral("PriceExt"), N, 8}, {QStringLiteral("ID"), L, 4}, {QStringLiteral("InvoiceDate"), D, 4},
        {QStringLiteral("Discount"), N, 8}, {QStringLiteral("Order"), L, 4}, {QStringLiteral("Shipment"), L, 4}};
    // Rows are grouped by ItemName, so the group header shows the name itself.
    a.groups = {QStringLiteral("ItemName")};
    a.groupCaptions = {QStringLiteral("Item:")};
    a.cols = {{QStringLiteral("Customer"), QStringLiteral("Customer"), 130},
        {QStringLiteral("Invoice"), QStringLiteral("ID"), 40},
        {QStringLiteral("Date"), QStringLiteral("InvoiceDate"), 44, Format::Date},
        {QStringLiteral("Order"), QStringLiteral("Order"), 36}, {QStringLiteral("Shipment"), QStringLiteral("Shipment"), 36},
        {QStringLiteral("Disc."), QStringLiteral("Discount"), 30, Format::Percent, true},
        {QStringLiteral("Qty"), QStringLiteral("QtyShipped"), 40, Format::Whole, true},
        {QStringLiteral("Cost"), QStringLiteral("CostEach"), 56, Format::Money, true},
        {QStringLiteral("Price"), QStringLiteral("PriceEach"), 56, Format::UnitMoney, true},
        {QStringLiteral("Cost Ext."), QStringLiteral("CostExt"), 56, Format::Money, true},
        {QStringLiteral("Price Ext."), QStringLiteral("PriceExt"), 56, Format::Money, true}};
    a.sums = {{QStringLiteral("QtyShipped")}, {QStringLiteral("CostExt")}, {QStringLiteral("PriceExt")}};
    a.headerTexts = kRange;
    a.headerCaptions = kRangeCaptions;
    return analysis(a);
}

namespace {
std::vector<FieldDef> orderFields()
{
    // The field list for both order summaries. Per-line fields are appended only in the detail
    // variant.
    std::vector<FieldDef> f{{QStringLiteral("ID"), L, 4}, {QStringLiteral("OrderNumber"), S, 51},
        {QStringLiteral("OrderDate"), D, 4}, {QStringLiteral("ShipDate"), S, 51}, {QStringLiteral("RequestedShipDate"), S, 51},
        {QStringLiteral("ETA"), S, 51}, {QStringLiteral("Name"), S, 76}};
    for (const char *n : {"Address1", "Address2", "City"})
        f.push_back({QLatin1String(n), S, 51});
    f.push_back({QStringLiteral("State"), S, 3});
    f.push_back({QStringLiteral("Zip"), S, 51});
    f.push_back({QStringLiteral("Phone"), S, 51});
    for (const char *n : {"ShipTo", "ShipToAddress1", "ShipToAddress2", "ShipToCity"})
        f.push_back({QLatin1String(n), S, 51});
    f.push_back({QStringLiteral("ShipToState"), S, 3});
    for (const char *n : {"ShipToZip", "ShipToContact", "ShipToPhone", "BillTo", "BillToAddress1", "BillToAddress2", "BillToCity"})
        f.push_back({QLatin1String(n), S, 51});
    f.push_back({QStringLiteral("BillToState"), S, 3});
    for (const char *n : {"BillToZip", "BillToPhone", "BillToContact", "Terms", "Status"})
        f.push_back({QLatin1String(n), S, 51});
    f.push_back({QStringLiteral("Memo"), S, 256});
    for (const char *n : {"ShipMethod", "SalesType", "Rep"})
        f.push_back({QLatin1String(n), S, 51});
    for (const char *n : {"TotalCost", "Subtotal", "Freight", "Miscellaneous", "DiscountPercent", "TaxPercent", "Total"})
        f.push_back({QLatin1String(n), N, 8});
    return f;
}

std::vector<Col> orderCols()
{
    return {{QStringLiteral("Order"), QStringLiteral("ID"), 40}, {QStringLiteral("Reference"), QStringLiteral("OrderNumber"), 70},
        {QStringLiteral("Date"), QStringLiteral("OrderDate"), 44, Format::Date},
        {QStringLiteral("Status"), QStringLiteral("Status"), 44}, {QStringLiteral("Ship Date"), QStringLiteral("ShipDate"), 50},
        {QStringLiteral("Rep"), QStringLiteral("Rep"), 80},
        {QStringLiteral("Subtotal"), QStringLiteral("Subtotal"), 56, Format::Money, true},
        {QStringLiteral("Freight"), QStringLiteral("Freight"), 56, Format::Money, true},
        {QStringLiteral("Misc."), QStringLiteral("Miscellaneous"), 56, Format::Money, true},
        {QStringLiteral("Total"), QStringLiteral("Total"), 56, Format::Money, true},
        {QStringLiteral("Cost"), QStringLiteral("TotalCost"), 56, Format::Money, true}};
}

std::vector<Sum> orderSums(const QString &oncePer = {}, int innermost = 99)
{
    std::vector<Sum> s;
    for (const char *f : {"Subtotal", "Freight", "Miscellaneous", "Total", "TotalCost"})
        s.push_back({QLatin1String(f), oncePer, innermost});
    return s;
}
} // namespace

Layout salesOrderSummary()
{
    Analysis a;
    a.name = QStringLiteral("crptSalesOrderSummaryReport");
    a.title = QStringLiteral("Sales Order Summary");
    a.fields = orderFields();
    a.groups = {QStringLiteral("Name")};
    a.groupCaptions = {QStringLiteral("Customer:")};
    a.cols = orderCols();
    a.sums = orderSums();
    a.headerTexts = kRange;
    a.headerCaptions = kRangeCaptions;
    return analysis(a);
}

Layout salesOrderSummaryDetail()
{
    Analysis a;
    a.name = QStringLiteral("crptSalesOrderSummaryReportDetail");
    a.title = QStringLiteral("Sales Order Summary Detail");
    a.fields = orderFields();
    for (const FieldDef &f : std::vector<FieldDef>{{QStringLiteral("ItemNumber"), L, 4}, {QStringLiteral("Item"), L, 4},
             {QStringLiteral("ItemName"), S, 51}, {QStringLiteral("Description"), S, 251}, {QStringLiteral("Quantity"), N, 8},
             {QStringLiteral("Shipped"), L, 4}, {QStringLiteral("Category"), S, 51}, {QStringLiteral("PriceEach"), N, 8},
             {QStringLiteral("PriceExt"), N, 8}, {QStringLiteral("WeightEach"), N, 8}, {QStringLiteral("WeightExt"), N, 8},
             {QStringLiteral("CubesEach"), N, 8}, {QStringLiteral("CubesExt"), N, 8}})
        a.fields.push_back(f);
    // Customer, then order. The order figures repeat on each line row, so orderSums counts each
    // order once per ID and keeps the sums out of the order footer.
    a.groups = {QStringLiteral("Name"), QStringLiteral("ID")};
    a.groupCaptions = {QStringLiteral("Customer:"), QStringLiteral("Order:")};
    a.groupCols = orderCols();
    a.cols = {{QStringLiteral("Line"), QStringLiteral("ItemNumber"), 30},
        {QStringLiteral("Item"), QStringLiteral("ItemName"), 100},
        {QStringLiteral("Description"), QStringLiteral("Description"), 200},
        {QStringLiteral("Category"), QStringLiteral("Category"), 70},
        {QStringLiteral("Qty"), QStringLiteral("Quantity"), 40, Format::Whole, true},
        {QStringLiteral("Shipped"), QStringLiteral("Shipped"), 40, Format::Whole, true},
        {QStringLiteral("Price"), QStringLiteral("PriceEach"), 56, Format::Money, true},
        {QStringLiteral("Price Ext."), QStringLiteral("PriceExt"), 56, Format::Money, true}};
    a.sums = orderSums(QStringLiteral("ID"), 0);
    // PriceExt is a line column, so it is summed under every group and on the report.
    a.sums.push_back({QStringLiteral("PriceExt")});
    a.headerTexts = kRange;
    a.headerCaptions = kRangeCaptions;
    return analysis(a);
}

Layout salesByItemMonth()
{
    Layout l;
    l.name = QStringLiteral("crptSalesByItemMonthReport");
    l.title = QStringLiteral("Sales By Item and Month");
    l.headerStyle = HeaderStyle::Listing;
    l.orientation = QPageLayout::Landscape;
    LayoutBuilder b(l);
    // ID is field 0 and Name is field 1. The twelve month fields follow at indices 2 to 13.
    l.fields = {{QStringLiteral("ID"), L, 4}, {QStringLiteral("Name"), S, 51}};
    for (int m = 1; m <= 12; ++m)
        l.fields.push_back({QStringLiteral("2005-%1").arg(m, 2, 10, QLatin1Char('0')), N, 8});
    // 168 + 12 × 44 = 696 fits the 720-point landscape width. Each slot's element is 42 wide,
    // leaving 2 points between months.
    const double nameW = 168, slotW = 44;
    // The 72-high header holds two range texts (ending at y 40), the headings at 58 and the rule
    // at 70.
    pageHeader(b, HeaderStyle::Listing, QStringLiteral("SALES BY ITEM AND MONTH"), kLandscape, kRange, kRangeCaptions, 72);
    b.text(QStringLiteral("hdrName"), QStringLiteral("Item"), QRectF(0, 58, nameW, kSalesLine), cellStyle(false, true));
    for (int m = 1; m <= 12; ++m)
        b.text(QStringLiteral("MonthHeader%1").arg(m), QString(), QRectF(nameW + (m - 1) * slotW, 58, slotW - 2, kSalesLine),
            cellStyle(true, true));
    b.line(QStringLiteral("lineHeadings"), QRectF(0, 70, kLandscape, 0));
    b.section(SectionKind::Detail, kSalesLine + 1);
    b.field(QStringLiteral("Name"), QRectF(0, 0, nameW, kSalesLine), Format::Plain, cellStyle(false));
    for (int m = 1; m <= 12; ++m)
        b.field(QStringLiteral("MonthValue%1").arg(m), QRectF(nameW + (m - 1) * slotW, 0, slotW - 2, kSalesLine), Format::Whole,
             cellStyle(true))
            .source = l.fields[size_t(m + 1)].name;
    b.section(SectionKind::ReportFooter, 18);
    b.line(QStringLiteral("lineReport"), QRectF(0, 1, kLandscape, 0));
    b.text(QStringLiteral("lblReportTotal"), QStringLiteral("Total:"), QRectF(0, 5, 80, kSalesLine), bold(7));
    for (int m = 1; m <= 12; ++m)
        b.total(QStringLiteral("MonthTotal%1").arg(m), l.fields[size_t(m + 1)].name, -1,
            QRectF(nameW + (m - 1) * slotW, 5, slotW - 2, kSalesLine), Format::Whole, TotalOp::Sum, cellStyle(true, true));
    b.section(SectionKind::PageFooter, 18);
    b.pageNumber(QStringLiteral("PageNumber"), QRectF(kLandscape - 160, 4, 160, 11), right(8));
    return l;
}

} // namespace ReportLayouts
