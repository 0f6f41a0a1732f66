#include "platform/report/ReportDocument.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportValues.h"
#include "platform/report/TextFit.h"
#include "platform/core/Money.h"

#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace report {

// ---------------------------------------------------------------- row context

QVariant RowContext::field(const QString &name) const
{
    return m_doc.fieldValue(m_row, name);
}
QVariant RowContext::formula(const QString &name) const
{
    return m_doc.formulaValue(m_row, name);
}
QVariant RowContext::total(const QString &element) const
{
    return m_doc.totalValue(m_row, element);
}
double RowContext::number(const QString &name) const
{
    const QVariant v = field(name);
    return v.isNull() ? 0.0 : v.toDouble();
}

// ---------------------------------------------------------------- document

ReportDocument::ReportDocument(Layout layout) : m_layout(std::move(layout))
{
    m_data = std::make_shared<const RowStore>(m_layout.fields);
}

ReportDocument::~ReportDocument() = default;

void ReportDocument::bind(QSqlQuery &query)
{
    setData(readRows(m_layout.fields, query));
}

void ReportDocument::bind(db::RowReader &rows)
{
    setData(readRows(m_layout.fields, rows));
}

void ReportDocument::setData(const DataTable &data)
{
    setData(RowStore(data));
}

void ReportDocument::setData(RowStore rows)
{
    m_data = std::make_shared<const RowStore>(std::move(rows));
    m_grouped = false;
    m_totals.clear();
    m_running.clear();
    m_pages.reset();
}

const Element *ReportDocument::requireElement(const QString &name) const
{
    const Element *e = m_layout.element(name);
    if (!e)
        throw std::logic_error(QStringLiteral("%1 has no object %2").arg(m_layout.name, name).toStdString());
    return e;
}

void ReportDocument::setText(const QString &element, const QString &text)
{
    const Element *e = requireElement(element);
    if (e->kind != ElementKind::Text)
        throw std::logic_error(QStringLiteral("%1: %2 is not a text object").arg(m_layout.name, element).toStdString());
    m_texts.insert(element, text);
    m_pages.reset();
}

void ReportDocument::suppress(const QString &element)
{
    requireElement(element);
    m_suppressed.insert(element);
    m_pages.reset();
}

void ReportDocument::setSectionSuppression(int section, Predicate predicate)
{
    if (section < 1 || section > int(m_layout.sections.size()))
        throw std::logic_error(QStringLiteral("%1 has no section %2").arg(m_layout.name).arg(section).toStdString());
    m_sectionPredicates[section] = std::move(predicate);
    m_pages.reset();
}

QString ReportDocument::text(const QString &element) const
{
    const Element *e = requireElement(element);
    auto it = m_texts.constFind(element);
    return it != m_texts.constEnd() ? it.value() : e->text;
}

bool ReportDocument::isSuppressed(const QString &element) const
{
    requireElement(element);
    return m_suppressed.contains(element);
}

QVariant ReportDocument::fieldValue(int row, const QString &name) const
{
    if (row < 0 || row >= m_data->rowCount())
        return {};
    // Formulas and predicates ask by name for every row: look each name up once.
    auto known = m_fieldIndexOf.constFind(name);
    if (known == m_fieldIndexOf.constEnd())
        known = m_fieldIndexOf.insert(name, m_layout.fieldIndex(name));
    const int f = known.value();
    if (f < 0) {
        for (const NamedFormula &nf : m_layout.formulas)
            if (nf.name.compare(name, Qt::CaseInsensitive) == 0)
                return nf.formula(RowContext(*this, row));
        throw std::logic_error(QStringLiteral("%1 has no field %2").arg(m_layout.name, name).toStdString());
    }
    return m_data->value(row, f);
}

QVariant ReportDocument::formulaValue(int row, const QString &name) const
{
    for (const NamedFormula &nf : m_layout.formulas)
        if (nf.name.compare(name, Qt::CaseInsensitive) == 0)
            return nf.formula(RowContext(*this, row));
    throw std::logic_error(QStringLiteral("%1 has no formula %2").arg(m_layout.name, name).toStdString());
}

