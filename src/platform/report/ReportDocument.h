#pragma once
// One run of a report: its layout, its records, the texts and suppressions the procedure set,
// and the pages it lays out to.

#include "platform/report/PageModel.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportLayout.h"

#include <QHash>
#include <QSet>
#include <map>
#include <memory>

class QSqlQuery;

namespace report {

class ReportDocument;

// What a formula or a predicate sees of one row: its fields, the layout's formulas and the
// totals of the group instances it belongs to. Row -1 is "no row" (an empty report).
class RowContext {
public:
    RowContext(const ReportDocument &doc, int row) : m_doc(doc), m_row(row) {}
    int row() const { return m_row; }
    QVariant field(const QString &name) const;
    QVariant formula(const QString &name) const;
    // The value of the Total element of that name for this row's instance of its level.
    QVariant total(const QString &element) const;
    // Shorthands; a null counts as 0.
    double number(const QString &field) const;

private:
    const ReportDocument &m_doc;
    int m_row;
};

class ReportDocument {
public:
    explicit ReportDocument(Layout layout);
    ~ReportDocument();

    const Layout &layout() const { return m_layout; }
    const RowStore &data() const { return *m_data; }

    // Reads the whole result (column k into field k) and finishes the statement.
    void bind(QSqlQuery &query);
    void bind(db::RowReader &rows);
    void setData(const DataTable &data);
    void setData(RowStore rows);

    // A text element's text. Unknown names and other kinds throw std::logic_error.
    void setText(const QString &element, const QString &text);
    // Hides the element everywhere; totals stay as they are.
    void suppress(const QString &element);
    // Section n (1-based) is left out where the predicate holds: a detail row, a whole group
    // instance (for a group header), or the section wherever it appears.
    void setSectionSuppression(int section, Predicate predicate);

    QString text(const QString &element) const;
    bool isSuppressed(const QString &element) const;

    // Lays the report out (once; later calls give the same pages).
    const PageModel &pages() const;
    std::shared_ptr<const PageModel> sharedPages() const;

    // Internal to formulas and totals.
    QVariant fieldValue(int row, const QString &name) const;
    QVariant formulaValue(int row, const QString &name) const;
    QVariant totalValue(int row, const QString &element) const;

private:
    friend class Paginator;
    friend class SectionLayout;
    // The pages lay themselves out from a copy of the document as it was when they were asked
    // for: later changes start new pages, and the pages outlive the document. The records are
    // shared, not copied.
    ReportDocument(const ReportDocument &) = default;
    ReportDocument &operator=(const ReportDocument &) = delete;
    const Element *requireElement(const QString &name) const;
    int instanceOf(int row, int level) const; // index of the row's instance at that level
    void prepareGroups() const;

    Layout m_layout;
    std::shared_ptr<const RowStore> m_data;
    QHash<QString, QString> m_texts;
    QSet<QString> m_suppressed;
    std::map<int, Predicate> m_sectionPredicates;

    // Derived on demand.
    mutable bool m_grouped = false;
    mutable std::vector<int> m_rows;                         // filtered row indices, in order
    mutable std::vector<std::vector<int>> m_instanceStart;   // per level: first position of each instance
    mutable std::vector<std::vector<int>> m_instanceOfPos;   // per level: instance of each position
    mutable std::vector<int> m_posOfRow;                     // row -> position (-1 filtered out)
    mutable QHash<QString, std::vector<QVariant>> m_totals;  // element -> value per instance
    mutable QHash<QString, std::vector<QVariant>> m_running; // running sums: value per position
    mutable std::shared_ptr<PageModel> m_pages;
    mutable QHash<QString, int> m_fieldIndexOf; // field name as asked -> index (-1 none)
};

} // namespace report
