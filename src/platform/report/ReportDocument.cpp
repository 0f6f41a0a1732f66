/*
 * Runs one report over its records. Binding data swaps in a new shared RowStore and drops every
 * cache derived from the records, while setText, suppress and section predicates drop only the
 * laid-out pages. prepareGroups derives the group structure lazily: the layout's filter picks rows
 * into positions, and at each group level a new instance starts at the first position or wherever
 * that level's key, or any outer level's key, differs from the previous position. Formulas reach
 * fields, other formulas and totals through RowContext, which calls back into fieldValue,
 * formulaValue and totalValue. Totals are summed and cached per instance on first request, and
 * pages are laid out from a copy of the document.
 */
#include "platform/report/ReportDocument.h"
#include "platform/report/Paginator.h"
#include "platform/report/ReportValues.h"
#include "platform/core/Money.h"

#include <QSqlQuery>
#include <algorithm>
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
    // A null field reads as 0, so an empty amount adds nothing to a formula's arithmetic.
    const QVariant v = field(name);
    return v.isNull() ? 0.0 : v.toDouble();
}

// ---------------------------------------------------------------- document

ReportDocument::ReportDocument(Layout layout) : m_layout(std::move(layout))
{
    // Starts with an empty store over the layout's fields, so data() and totals work before any
    // bind.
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
    // A fresh shared store; copies already handed to earlier pages keep the old records.
    m_data = std::make_shared<const RowStore>(std::move(rows));
    // Groups, totals, running sums and pages all derive from the records, so each is dropped.
    // m_fieldIndexOf is kept because it depends only on the layout's field names.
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
    // Only the pages are reset, because groups and totals do not read texts.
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
    // Sections are numbered from 1, so n must lie in 1..size. A second call for the same section
    // replaces its predicate.
    if (section < 1 || section > int(m_layout.sections.size()))
        throw std::logic_error(QStringLiteral("%1 has no section %2").arg(m_layout.name).arg(section).toStdString());
    m_sectionPredicates[section] = std::move(predicate);
    m_pages.reset();
}

QString ReportDocument::text(const QString &element) const
{
    const Element *e = requireElement(element);
    auto it = m_texts.constFind(element);
    // An element with no text set keeps the layout's own text.
    return it != m_texts.constEnd() ? it.value() : e->text;
}

bool ReportDocument::isSuppressed(const QString &element) const
{
    requireElement(element);
    return m_suppressed.contains(element);
}

QVariant ReportDocument::fieldValue(int row, const QString &name) const
{
    // Out-of-range rows, including -1 for an empty report, read as null rather than throwing.
    if (row < 0 || row >= m_data->rowCount())
        return {};
    // Formulas and predicates ask by name for every row: look each name up once.
    auto known = m_fieldIndexOf.constFind(name);
    // A miss is cached too, even as -1, so each spelling of a name goes to the layout only once.
    // Keys keep the case as asked, so "Amount" and "AMOUNT" are two entries with the same index.
    if (known == m_fieldIndexOf.constEnd())
        known = m_fieldIndexOf.insert(name, m_layout.fieldIndex(name));
    const int f = known.value();
    // A name that is not a field falls back to the first formula of that name, compared without
    // regard to case, evaluated for the same row. Only a name that is neither throws.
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
    // Runs once until setData clears m_grouped; changes to texts or suppressions do not regroup.
    if (m_grouped)
        return;
    m_rows.clear();
    // Every row starts as filtered out (-1). Example: rows 0..4 with rows 1 and 3 rejected give
    // m_rows {0,2,4} and m_posOfRow {0,-1,1,-1,2}.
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
        // Group keys are resolved only among the fields, so a formula name is rejected here.
        keyField[size_t(l)] = m_layout.fieldIndex(m_layout.groups[l]);
        if (keyField[size_t(l)] < 0)
            throw std::logic_error("group key is not a field: " + m_layout.groups[l].toStdString());
    }
    m_instanceStart.assign(size_t(levels), {});
    m_instanceOfPos.assign(size_t(levels), std::vector<int>(m_rows.size(), 0));
    for (size_t p = 0; p < m_rows.size(); ++p) {
        // `changed` carries down the levels, so a break at an outer level also starts every inner
        // level and no inner instance spans two outer ones. Example: keys (A,x),(A,x),(A,y),(B,y)
        // give level-0 starts {0,3} and level-1 starts {0,2,3}.
        bool changed = p == 0;
        for (int l = 0; l < levels; ++l) {
            if (!changed) {
                const int f = keyField[size_t(l)];
                changed = !sameKey(m_data->value(m_rows[p], f), m_data->value(m_rows[p - 1], f));
            }
            if (changed)
                m_instanceStart[size_t(l)].push_back(int(p));
            // A position belongs to the last instance started at its level.
            m_instanceOfPos[size_t(l)][p] = int(m_instanceStart[size_t(l)].size()) - 1;
        }
    }
    m_grouped = true;
}