void ReportDocument::prepareGroups() const
{
    if (m_grouped)
        return;
    m_rows.clear();
    m_posOfRow.assign(size_t(m_data->rowCount()), -1);
    for (int r = 0; r < m_data->rowCount(); ++r) {
        if (m_layout.filter && !m_layout.filter(RowContext(*this, r)))
            continue;
        m_posOfRow[size_t(r)] = int(m_rows.size());
        m_rows.push_back(r);
    }
    const int levels = int(m_layout.groups.size());
    std::vector<int> keyField(static_cast<size_t>(levels));
    for (int l = 0; l < levels; ++l) {
        keyField[size_t(l)] = m_layout.fieldIndex(m_layout.groups[l]);
        if (keyField[size_t(l)] < 0)
            throw std::logic_error("group key is not a field: " + m_layout.groups[l].toStdString());
    }
    m_instanceStart.assign(size_t(levels), {});
    m_instanceOfPos.assign(size_t(levels), std::vector<int>(m_rows.size(), 0));
    for (size_t p = 0; p < m_rows.size(); ++p) {
        bool changed = p == 0;
        for (int l = 0; l < levels; ++l) {
            if (!changed) {
                const int f = keyField[size_t(l)];
                changed = !sameKey(m_data->value(m_rows[p], f), m_data->value(m_rows[p - 1], f));
            }
            if (changed)
                m_instanceStart[size_t(l)].push_back(int(p));
            m_instanceOfPos[size_t(l)][p] = int(m_instanceStart[size_t(l)].size()) - 1;
        }
    }
    m_grouped = true;
}

int ReportDocument::instanceOf(int row, int level) const
{
    prepareGroups();
    if (level < 0)
        return 0;
    if (row < 0 || row >= int(m_posOfRow.size()) || m_posOfRow[size_t(row)] < 0)
        return -1;
    return m_instanceOfPos[size_t(level)][size_t(m_posOfRow[size_t(row)])];
}

QVariant ReportDocument::totalValue(int row, const QString &name) const
{
    const Element *e = requireElement(name);
    if (e->kind != ElementKind::Total)
        throw std::logic_error(QStringLiteral("%1: %2 is not a total").arg(m_layout.name, name).toStdString());
    prepareGroups();
    const int level = e->level;
    if (level >= int(m_layout.groups.size()))
        throw std::logic_error("total over a missing group level: " + name.toStdString());
    const int nPos = int(m_rows.size());
    const int instances = level < 0 ? 1 : int(m_instanceStart[size_t(level)].size());
    auto instanceBegin = [&](int i) { return level < 0 ? 0 : m_instanceStart[size_t(level)][size_t(i)]; };
    auto instanceEnd = [&](int i) {
        return level < 0 || i + 1 >= instances ? nPos : m_instanceStart[size_t(level)][size_t(i + 1)];
    };
    const bool running = e->op == TotalOp::RunningSum;
    QHash<QString, std::vector<QVariant>> &cache = running ? m_running : m_totals;
    auto it = cache.find(name);
    if (it == cache.end()) {
        std::vector<QVariant> values(size_t(running ? nPos : std::max(instances, 1)));
        const QString &src = e->source;
        const int onceField = e->oncePer.isEmpty() ? -1 : m_layout.fieldIndex(e->oncePer);
        for (int i = 0; i < instances || (i == 0 && nPos == 0); ++i) {
            Money sum;
            double beyond = 0; // past what an amount holds: printed as a figure rather than not at all
            bool overflowed = false;
            qint64 count = 0;
            for (int p = instanceBegin(i); p < instanceEnd(i); ++p) {
                const int r = m_rows[size_t(p)];
                bool counts = true;
                if (onceField >= 0 && p > instanceBegin(i))
                    counts = !sameKey(m_data->value(r, onceField), m_data->value(m_rows[size_t(p - 1)], onceField));
                if (counts) {
                    const QVariant v = fieldValue(r, src);
                    if (!v.isNull()) {
                        ++count;
                        if (!overflowed) {
                            try {
                                sum += Money::fromVariant(v);
                            } catch (const std::overflow_error &) {
                                overflowed = true;
                                beyond = sum.toDouble();
                            }
                        }
                        if (overflowed)
                            beyond += v.toDouble();
                    }
                }
                if (running)
                    values[size_t(p)] = overflowed ? beyond : sum.toDouble();
            }
            if (!running)
                values[size_t(i)] = e->op == TotalOp::Count ? QVariant(count) : QVariant(overflowed ? beyond : sum.toDouble());
            if (nPos == 0)
                break;
        }
        it = cache.insert(name, std::move(values));
    }
    if (running) {
        if (row < 0 || m_posOfRow.empty() || row >= int(m_posOfRow.size()) || m_posOfRow[size_t(row)] < 0)
            return QVariant(0.0);
        return it.value()[size_t(m_posOfRow[size_t(row)])];
    }
    int inst = 0;
    if (level >= 0) {
        inst = instanceOf(row, level);
        if (inst < 0)
            return e->op == TotalOp::Count ? QVariant(qint64(0)) : QVariant(0.0);
    }
    return it.value()[size_t(inst)];
}

