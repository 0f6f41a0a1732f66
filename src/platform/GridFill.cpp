#include "platform/Grid.h"

QString gridText(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            text[i] = QLatin1Char(' ');
    }
    return text;
}

void fillGrid(Grid *grid, const QList<GridColumn> &columns, const QList<GridRow> &rows, GridFit fit)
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
    grid->addRows(rows);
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
