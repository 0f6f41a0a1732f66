/*
 * Provides lookups on a finished layout, a process-wide registry of named layout builders, and a
 * fluent builder that assembles a layout section by section. Fields are matched by name without
 * regard to case; elements are matched by exact name, first in section order. The builder appends
 * each element to the most recently started section, so section() must come before any element.
 * Each element method fills one Element of its kind and returns a reference to it for further
 * adjustment.
 */
#include "platform/report/ReportLayout.h"

#include <QHash>
#include <stdexcept>

namespace report {

int Layout::fieldIndex(const QString &name) const
{
    // A linear scan without regard to case; the first matching field wins, and -1 means none.
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const Element *Layout::element(const QString &name) const
{
    // Compared with case; when a name is used twice, its first occurrence in section order is
    // returned.
    for (const Section &s : sections)
        for (const Element &e : s.elements)
            if (e.name == name)
                return &e;
    return nullptr;
}

QSizeF Layout::pageSizePoints() const
{
    const QSizeF s = pageSize.size(QPageSize::Point);
    // QPageSize gives portrait dimensions, so landscape swaps them: A4's 595×842 points becomes
    // 842×595.
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

QPageLayout Layout::pageLayout() const
{
    // Zero margins, so the whole page is the layout's area, measured in points.
    return QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

namespace layouts {
namespace {
QHash<QString, Builder> &registry()
{
    // A function-local static is built on first use, so add() also works from other static
    // initializers.
    static QHash<QString, Builder> r;
    return r;
}
} // namespace

void add(const QString &name, Builder builder)
{
    // Adding a name a second time replaces its builder.
    registry().insert(name, std::move(builder));
}
bool has(const QString &name)
{
    return registry().contains(name);
}

Layout make(const QString &name)
{
    auto it = registry().constFind(name);
    if (it == registry().constEnd())
        throw std::logic_error("unknown report layout: " + name.toStdString());
    // Each make() runs the builder afresh, giving an independent Layout. The name is then set to
    // the registered key, whatever the builder set.
    Layout l = it.value()();
    l.name = name;
    return l;
}

QStringList names()
{
    QStringList n = registry().keys();
    // Sorted because QHash returns its keys in no fixed order.
    n.sort();
    return n;
}
} // namespace layouts

LayoutBuilder &LayoutBuilder::section(SectionKind kind, double height, int level)
{
    Section s;
    s.kind = kind;
    s.height = height;
    s.level = level;
    m_layout.sections.push_back(std::move(s));
    return *this;
}

Section &LayoutBuilder::current()
{
    // Throws rather than adding to nothing when no section has been started yet.
    if (m_layout.sections.empty())
        throw std::logic_error("layout: element before any section");
    return m_layout.sections.back();
}

Element &LayoutBuilder::add(Element e)
{
    Section &s = current();
    s.elements.push_back(std::move(e));
    // The reference points into the section's vector and stays valid only until another element is
    // added to that section.
    return s.elements.back();
}

Element &LayoutBuilder::text(const QString &name, const QString &text, QRectF rect, Style style)
{
    Element e;
    e.name = name;
    e.kind = ElementKind::Text;
    e.text = text;
    e.rect = rect;
    e.style = style;
    return add(std::move(e));
}

Element &LayoutBuilder::field(const QString &name, QRectF rect, Format format, Style style)
{
    Element e;
    e.name = name;
    e.kind = ElementKind::Field;
    // A field element shows the field that has the element's own name.
    e.source = name;
    e.rect = rect;
    e.format = format;
    e.style = style;
    return add(std::move(e));
}

Element &LayoutBuilder::field(const QString &field, double x, double y, double w, Format format, Style style)
{
    // The height is the point size plus 3: 9-point text gets a box 12 points high.
    return this->field(field, QRectF(x, y, w, style.pointSize + 3), format, style);
}

Element &LayoutBuilder::formula(const QString &name, Formula f, QRectF rect, Format format, Style style)
{
    Element e;
    e.name = name;
    e.kind = ElementKind::Formula;
    e.formula = std::move(f);
    e.rect = rect;
    e.format = format;
    e.style = style;
    return add(std::move(e));
}

Element &LayoutBuilder::total(
    const QString &name, const QString &source, int level, QRectF rect, Format format, TotalOp op, Style style)
{
    Element e;
    e.name = name;
    e.kind = ElementKind::Total;
    e.source = source;
    // A level below 0 totals the whole report; 0 and above name a group level.
    e.level = level;
    e.op = op;
    e.rect = rect;
    e.format = format;
    e.style = style;
    return add(std::move(e));
}

Element &LayoutBuilder::pageNumber(const QString &name, QRectF rect, Style style)
{
    Element e;
    e.name = name;
    e.kind = ElementKind::PageNumber;
    e.rect = rect;
    e.style = style;
    return add(std::move(e));
}

Element &LayoutBuilder::line(const QString &name, QRectF rect)
{
    Element e;
    e.name = name;
    e.kind = ElementKind::Line;
    e.rect = rect;
    return add(std::move(e));
}

Element &LayoutBuilder::box(const QString &name, QRectF rect)
{
    Element e;
    e.name = name;
    e.kind = ElementKind::Box;
    e.rect = rect;
    return add(std::move(e));
}

Element &LayoutBuilder::picture(const QString &name, const QString &source, QRectF rect)
{
    Element e;
    e.name = name;
    e.kind = ElementKind::Picture;
    e.source = source;
    e.rect = rect;
    return add(std::move(e));
}

Element &LayoutBuilder::barcode(const QString &name, const QString &source, QRectF rect, Style style)
{
    Element e;
    e.name = name;
    e.kind = ElementKind::Barcode;
    e.source = source;
    e.rect = rect;
    e.style = style;
    return add(std::move(e));
}

void LayoutBuilder::fields(std::initializer_list<FieldDef> defs)
{
    // Replaces any fields set before. Their order is the order of the query's columns, since
    // column k is read into field k.
    m_layout.fields.assign(defs.begin(), defs.end());
}

} // namespace report