// ---------------------------------------------------------------- pagination

class Paginator : public PageSource {
public:
    explicit Paginator(std::shared_ptr<const ReportDocument> doc)
        : m_keep(std::move(doc)), m_doc(*m_keep), m_layout(m_doc.m_layout)
    {
        m_top = m_layout.margins.top();
        m_bottom = m_layout.pageSizePoints().height() - m_layout.margins.bottom();
        m_drawn.resize(m_layout.sections.size());
        m_measure.resize(m_layout.sections.size());
        m_mayWrap.resize(m_layout.sections.size());
        m_continuations.resize(m_layout.groups.size());
        for (size_t s = 0; s < m_layout.sections.size(); ++s) {
            const Section &sec = m_layout.sections[s];
            if (sec.kind == SectionKind::PageHeader)
                m_pageHeaderHeight += sec.height;
            else if (sec.kind == SectionKind::PageFooter)
                m_pageFooterHeight += sec.height;
            else if (sec.kind == SectionKind::GroupHeader && sec.continuation && sec.level >= 0
                     && sec.level < int(m_continuations.size()))
                m_continuations[size_t(sec.level)].push_back(int(s));
            // What each row of the section draws, worked out once rather than per row.
            for (const Element &e : sec.elements) {
                if (e.hidden || m_doc.m_suppressed.contains(e.name))
                    continue;
                Drawn d{&e, -1, m_lastTexts.size()};
                if (e.kind == ElementKind::Field && !e.source.isEmpty())
                    d.field = m_layout.fieldIndex(e.source);
                m_drawn[s].push_back(d);
                m_lastTexts.emplace_back();
                m_measure[s] = m_measure[s] || e.style.canGrow;
                if (canGrow(sec) && mayWrap(e, d.field))
                    m_mayWrap[s].push_back(m_drawn[s].size() - 1);
            }
            // A section without height of its own takes room only when it draws something.
            m_measure[s] = m_measure[s] || sec.height <= 0;
        }
    }

    // Breaks the document's rows into pages; the pages lay out their items from it when asked.
    static std::shared_ptr<PageModel> paginate(std::shared_ptr<const ReportDocument> doc)
    {
        auto self = std::make_shared<Paginator>(std::move(doc));
        auto model = std::make_shared<PageModel>();
        model->pageSize = self->m_layout.pageSizePoints();
        model->orientation = self->m_layout.orientation;
        model->fontFamily = self->m_layout.fontFamily;
        self->run(*model);
        model->source = std::move(self);
        return model;
    }

