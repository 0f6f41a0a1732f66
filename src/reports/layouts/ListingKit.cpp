/*
 * Helpers that listing layouts combine into a layout. columns places the columns left to right.
 * pageHeader, detail and pageFooter each open their section and fill it. reportTotal opens no
 * section and adds to whichever section is current, so the caller opens the report footer first.
 * available and dimensions are row formulas that a layout can name in a column.
 */
#include "reports/layouts/ListingKit.h"
#include "platform/report/HeaderTexts.h"
#include "platform/report/ReportDocument.h"

#include <stdexcept>

using namespace report;

namespace ReportLayouts::listing {

namespace {
// The height of every text row, in points. Header offsets and heights below are multiples of it.
constexpr double kLine = 11;
}

std::vector<Col> columns(std::vector<Col> cols)
{
    // Each column starts 4 points after the previous one ends. For example, widths 40 and 60 give
    // x positions 0 and 44, and the next column would start at 108.
    double x = 0;
    for (Col &c : cols) {
        c.x = x;
        x += c.w + 4;
    }
    return cols;
}

const Col &column(const std::vector<Col> &cols, const QString &field)
{
    for (const Col &c : cols)
        if (c.field == field)
            return c;
    // A field with no column fails at build time with std::logic_error rather than placing a total
    // at a wrong x.
    throw std::logic_error("no such column");
}

void pageHeader(
    LayoutBuilder &b, const Layout &l, const QString &title, bool selection, const std::vector<Col> &cols, double width)
{
    const auto company = headerTexts(l.headerStyle, CompanyHeader{});
    // Room for the company texts plus 8 points. For example, 4 texts give 4 × 11 + 8 = 52.
    const double top = company.size() * kLine + 8;
    // The header is at least 26 high, or 40 with a selection, so that the selection text (y 20 to
    // 32) fits, plus one heading row and 4 points. For example, top 52 gives 52 + 15 = 67, and top
    // 41 with a selection gives 56.
    const double height = std::max(top, selection ? 40.0 : 26.0) + kLine + 4;
    b.section(SectionKind::PageHeader, height);
    double y = 0;
    for (const auto &p : company) {
        const bool name = p.first == QLatin1String("CompanyName");
        // The company name takes 13 points in bold 10, and every other company text takes 11 in
        // plain 8. All of them sit in the left half.
        b.text(p.first, QString(), QRectF(0, y, width / 2, name ? 13 : kLine), name ? bold(10) : plain(8));
        y += name ? 13 : kLine;
    }
    b.text(QStringLiteral("Title"), title, QRectF(width / 2, 0, width / 2, 18), Style{13, true, Qt::AlignRight, false, false});
    if (selection)
        b.text(QStringLiteral("SelectionText"), QString(), QRectF(width / 3, 20, width * 2 / 3, 12), right(9, true));
    // The headings end 3 points above the section bottom, and the rule is drawn 1 point below
    // that.
    const double hy = height - kLine - 3;
    for (const Col &c : cols)
        b.text(QStringLiteral("hdr") + c.field, c.heading, QRectF(c.x, hy, c.w, kLine),
            Style{8, true, c.right ? Qt::AlignRight : Qt::AlignLeft, false, false});
    b.line(QStringLiteral("lineHeadings"), QRectF(0, height - 2, width, 0));
}

void detail(LayoutBuilder &b, const Layout &l, const std::vector<Col> &cols, double height, double y)
{
    b.section(SectionKind::Detail, height);
    for (const Col &c : cols) {
        const QRectF rect(c.x, y, c.w, kLine);
        const Style style = c.right ? right(8) : plain(8);
        // A column whose field is in the layout's field list prints the data. Otherwise its name
        // is taken as a named formula, and the element's source is set so that formula's value is
        // shown.
        if (l.fieldIndex(c.field) >= 0) {
            b.field(c.field, rect, c.format, style);
        } else {
            Element &e = b.formula(c.field, {}, rect, c.format, style);
            e.source = c.field; // a named formula of the layout
        }
    }
}

void reportTotal(LayoutBuilder &b, const std::vector<Col> &cols, const QString &field, double y)
{
    const Col &c = column(cols, field);
    // Level -1 is the report level, which sums over every row. Its position and format come from
    // the column of the same field.
    b.total(QStringLiteral("Total") + field, field, -1, QRectF(c.x, y, c.w, kLine), c.format, TotalOp::Sum, right(8, true));
}

void pageFooter(LayoutBuilder &b, double width)
{
    b.section(SectionKind::PageFooter, 18);
    // The page number is right-aligned in the last 160 points of the width.
    b.pageNumber(QStringLiteral("PageNumber"), QRectF(width - 160, 4, 160, kLine), right(8));
}

QVariant available(const RowContext &r)
{
    // For example, Quantity 10 with SpokenFor 3 gives 7. When more is spoken for than is held, the
    // result is negative.
    return r.number(QStringLiteral("Quantity")) - r.number(QStringLiteral("SpokenFor"));
}

QVariant dimensions(const RowContext &r)
{
    const QString h = r.field(QStringLiteral("Height")).toString().trimmed();
    const QString w = r.field(QStringLiteral("Width")).toString().trimmed();
    const QString d = r.field(QStringLiteral("Depth")).toString().trimmed();
    // With one or two texts blank the result still has both separators, for example "30 x  x 12".
    if (h.isEmpty() && w.isEmpty() && d.isEmpty())
        return {};
    return QString(h + QStringLiteral(" x ") + w + QStringLiteral(" x ") + d);
}

} // namespace ReportLayouts::listing
