/*
 * Helpers that place elements on a LayoutBuilder at fixed point positions so that the document
 * layouts line up on a 540-point width. Text lines are kLine (11) points apart. Most helpers name
 * their elements from the field name, with "lbl", "box" or "hdr" prefixes for the parts around the
 * value. address also installs a formula that joins the city, state and zip. moneyDifference does
 * its subtraction in Money before converting to double.
 */
#include "reports/layouts/DocumentKit.h"
#include "platform/core/Money.h"
#include "platform/report/ReportDocument.h"

using namespace report;

namespace ReportLayouts::kit {

namespace {
// Height of one text line and the step between stacked lines.
constexpr double kLine = 11;
Style small(bool isBold = false, Qt::Alignment align = Qt::AlignLeft)
{
    // Seven-point text, used for the captions inside cells.
    return Style{7, isBold, align, false, false};
}
} // namespace

void companyTexts(LayoutBuilder &b)
{
    // The texts are given empty content here and are identified only by these names. Stacked at y
    // 0, 11, 22, 33 and 44.
    const char *names[] = {"CompanyAddress1", "CompanyCityLine", "CompanyPhoneFax", "CompanyWebsite", "CompanyEmail"};
    double y = 0;
    for (const char *n : names) {
        b.text(QLatin1String(n), QString(), QRectF(0, y, 260, kLine), plain(8));
        y += kLine;
    }
}

void title(LayoutBuilder &b, const QString &text)
{
    // Occupies the right half: x 270 to 540, 20 points high.
    b.text(QStringLiteral("Title"), text, QRectF(270, 0, kWidth - 270, 20), Style{14, true, Qt::AlignRight, false, false});
}

Element &captioned(LayoutBuilder &b, const QString &caption, const QString &field, double x, double y, double captionWidth,
    double valueWidth, Format format)
{
    b.text(
        QStringLiteral("lbl") + field, caption, QRectF(x, y, captionWidth, kLine), Style{8, true, Qt::AlignRight, false, false});
    // The value starts 4 points after the caption. For example, x 340 with caption 80 and value
    // 116 ends at exactly 540.
    return b.field(field, QRectF(x + captionWidth + 4, y, valueWidth, kLine), format, plain(8));
}

Element &cell(LayoutBuilder &b, const QString &caption, const QString &field, double x, double y, double w, Format format)
{
    b.box(QStringLiteral("box") + field, QRectF(x, y, w, 24));
    b.text(QStringLiteral("lbl") + field, caption, QRectF(x + 2, y + 1, w - 4, 9), small(true, Qt::AlignHCenter));
    // The caption is 9 points high at the top; the value sits at y+11 and ends at y+22, inside the
    // 24-point box, inset 2 on each side.
    return b.field(field, QRectF(x + 2, y + 11, w - 4, kLine), format, centred(8));
}

void address(LayoutBuilder &b, const Address &a, double x, double y, double w)
{
    // The caption name drops the last 8 characters of cityLineName: "BillToCityLine" becomes
    // "BillTo", then "BillToBlock".
    b.text(QStringLiteral("lbl") + a.cityLineName.left(a.cityLineName.size() - 8) + QStringLiteral("Block"), a.caption,
        QRectF(x, y, w, kLine), bold(8));
    y += kLine + 1;
    for (const QString &f : a.lines) {
        b.field(f, QRectF(x, y, w, kLine), Format::Plain, plain(8));
        y += kLine;
    }
    // Field names are copied into the lambda because it outlives this call and the Address
    // reference.
    const QString city = a.city, state = a.state, zip = a.zip;
    b.formula(
        a.cityLineName,
        [city, state, zip](const RowContext &r) -> QVariant {
            const QString c = r.field(city).toString(), s = r.field(state).toString(), z = r.field(zip).toString();
            // Only when all three are empty is the line null. Otherwise the parts are joined, so
            // an empty city still yields ", " before the state.
            if (c.isEmpty() && s.isEmpty() && z.isEmpty())
                return {};
            return QString(c + QStringLiteral(", ") + s + QStringLiteral("  ") + z);
        },
        QRectF(x, y, w, kLine), Format::Plain, plain(8));
    y += kLine;
    for (const QString &f : a.after) {
        b.field(f, QRectF(x, y, w, kLine), Format::Plain, plain(8));
        y += kLine;
    }
}

void headings(LayoutBuilder &b, const std::vector<Column> &columns, double y)
{
    for (const Column &c : columns)
        b.text(QStringLiteral("hdr") + c.field, c.heading, QRectF(c.x, y, c.w, kLine),
            Style{8, true, c.right ? Qt::AlignRight : Qt::AlignLeft, false, false});
    // A zero-height rule one point below the heading text, across the full width.
    b.line(QStringLiteral("lineHeadings"), QRectF(0, y + kLine + 1, kWidth, 0));
}

void cells(LayoutBuilder &b, const std::vector<Column> &columns, double y)
{
    for (const Column &c : columns)
        b.field(c.field, QRectF(c.x, y, c.w, kLine), c.format, c.right ? right(8) : plain(8));
}

Element &columnTotal(LayoutBuilder &b, const QString &name, const QString &field, const Column &column, double y)
{
    // Bold, right-aligned sum placed at the column's x and width.
    return b.total(name, field, -1, QRectF(column.x, y, column.w, kLine), column.format, TotalOp::Sum, right(8, true));
}

Element &figure(LayoutBuilder &b, const QString &caption, const QString &field, double y, Format format, bool isBold)
{
    b.text(QStringLiteral("lbl") + field, caption, QRectF(kWidth - 200, y, 120, kLine),
        Style{8, true, Qt::AlignRight, false, false});
    // The caption spans x 340 to 460 and the value 466 to 540, so figures stack in a right-hand
    // block.
    return b.field(field, QRectF(kWidth - 74, y, 74, kLine), format, right(8, isBold));
}

void pageFooter(LayoutBuilder &b)
{
    b.section(SectionKind::PageFooter, 18);
    // Page number is right-aligned in the last 160 points of a footer 18 points high.
    b.pageNumber(QStringLiteral("PageNumber"), QRectF(kWidth - 160, 4, 160, kLine), right(8));
}

QVariant moneyDifference(const RowContext &r, const QString &a, const QStringList &minus)
{
    // The result stays in Money until the final conversion. For example, Total 100.10 minus
    // AmountPaid 50.05 and AmountAdj 0.05 gives 50.00.
    Money m = Money::fromVariant(r.field(a));
    for (const QString &f : minus)
        m -= Money::fromVariant(r.field(f));
    return m.toDouble();
}

} // namespace ReportLayouts::kit