    std::vector<Item> build(int index) const override
    {
        const PageBuild &page = m_pages[size_t(index)];
        size_t count = 0;
        for (const Placement &pl : page.body)
            count += pl.section < 0 ? m_split[size_t(pl.row)].size() : m_drawn[size_t(pl.section)].size();
        std::vector<Item> items;
        items.reserve(count);
        for (const Placement &pl : page.body) {
            if (pl.section < 0) {
                const std::vector<Item> &chunk = m_split[size_t(pl.row)];
                items.insert(items.end(), chunk.begin(), chunk.end());
                continue;
            }
            Laid laid = layOut(pl.section, pl.row);
            for (Item &it : laid.items) {
                it.rect.translate(0, pl.y);
                items.push_back(std::move(it));
            }
        }
        const QString pageText = QStringLiteral("Page %1 of %2").arg(page.number).arg(page.total);
        for (Item &it : items)
            if (it.kind == ElementKind::PageNumber)
                it.text = pageText;
        return items;
    }

private:
    void run(PageModel &model)
    {
        m_doc.prepareGroups();
        const auto &rows = m_doc.m_rows;
        const int firstRow = rows.empty() ? -1 : rows.front();
        const int lastRow = rows.empty() ? -1 : rows.back();
        for (int s = 0; s < int(m_layout.sections.size()); ++s)
            if (m_layout.sections[size_t(s)].kind == SectionKind::ReportHeader && !suppressedAt(s, firstRow))
                m_bands.push_back({s, firstRow, -1, 0});
        emitLevel(0, 0, int(rows.size()));
        for (int s = 0; s < int(m_layout.sections.size()); ++s)
            if (m_layout.sections[size_t(s)].kind == SectionKind::ReportFooter && !suppressedAt(s, lastRow))
                m_bands.push_back({s, lastRow, -1, 0});
        flow();
        std::vector<Band>().swap(m_bands);
        finishPages(model);
    }

    struct Band {
        int section;
        int row;
        int level;    // group level of a group header/footer; -1 otherwise
        int instance; // its instance at that level
    };
    struct Laid {
        double height = 0;
        std::vector<Item> items; // y relative to the band's top
        // Lines of growing items, so that a band taller than a page can be cut between lines.
        struct Grown {
            size_t item;
            double lineHeight;
            QStringList lines;
            double growth; // how much taller than its element the item became
        };
        std::vector<Grown> grown;
    };
    // A section instance placed on a page, its top at y; section -1 is a cut piece of a band
    // taller than a page, whose items m_split[row] keeps as placed.
    struct Placement {
        int section;
        int row;
        double y;
    };
    struct PageBuild {
        std::vector<Placement> body; // once finished: page headers, body and footers in drawing order
        int firstRow = -1;
        int numbering = 0; // pages with the same value are numbered together
        bool hasContent = false;
        int number = 0, total = 0;
    };

    bool suppressedAt(int section, int row) const
    {
        auto it = m_doc.m_sectionPredicates.find(section + 1);
        return it != m_doc.m_sectionPredicates.end() && it->second && it->second(RowContext(m_doc, row));
    }

