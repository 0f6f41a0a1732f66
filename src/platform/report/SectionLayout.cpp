#include "platform/report/SectionLayout.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportValues.h"
#include "platform/report/TextFit.h"

#include <algorithm>

namespace report {

namespace {

// Fitting (TextFit.h): sections that keep their height shrink their texts into their
// boxes; the others grow with the texts that wrap.
bool canGrow(const Section &sec)
{
    return sec.kind != SectionKind::PageHeader && sec.kind != SectionKind::PageFooter && !sec.keepHeight;
}

bool isDateValue(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// Numbers and dates are never wrapped.
bool isNumberText(const Element &e, const QVariant &v)
{
    return isNumericFormat(e.format) || e.format == Format::Date
           || (e.format == Format::Plain && (isNumberValue(v) || isDateValue(v)));
}

} // namespace

SectionLayout::SectionLayout(const ReportDocument &doc) : m_doc(doc), m_layout(doc.m_layout)
{
    m_drawn.resize(m_layout.sections.size());
    m_measure.resize(m_layout.sections.size());
    m_mayWrap.resize(m_layout.sections.size());
    for (size_t s = 0; s < m_layout.sections.size(); ++s) {
        const Section &sec = m_layout.sections[s];
        bool growing = false;      // an element grows with its text
        bool drawsAlways = false; // an element is drawn whatever the row holds
        // What each row of the section draws, worked out once rather than per row.
        for (const Element &e : sec.elements) {
            if (e.hidden || m_doc.m_suppressed.contains(e.name))
                continue;
            Drawn d{&e, -1, m_lastTexts.size()};
            if (e.kind == ElementKind::Field && !e.source.isEmpty())
                d.field = m_layout.fieldIndex(e.source);
            m_drawn[s].push_back(d);
            m_lastTexts.emplace_back();
            growing = growing || e.style.canGrow;
            drawsAlways = drawsAlways || (e.kind != ElementKind::Picture && e.kind != ElementKind::Barcode);
            if (canGrow(sec) && mayWrap(e, d.field))
                m_mayWrap[s].push_back(m_drawn[s].size() - 1);
        }
        // A growing text fills a section that keeps its height (a label) without changing it,
        // unless the section may draw nothing at all; a section without height of its own
        // takes room only when it draws something.
        m_measure[s] = (growing && (canGrow(sec) || !drawsAlways)) || sec.height <= 0;
    }
}

QVariant SectionLayout::elementValue(const Element &e, int row) const
{
    switch (e.kind) {
    case ElementKind::Field:
    case ElementKind::Picture:
    case ElementKind::Barcode:
        if (e.source.isEmpty())
            return e.kind == ElementKind::Picture ? QVariant(e.image) : QVariant(e.text);
        return m_doc.fieldValue(row, e.source);
    case ElementKind::Formula: return e.formula ? e.formula(RowContext(m_doc, row)) : m_doc.formulaValue(row, e.source);
    case ElementKind::Total: return m_doc.totalValue(row, e.name);
    default: return {};
    }
}

// The value a drawn element shows for the row.
QVariant SectionLayout::drawnValue(const Drawn &d, int row) const
{
    if (d.field < 0)
        return elementValue(*d.element, row);
    if (row >= 0 && row < m_doc.m_data->rowCount())
        return m_doc.m_data->value(row, d.field);
    return {};
}

// Whether the element may have to wrap its text in some row (decided once per section).
bool SectionLayout::mayWrap(const Element &e, int field) const
{
    if (e.style.canGrow || e.rect.width() <= 0)
        return false; // laid out for every row anyway, or a box of no size
    switch (e.kind) {
    case ElementKind::Text: {
        auto it = m_doc.m_texts.constFind(e.name);
        const QString &text = it != m_doc.m_texts.constEnd() ? it.value() : e.text;
        return fitting::wraps(m_layout.fontFamily, e.style, text, e.rect.width());
    }
    case ElementKind::Field:
    case ElementKind::Formula:
        if (isNumericFormat(e.format) || e.format == Format::Date)
            return false;
        if (field >= 0) {
            const FieldType t = m_layout.fields[size_t(field)].type;
            return t == FieldType::String || t == FieldType::Boolean;
        }
        return true;
    default: return false;
    }
}

// Whether some text of the section's instance for the row wraps, found without laying it out.
bool SectionLayout::wrapsAt(int section, int row) const
{
    for (size_t k : m_mayWrap[size_t(section)]) {
        const Drawn &d = m_drawn[size_t(section)][k];
        const Element &e = *d.element;
        if (e.kind == ElementKind::Text)
            return true; // the same text on every row, and it wraps
        // A text still kept as the database's UTF-8 has no more characters than bytes: a short
        // one on one line fits without being made or measured.
        QByteArrayView utf8;
        if (d.field >= 0 && e.format == Format::Plain && row >= 0 && row < m_doc.m_data->rowCount()
            && m_doc.m_data->keptText(row, d.field, utf8) && !utf8.contains('\n') && !utf8.contains('\r')
            && fitting::fitsByLength(m_layout.fontFamily, e.style, utf8.size(), e.rect.width()))
            continue;
        const QVariant v = drawnValue(d, row);
        if (!isNumberText(e, v) && fitting::wraps(m_layout.fontFamily, e.style, formatValue(v, e.format), e.rect.width()))
            return true;
    }
    return false;
}

// Sets the item's text as drawn; true when it wrapped and grew its box.
bool SectionLayout::fit(Item &item, const QString &text, bool number, bool growable, Laid &laid) const
{
    auto wrapped = fitting::fit(m_layout.fontFamily, item, text, number, growable);
    if (wrapped)
        laid.grown.push_back({laid.items.size(), wrapped->lineHeight, std::move(wrapped->lines), wrapped->growth});
    return wrapped.has_value();
}

// What lies below a grown item moves down with it; the band grows as far as that takes it.
void SectionLayout::pushDown(Laid &laid, const Section &sec) const
{
    std::vector<double> growth(laid.items.size(), 0.0);
    for (const auto &g : laid.grown)
        growth[g.item] = g.growth;
    laid.height = std::max(laid.height, fitting::pushDown(laid.items, growth, sec.height));
}

SectionLayout::Laid SectionLayout::layOut(int section, int row) const
{
    const Section &sec = m_layout.sections[size_t(section)];
    const QString &family = m_layout.fontFamily;
    const bool growable = canGrow(sec);
    Laid laid;
    laid.height = sec.height;
    laid.items.reserve(sec.elements.size());
    const double left = m_layout.margins.left();
    for (const Drawn &d : m_drawn[size_t(section)]) {
        const Element &e = *d.element;
        Item item;
        item.element = e.name;
        item.section = section + 1;
        item.kind = e.kind;
        item.rect = e.rect.translated(left, 0);
        item.style = e.style;
        QString text;
        bool number = false;
        switch (e.kind) {
        case ElementKind::Line:
        case ElementKind::Box: laid.items.push_back(std::move(item)); continue;
        case ElementKind::Picture: {
            const QVariant v = elementValue(e, row);
            if (v.isNull() || v.toByteArray().isEmpty())
                continue;
            item.picture = v.toByteArray();
            laid.items.push_back(std::move(item));
            continue;
        }
        case ElementKind::Barcode: {
            const QString data = formatValue(elementValue(e, row), Format::Plain);
            if (data.isEmpty())
                continue;
            item.barcode = data;
            item.text = data;
            laid.items.push_back(std::move(item));
            continue;
        }
        case ElementKind::Text: {
            auto it = m_doc.m_texts.constFind(e.name);
            text = it != m_doc.m_texts.constEnd() ? it.value() : e.text;
            break;
        }
        case ElementKind::PageNumber:
            text = QStringLiteral("Page 99999 of 99999"); // filled in when the pages are known
            number = true;
            break;
        default: {
            const QVariant v = drawnValue(d, row);
            // Same value, same text (the time zone of a date-time could tell equal values apart).
            LastText *last = e.style.canGrow || v.typeId() == QMetaType::QDateTime ? nullptr : &m_lastTexts[d.last];
            if (last && last->set && last->value.typeId() == v.typeId() && last->value == v
                && last->value.isNull() == v.isNull()) {
                item.text = last->text;
                item.style.pointSize = last->pointSize;
                laid.items.push_back(std::move(item));
                continue;
            }
            number = isNumberText(e, v);
            text = formatValue(v, e.format);
            if (last) {
                // A wrapped text is laid out again each time: its lines go with its box.
                last->set = !fit(item, text, number, growable, laid);
                if (last->set) {
                    last->value = v;
                    last->text = item.text;
                    last->pointSize = item.style.pointSize;
                }
                laid.items.push_back(std::move(item));
                continue;
            }
            break;
        }
        }
        if (e.style.canGrow && !growable) {
            fitting::fitInBox(family, item, text);
        } else if (e.style.canGrow) {
            const QStringList lines = TextMeasure::wrap(family, e.style, text, e.rect.width());
            const double lh = TextMeasure::lineHeight(family, e.style);
            const double needed = std::max(e.rect.height(), lh * lines.size());
            item.rect.setHeight(needed);
            item.text = lines.join(QLatin1Char('\n'));
            laid.grown.push_back({laid.items.size(), lh, lines, needed - e.rect.height()});
        } else {
            fit(item, text, number, growable, laid);
        }
        laid.items.push_back(std::move(item));
    }
    if (!laid.grown.empty())
        pushDown(laid, sec);
    return laid;
}

SectionLayout::Laid SectionLayout::extent(int section, int row) const
{
    if (m_measure[size_t(section)] || (!m_mayWrap[size_t(section)].empty() && wrapsAt(section, row)))
        return layOut(section, row);
    Laid laid;
    laid.height = m_layout.sections[size_t(section)].height;
    return laid;
}

} // namespace report
