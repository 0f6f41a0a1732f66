#include "platform/Grid.h"
#include "platform/core/Format.h"

#include <cstring>

void fillGrid(Grid *grid, const QList<GridColumn> &columns, QList<GridRow> rows, GridFit fit)
{
    GridFill fill(grid, columns, fit);
    fill.reserve(rows.size());
    for (GridRow &row : rows)
        fill.add(std::move(row));
    fill.finish();
}

GridFill::GridFill(Grid *grid, const QList<GridColumn> &columns, GridFit fit) : m_grid(grid), m_columns(columns), m_fit(fit)
{
    const int n = int(columns.size());
    grid->setRows(0);
    grid->setCols(n);
    grid->setFixedRows(1);
    GridRow header;
    header.cells.reserve(n);
    for (const GridColumn &c : columns)
        header.cells << c.caption;
    grid->beginBulk();
    grid->addRow(std::move(header));
}

GridFill::~GridFill()
{
    if (!m_open)
        return;
    m_grid->endBulk();
    m_grid->setRows(0);
}

void GridFill::reserve(qsizetype rows)
{
    m_grid->reserveRows(int(m_grid->fixedRows() + rows));
}

void GridFill::add(GridRow &&row)
{
    m_grid->addRow(std::move(row));
}

void GridFill::finish()
{
    if (!m_open)
        return;
    m_open = false;
    m_grid->endBulk();
    const int n = int(m_columns.size());
    for (int c = 0; c < n; ++c) {
        const GridColumn &column = m_columns.at(c);
        m_grid->setColHidden(c, column.hidden);
        m_grid->setColFormat(c, column.format);
        m_grid->setColAlignment(c, column.align);
        m_grid->setFixedAlignment(c, column.headerAlign);
        m_grid->setColEditable(c, column.editable);
    }
    if (m_fit == GridFit::AutoSize)
        m_grid->autoSize();
    for (int c = 0; c < n; ++c)
        if (m_columns.at(c).width >= 0)
            m_grid->setColWidth(c, m_columns.at(c).width);
}

QString GridTexts::number(qint64 n)
{
    if (n >= 0 && n < 1024) {
        if (m_small.isEmpty())
            m_small.resize(1024);
        QString &t = m_small[n];
        if (t.isNull())
            t = QString::number(n);
        return t;
    }
    auto it = m_numbers.constFind(n);
    if (it == m_numbers.cend())
        it = m_numbers.insert(n, QString::number(n));
    return *it;
}

QString GridTexts::amount(const std::optional<Money> &m)
{
    if (!m)
        return {};
    auto it = m_amounts.constFind(m->ticks());
    if (it == m_amounts.cend())
        it = m_amounts.insert(m->ticks(), m->toPlainText());
    return *it;
}

QString GridTexts::measure(const std::optional<double> &v)
{
    if (!v)
        return {};
    quint64 bits = 0;
    std::memcpy(&bits, &*v, sizeof bits);
    auto it = m_measures.constFind(bits);
    if (it == m_measures.cend())
        it = m_measures.insert(bits, plainNumber(*v));
    return *it;
}