    void emitLevel(int level, int begin, int end)
    {
        const auto &rows = m_doc.m_rows;
        const int levels = int(m_layout.groups.size());
        const int nSections = int(m_layout.sections.size());
        if (level == levels) {
            for (int p = begin; p < end; ++p)
                for (int s = 0; s < nSections; ++s)
                    if (m_layout.sections[size_t(s)].kind == SectionKind::Detail && !suppressedAt(s, rows[size_t(p)]))
                        m_bands.push_back({s, rows[size_t(p)], -1, 0});
            return;
        }
        const auto &starts = m_doc.m_instanceStart[size_t(level)];
        int inst = begin < int(rows.size()) ? m_doc.m_instanceOfPos[size_t(level)][size_t(begin)] : 0;
        for (int p = begin; p < end; ++inst) {
            const int q = inst + 1 < int(starts.size()) ? std::min(end, starts[size_t(inst + 1)]) : end;
            const int first = rows[size_t(p)], last = rows[size_t(q - 1)];
            bool dropped = false;
            for (int s = 0; s < nSections && !dropped; ++s) {
                const Section &sec = m_layout.sections[size_t(s)];
                if (sec.kind == SectionKind::GroupHeader && sec.level == level && !sec.continuation && suppressedAt(s, first))
                    dropped = true;
            }
            if (!dropped) {
                for (int s = 0; s < nSections; ++s) {
                    const Section &sec = m_layout.sections[size_t(s)];
                    if (sec.kind == SectionKind::GroupHeader && sec.level == level && !sec.continuation)
                        m_bands.push_back({s, first, level, inst});
                }
                emitLevel(level + 1, p, q);
                for (int s = 0; s < nSections; ++s) {
                    const Section &sec = m_layout.sections[size_t(s)];
                    if (sec.kind == SectionKind::GroupFooter && sec.level == level && !suppressedAt(s, last))
                        m_bands.push_back({s, last, level, inst});
                }
            }
            p = q;
        }
    }

    // An element the section draws: its field when it shows one directly, and where the
    // text of its last value is kept.
    struct Drawn {
        const Element *element;
        int field;
        size_t last;
    };
    // The last value an element showed and its text as drawn: long reports repeat the same
    // amounts, quantities and dates row after row, and share the text rather than format it again.
    struct LastText {
        QVariant value;
        QString text;
        double pointSize = 0; // the size it was fitted to
        bool set = false;
    };

    QVariant elementValue(const Element &e, int row) const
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
    QVariant drawnValue(const Drawn &d, int row) const
    {
        if (d.field < 0)
            return elementValue(*d.element, row);
        if (row >= 0 && row < m_doc.m_data->rowCount())
            return m_doc.m_data->value(row, d.field);
        return {};
    }

    // Fitting (TextFit.h): sections that keep their height shrink their texts into their
    // boxes; the others grow with the texts that wrap.
    static bool canGrow(const Section &sec)
    {
        return sec.kind != SectionKind::PageHeader && sec.kind != SectionKind::PageFooter && !sec.keepHeight;
    }

    static bool isDateValue(const QVariant &v) { return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime; }

    // Numbers and dates are never wrapped.
    static bool isNumberText(const Element &e, const QVariant &v)
    {
        return isNumericFormat(e.format) || e.format == Format::Date
               || (e.format == Format::Plain && (isNumberValue(v) || isDateValue(v)));
    }

    // Whether the element may have to wrap its text in some row (decided once per section).
    bool mayWrap(const Element &e, int field) const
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
    bool wrapsAt(int section, int row) const
    {
        for (size_t k : m_mayWrap[size_t(section)]) {
            const Drawn &d = m_drawn[size_t(section)][k];
            const Element &e = *d.element;
            if (e.kind == ElementKind::Text)
                return true; // the same text on every row, and it wraps
            const QVariant v = drawnValue(d, row);
            if (!isNumberText(e, v) && fitting::wraps(m_layout.fontFamily, e.style, formatValue(v, e.format), e.rect.width()))
                return true;
        }
        return false;
    }

    // Sets the item's text as drawn; true when it wrapped and grew its box.
    bool fit(Item &item, const QString &text, bool number, bool growable, Laid &laid) const
    {
        auto wrapped = fitting::fit(m_layout.fontFamily, item, text, number, growable);
        if (wrapped)
            laid.grown.push_back({laid.items.size(), wrapped->lineHeight, std::move(wrapped->lines), wrapped->growth});
        return wrapped.has_value();
    }

    // What lies below a grown item moves down with it; the band grows as far as that takes it.
    void pushDown(Laid &laid, const Section &sec) const
    {
        std::vector<double> growth(laid.items.size(), 0.0);
        for (const auto &g : laid.grown)
            growth[g.item] = g.growth;
        laid.height = std::max(laid.height, fitting::pushDown(laid.items, growth, sec.height));
    }