int ReportDocument::instanceOf(int row, int level) const
{
    prepareGroups();
    // Level -1 is the whole report: a single instance 0 for any row.
    if (level < 0)
        return 0;
    // A row that is out of range or filtered out belongs to no instance.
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
    // With no rows, a grouped level has no instances, while level -1 still has one.
    const int instances = level < 0 ? 1 : int(m_instanceStart[size_t(level)].size());
    auto instanceBegin = [&](int i) { return level < 0 ? 0 : m_instanceStart[size_t(level)][size_t(i)]; };
    // Instance i runs up to the next instance's start; the last one runs to the end of the
    // positions.
    auto instanceEnd = [&](int i) {
        return level < 0 || i + 1 >= instances ? nPos : m_instanceStart[size_t(level)][size_t(i + 1)];
    };
    const bool running = e->op == TotalOp::RunningSum;
    const int sourceField = m_layout.fieldIndex(e->source);
    // oncePer counts a value only where that field differs from the previous position in the
    // instance. Example: oncePer values 7,7,8 count positions 0 and 2; values 7,8,7 count all
    // three.
    const int onceField = e->oncePer.isEmpty() ? -1 : m_layout.fieldIndex(e->oncePer);
    // One instance's sum (or count); a running sum also writes the sum so far at each of its
    // positions into `sums`.
    auto sumUp = [&](int i, std::vector<QVariant> *sums) {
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
                // A source that is not a field goes through fieldValue, so it may be a formula,
                // and that formula may ask for other totals and fill m_totals meanwhile.
                const QVariant v = sourceField >= 0 ? m_data->value(r, sourceField) : fieldValue(r, e->source);
                if (!v.isNull()) {
                    // Count counts only non-null values among those that count.
                    ++count;
                    if (!overflowed) {
                        try {
                            // Amounts add as Money until Money throws overflow_error. From then on
                            // the sum carries on as a double, starting from the sum as it then
                            // reads, and this value is added just below, so it is not lost.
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
            // A running sum records the sum so far at every position, including positions whose
            // value was null or skipped by oncePer.
            if (sums)
                (*sums)[size_t(p)] = overflowed ? beyond : sum.toDouble();
        }
        // Count yields a qint64; every other op yields the sum as a double.
        return e->op == TotalOp::Count ? QVariant(count) : QVariant(overflowed ? beyond : sum.toDouble());
    };
    if (running) {
        auto it = m_running.find(name);
        // Running sums restart at each instance of the element's level. All positions are filled
        // in one pass on the first request.
        if (it == m_running.end()) {
            std::vector<QVariant> sums(static_cast<size_t>(nPos));
            for (int i = 0; i < instances && nPos > 0; ++i)
                sumUp(i, &sums);
            it = m_running.insert(name, std::move(sums));
        }
        // A row with no position reads as 0.0.
        if (row < 0 || m_posOfRow.empty() || row >= int(m_posOfRow.size()) || m_posOfRow[size_t(row)] < 0)
            return QVariant(0.0);
        return it.value()[size_t(m_posOfRow[size_t(row)])];
    }
    int inst = 0;
    if (level >= 0) {
        inst = instanceOf(row, level);
        // A filtered-out row gets a zero of the op's type.
        if (inst < 0)
            return e->op == TotalOp::Count ? QVariant(qint64(0)) : QVariant(0.0);
    }
    // Each instance is summed when it is first asked for: the pages in view show few of them.
    auto it = m_totals.find(name);
    if (it == m_totals.end())
        it = m_totals.insert(name, std::vector<QVariant>(size_t(std::max(instances, 1))));
    if (it.value()[size_t(inst)].isValid())
        return it.value()[size_t(inst)];
    const QVariant total = sumUp(inst, nullptr);
    m_totals[name][size_t(inst)] = total; // a formula summed on the way may have added to the cache
    return total;
}

// ---------------------------------------------------------------- pages

const PageModel &ReportDocument::pages() const
{
    return *sharedPages();
}

std::shared_ptr<const PageModel> ReportDocument::sharedPages() const
{
    if (!m_pages) {
        prepareGroups(); // once, for the copy too
        // The copy shares the records but takes the layout, texts, suppressions and caches as they
        // are now. Later changes reset m_pages, so the next call lays out a fresh copy, while
        // pages already handed out keep their own.
        m_pages = Paginator::paginate(std::shared_ptr<const ReportDocument>(new ReportDocument(*this)));
    }
    return m_pages;
}

} // namespace report
