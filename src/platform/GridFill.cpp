#include "platform/Grid.h"
#include "platform/core/Format.h"

#include <cstring>

void fillGrid(Grid *grid, const QList<GridColumn> &columns, QList<GridRow> rows, GridFit fit)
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
    grid->addRows({header});
    grid->addRows(std::move(rows));
    grid->endBulk();
    for (int c = 0; c < n; ++c) {
        const GridColumn &column = columns.at(c);
        grid->setColHidden(c, column.hidden);
        grid->setColFormat(c, column.format);
        grid->setColAlignment(c, column.align);
        grid->setFixedAlignment(c, column.headerAlign);
        grid->setColEditable(c, column.editable);
    }
    if (fit == GridFit::AutoSize)
        grid->autoSize();
    for (int c = 0; c < n; ++c)
        if (columns.at(c).width >= 0)
            grid->setColWidth(c, columns.at(c).width);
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