    // Lays out one section instance at y = 0.
    Laid layOut(int section, int row) const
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

    double bodyTop() const { return m_top + m_pageHeaderHeight; }
    double bodyBottom() const { return m_bottom - m_pageFooterHeight; }

    void newPage()
    {
        PageBuild p;
        p.numbering = m_numbering;
        // Pages of one report hold about as many items as the one before.
        if (!m_pages.empty())
            p.body.reserve(m_pages.back().body.size());
        m_pages.push_back(std::move(p));
        m_y = bodyTop();
    }

    // The height a section instance takes, laid out only when that depends on the row.
    Laid extent(int section, int row) const
    {
        if (m_measure[size_t(section)] || (!m_mayWrap[size_t(section)].empty() && wrapsAt(section, row)))
            return layOut(section, row);
        Laid laid;
        laid.height = m_layout.sections[size_t(section)].height;
        return laid;
    }

    void place(int section, int row) { place(section, row, extent(section, row)); }

    void place(int section, int row, const Laid &laid)
    {
        PageBuild &page = m_pages.back();
        const bool empty = m_measure[size_t(section)] && laid.items.empty();
        if (!empty)
            page.body.push_back({section, row, m_y});
        if (empty && laid.height <= 0)
            return; // a zero-height section takes no room and starts nothing
        if (page.firstRow < 0 && row >= 0)
            page.firstRow = row;
        // Headers repeated at the top do not make the page one that has begun.
        page.hasContent = page.hasContent || !m_repeating;
        m_y += laid.height;
    }

    // A band taller than a whole page: cut between the lines of its growing items.
    void placeSplit(const Laid &laid, int row)
    {
        double offset = 0;
        const double capacity = bodyBottom() - bodyTop();
        std::vector<bool> placedStatic(laid.items.size(), false);
        std::vector<int> nextLine(laid.items.size(), 0);
        std::vector<int> grownOf(laid.items.size(), -1);
        for (size_t g = 0; g < laid.grown.size(); ++g)
            grownOf[laid.grown[g].item] = int(g);
        while (true) {
            double cut = offset + capacity;
            // End the chunk at a line boundary of the tallest growing item.
            for (const auto &g : laid.grown) {
                const Item &it = laid.items[g.item];
                const double top = it.rect.top();
                if (top < cut && top + g.lineHeight * g.lines.size() > cut) {
                    const int fit = int(std::floor((cut - top) / g.lineHeight + 1e-9));
                    cut = std::max(offset + g.lineHeight, std::min(cut, top + fit * g.lineHeight));
                }
            }
            PageBuild &page = m_pages.back();
            std::vector<Item> chunk;
            bool more = false;
            for (size_t i = 0; i < laid.items.size(); ++i) {
                const Item &it = laid.items[i];
                const int g = grownOf[i];
                if (g < 0) {
                    if (!placedStatic[i] && it.rect.top() < cut) {
                        Item copy = it;
                        copy.rect.translate(0, m_y - offset);
                        chunk.push_back(std::move(copy));
                        placedStatic[i] = true;
                    }
                    more = more || !placedStatic[i];
                    continue;
                }
                const auto &gr = laid.grown[size_t(g)];
                QStringList lines;
                const int firstLine = nextLine[i];
                while (nextLine[i] < gr.lines.size() && it.rect.top() + (nextLine[i] + 1) * gr.lineHeight <= cut + 1e-6)
                    lines << gr.lines[nextLine[i]++];
                if (!lines.isEmpty()) {
                    Item copy = it;
                    const double top = std::max(it.rect.top() + firstLine * gr.lineHeight, offset);
                    copy.rect = QRectF(it.rect.left(), top - offset + m_y, it.rect.width(), lines.size() * gr.lineHeight);
                    copy.text = lines.join(QLatin1Char('\n'));
                    chunk.push_back(std::move(copy));
                }
                more = more || nextLine[i] < gr.lines.size();
            }
            if (!chunk.empty()) {
                page.body.push_back({-1, int(m_split.size()), 0});
                m_split.push_back(std::move(chunk));
            }
            if (page.firstRow < 0 && row >= 0)
                page.firstRow = row;
            page.hasContent = true;
            if (!more) {
                m_y += laid.height - offset;
                return;
            }
            offset = cut;
            newPage();
        }
    }

