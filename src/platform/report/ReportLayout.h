#pragma once
// A report layout as data: its field table, groups, sections and elements. One function per
// layout builds it; the registry finds it by name.

#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace report {

enum class FieldType { Long, Number, Boolean, Date, DateTime, String, Blob };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
};

// Which company texts the run fills in.
enum class HeaderStyle { Listing, ShortListing, Document, None };

enum class SectionKind { PageHeader, ReportHeader, GroupHeader, Detail, GroupFooter, ReportFooter, PageFooter };

enum class ElementKind { Text, Field, Formula, Total, PageNumber, Line, Box, Picture, Barcode };

// How a value is shown. A null value always shows as empty text.
enum class Format {
    Plain,   // text as it is; numbers as plain decimal text; dates MM/dd/yyyy
    Money,   // "$#,##0.00", negative "-$1,234.50"
    UnitMoney, // a price or cost of one unit: "$#,##0.00##", four decimals where it has them, as its box shows it
    Number2, // "#,##0.00" (weights, cubes)
    Whole,   // "#,##0" (quantities)
    Percent, // "12.5%"
    Date,    // "MM/dd/yyyy" from a Date, a DateTime or ISO text
    YesNo,
};

enum class TotalOp { Sum, Count, RunningSum };

struct Style {
    double pointSize = 8;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    bool border = false;
    bool canGrow = false;
};

class RowContext;
// A formula: a value computed from the row, other formulas and the group's totals.
using Formula = std::function<QVariant(const RowContext &)>;
// A condition on a row (record filter, section suppression).
using Predicate = std::function<bool(const RowContext &)>;

struct Element {
    QString name; // unique in the layout
    ElementKind kind = ElementKind::Text;
    QRectF rect; // points, relative to the section's top-left
    Style style;
    Format format = Format::Plain;
    QString text;              // Text: its fixed text; Picture: unused
    QString source;            // Field/Total/Barcode/Picture: a field or formula name
    Formula formula;           // Formula: computed per row
    TotalOp op = TotalOp::Sum; // Total
    int level = -1;            // Total: group level it totals over; -1 the whole report
    QString oncePer;           // Total: count a value once per run of this field's value
    QByteArray image;          // Picture without a source: the fixed image's bytes
    bool hidden = false;       // never drawn: a total kept for formulas and predicates
};

struct Section {
    SectionKind kind = SectionKind::Detail;
    int level = -1;    // group header/footer: its group level (0 outermost)
    double height = 0; // points
    bool newPageBefore = false;
    bool resetPageNumbers = false; // pages of a group instance numbered on their own
    bool keepWithNext = true;      // a group header goes with its first row
    // A group header drawn only at the top of a page that its group goes on to, in place of
    // the group's own headers (which are repeated there when the group has none of these).
    bool continuation = false;
    // Keeps its height, as page headers and footers do (a label of fixed size): its texts
    // shrink into their boxes rather than grow the section.
    bool keepHeight = false;
    std::vector<Element> elements;
};

struct NamedFormula {
    QString name;
    Formula formula;
};

struct Layout {
    QString name;  // "crptInvoiceReport"
    QString title; // print job and PDF name: "Invoice"
    HeaderStyle headerStyle = HeaderStyle::None;
    QPageSize pageSize{QPageSize::Letter};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{36, 36, 36, 36}; // points
    QString fontFamily = QStringLiteral("Liberation Sans");
    std::vector<FieldDef> fields;
    QStringList groups;            // the key field of each group level, outermost first
    std::vector<Section> sections; // numbered 1..n in this order
    std::vector<NamedFormula> formulas;
    Predicate filter; // rows for which it is false are left out

    int fieldIndex(const QString &name) const; // -1 when missing (letter case ignored)
    const Element *element(const QString &name) const;
    // Page size in points, turned for landscape.
    QSizeF pageSizePoints() const;
    QPageLayout pageLayout() const; // no margins: pages are drawn whole
};

// Layouts by name; the program registers its builders once at start (adding a name twice
// replaces the builder).
namespace layouts {
using Builder = std::function<Layout()>;
void add(const QString &name, Builder builder);
// A fresh copy of the layout; throws std::logic_error for an unknown name.
Layout make(const QString &name);
bool has(const QString &name);
QStringList names();
} // namespace layouts

// Builds sections and elements with little ceremony: positions in points.
class LayoutBuilder {
public:
    explicit LayoutBuilder(Layout &layout) : m_layout(layout) {}

    // Starts a section; elements added next go into it.
    LayoutBuilder &section(SectionKind kind, double height, int level = -1);
    Section &current();

    Element &text(const QString &name, const QString &text, QRectF rect, Style style = {});
    Element &field(const QString &name, QRectF rect, Format format = Format::Plain, Style style = {});
    // A field element named after its field.
    Element &field(const QString &field, double x, double y, double w, Format format = Format::Plain, Style style = {});
    Element &formula(const QString &name, Formula f, QRectF rect, Format format = Format::Plain, Style style = {});
    Element &total(const QString &name, const QString &source, int level, QRectF rect, Format format, TotalOp op = TotalOp::Sum,
        Style style = {});
    Element &pageNumber(const QString &name, QRectF rect, Style style = {});
    Element &line(const QString &name, QRectF rect);
    Element &box(const QString &name, QRectF rect);
    Element &picture(const QString &name, const QString &source, QRectF rect);
    Element &barcode(const QString &name, const QString &source, QRectF rect, Style style = {});

    // Fields in order from (name, type, size) triples.
    void fields(std::initializer_list<FieldDef> defs);

private:
    Element &add(Element e);
    Layout &m_layout;
};

// Common styles.
inline Style plain(double size = 8)
{
    return Style{size, false, Qt::AlignLeft, false, false};
}
inline Style bold(double size = 8)
{
    return Style{size, true, Qt::AlignLeft, false, false};
}
inline Style right(double size = 8, bool isBold = false)
{
    return Style{size, isBold, Qt::AlignRight, false, false};
}
inline Style centred(double size = 8, bool isBold = false)
{
    return Style{size, isBold, Qt::AlignHCenter, false, false};
}
inline Style growing(double size = 8)
{
    return Style{size, false, Qt::AlignLeft, false, true};
}

} // namespace report