    int enclosingDepth(const Band &b) const
    {
        const Section &sec = m_layout.sections[size_t(b.section)];
        switch (sec.kind) {
        case SectionKind::Detail: return int(m_layout.groups.size());
        case SectionKind::GroupHeader: return sec.level;
        case SectionKind::GroupFooter: return sec.level + 1;
        default: return 0;
        }
    }

    // At the top of a page that a group goes on to, each enclosing group, outermost first,
    // shows where it continues: its continuation headers, or else its own headers again.
    void repeatHeaders(const Band &b)
    {
        const int depth = enclosingDepth(b);
        m_repeating = true;
        for (int l = 0; l < depth && l < int(m_openHeaders.size()); ++l) {
            const std::vector<Band> &open = m_openHeaders[size_t(l)];
            if (open.empty())
                continue;
            const std::vector<int> &continuations = m_continuations[size_t(l)];
            if (continuations.empty()) {
                for (const Band &h : open)
                    place(h.section, h.row);
                continue;
            }
            const int row = open.front().row;
            for (int s : continuations)
                if (!suppressedAt(s, row))
                    place(s, row);
        }
        m_repeating = false;
    }

    static bool isFooter(const Section &sec)
    {
        return sec.kind == SectionKind::GroupFooter || sec.kind == SectionKind::ReportFooter;
    }

    // The room the bands after band i need on its page with it: a group header goes with what
    // follows it up to its first row, and a row with the footers right after it, so that a
    // header never ends a page and a footer never begins one.
    double keptWith(size_t i) const
    {
        const Section &sec = m_layout.sections[size_t(m_bands[i].section)];
        if (isFooter(sec) || (sec.kind == SectionKind::GroupHeader && !sec.keepWithNext))
            return 0;
        double need = 0;
        size_t j = i + 1;
        if (sec.kind == SectionKind::GroupHeader) {
            for (; j < m_bands.size(); ++j) {
                const Band &next = m_bands[j];
                need += extent(next.section, next.row).height;
                if (m_layout.sections[size_t(next.section)].kind != SectionKind::GroupHeader) {
                    ++j;
                    break;
                }
            }
        }
        for (; j < m_bands.size() && isFooter(m_layout.sections[size_t(m_bands[j].section)]); ++j)
            need += extent(m_bands[j].section, m_bands[j].row).height;
        return need;
    }

    void flow()
    {
        m_openHeaders.assign(m_layout.groups.size(), {});
        newPage();
        const double capacity = bodyBottom() - bodyTop();
        for (size_t i = 0; i < m_bands.size(); ++i) {
            const Band &b = m_bands[i];
            const Section &sec = m_layout.sections[size_t(b.section)];
            const bool header = sec.kind == SectionKind::GroupHeader;
            if (header) {
                auto &open = m_openHeaders[size_t(b.level)];
                if (open.empty() || open.front().instance != b.instance)
                    open.clear();
                for (size_t l = size_t(b.level) + 1; l < m_openHeaders.size(); ++l)
                    m_openHeaders[l].clear();
                if (sec.resetPageNumbers && (open.empty()))
                    ++m_numberingNext;
            }
            if (sec.newPageBefore && m_pages.back().hasContent) {
                newPage();
                repeatHeaders(b);
            }
            if (header && sec.resetPageNumbers && m_openHeaders[size_t(b.level)].empty()) {
                m_numbering = m_numberingNext;
                if (!m_pages.back().hasContent)
                    m_pages.back().numbering = m_numbering;
            }
            Laid laid = extent(b.section, b.row);
            const double need = std::min(laid.height + keptWith(i), capacity);
            if (m_y + need > bodyBottom() + 1e-6 && m_pages.back().hasContent) {
                newPage();
                repeatHeaders(b);
            }
            if (laid.height > bodyBottom() - m_y + 1e-6) {
                if (m_pages.back().hasContent) {
                    newPage();
                    repeatHeaders(b);
                }
                if (!m_measure[size_t(b.section)])
                    laid = layOut(b.section, b.row); // cut between its items' lines
                placeSplit(laid, b.row);
            } else {
                place(b.section, b.row, laid);
            }
            if (header)
                m_openHeaders[size_t(b.level)].push_back(b);
        }
    }

    void finishPages(PageModel &model)
    {
        const int n = int(m_pages.size());
        // Page numbers: over the run, or within a numbering group.
        for (int i = 0; i < n;) {
            int j = i;
            while (j < n && m_pages[size_t(j)].numbering == m_pages[size_t(i)].numbering)
                ++j;
            for (int k = i; k < j; ++k) {
                m_pages[size_t(k)].number = k - i + 1;
                m_pages[size_t(k)].total = j - i;
            }
            i = j;
        }
        const int fallbackRow = m_doc.m_rows.empty() ? -1 : m_doc.m_rows.front();
        model.pages.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            PageBuild &pb = m_pages[size_t(i)];
            const int row = pb.firstRow >= 0 ? pb.firstRow : fallbackRow;
            // Page headers, body and page footers in drawing order; the headers and footers
            // show the page's first row.
            std::vector<Placement> headers, footers;
            double y = m_top;
            double footerY = m_bottom - m_pageFooterHeight;
            for (int s = 0; s < int(m_layout.sections.size()); ++s) {
                const Section &sec = m_layout.sections[size_t(s)];
                if (sec.kind == SectionKind::PageHeader) {
                    if (!suppressedAt(s, row))
                        headers.push_back({s, row, y});
                    y += sec.height;
                } else if (sec.kind == SectionKind::PageFooter) {
                    if (!suppressedAt(s, row))
                        footers.push_back({s, row, footerY});
                    footerY += sec.height;
                }
            }
            headers.reserve(headers.size() + pb.body.size() + footers.size());
            headers.insert(headers.end(), pb.body.begin(), pb.body.end());
            headers.insert(headers.end(), footers.begin(), footers.end());
            pb.body = std::move(headers);
            model.pages.emplace_back(this, i);
        }
    }

    std::shared_ptr<const ReportDocument> m_keep; // the copy the pages lay out from
    const ReportDocument &m_doc;
    const Layout &m_layout;
    std::vector<std::vector<Drawn>> m_drawn;       // per section
    mutable std::vector<LastText> m_lastTexts;     // per drawn element
    std::vector<bool> m_measure;                   // per section: its height depends on the row
    std::vector<std::vector<size_t>> m_mayWrap;    // per section: its drawn elements that may wrap
    std::vector<std::vector<int>> m_continuations; // per group level: its continuation headers
    bool m_repeating = false;                      // placing headers repeated at a page's top
    std::vector<std::vector<Item>> m_split;        // cut pieces of bands taller than a page
    double m_top = 0, m_bottom = 0, m_y = 0;
    double m_pageHeaderHeight = 0, m_pageFooterHeight = 0;
    std::vector<Band> m_bands;
    std::vector<PageBuild> m_pages;
    std::vector<std::vector<Band>> m_openHeaders;
    int m_numbering = 0, m_numberingNext = 0;
};

const PageModel &ReportDocument::pages() const
{
    return *sharedPages();
}

std::shared_ptr<const PageModel> ReportDocument::sharedPages() const
{
    if (!m_pages) {
        prepareGroups(); // once, for the copy too
        m_pages = Paginator::paginate(std::shared_ptr<const ReportDocument>(new ReportDocument(*this)));
    }
    return m_pages;
}

} // namespace report
