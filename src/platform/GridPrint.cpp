/*
 * Prints the grid's shown columns, in their on-screen order, and its rows that are not hidden,
 * page by page, and returns each page's lines as tab-joined cell texts. Each page starts with
 * storage row 0 in bold on grey when there are fixed rows. printGrid lays out in screen pixels,
 * then scales to the device and shrinks to the page width when the grid is wider.
 * printGridWithDialog builds a high-resolution printer, shows PrintService's dialog and hands
 * printGrid to PrintService as the page painter.
 */
#include "platform/Grid.h"
#include "platform/GridModel.h"
#include "platform/PrintService.h"

#include <QHeaderView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

QList<QStringList> Grid::printGrid(QPagedPaintDevice *device) const
{
    m_model->flush();
    QList<QStringList> pages;
    if (!device)
        return pages;

    // Columns as shown, in the order shown.
    QList<int> columns;
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (c >= 0 && c < cols() && !m_model->columns.at(c).hidden)
            columns.append(c);
    }
    QList<int> widths;
    int totalWidth = 0;
    for (int c : columns) {
        // A floor of 20 pixels keeps a column of width 0 from printing as a line.
        const int w = std::max(columnWidth(c), 20);
        widths.append(w);
        totalWidth += w;
    }
    const int fixed = m_model->fixedRows;
    QList<int> printed;
    for (int r = fixed; r < rows(); ++r)
        if (!isRowHiddenAt(r))
            printed.append(r);

    QPainter p(device);
    if (!p.isActive())
        return pages;

    // Lay out in screen pixels; scale to the device and, for a wide grid, down to the page width.
    const double toDevice = double(device->logicalDpiX()) / double(std::max(1, logicalDpiX()));
    const double pageW = device->width() / toDevice;
    // With a 1200-pixel grid on an 800-pixel page, fit is 800 / 1200 ≈ 0.67, so every column
    // shrinks by a third; a narrower grid keeps fit at 1.
    const double fit = totalWidth > pageW && totalWidth > 0 ? pageW / totalWidth : 1.0;
    const double scale = toDevice * fit;
    // The page height in layout pixels: the device height divided by the same scale the painter
    // applies.
    const double pageH = device->height() / scale;
    QFont cellFont = font();
    cellFont.setPixelSize(std::max(6, QFontInfo(font()).pixelSize()));
    QFont boldFont = cellFont;
    boldFont.setBold(true);
    const int rowH = QFontMetrics(cellFont).height() + 6;
    // One row of each page goes to the header when there are fixed rows. For example, pageH 1000
    // and rowH 20 give 50 rows, so 49 data rows per page.
    const int perPage = std::max(1, int(pageH / rowH) - (fixed > 0 ? 1 : 0));

    p.scale(scale, scale);
    // A pen of width 0 is cosmetic, so grid lines stay one device pixel wide whatever the scale.
    const QPen gridPen(QColor(160, 160, 160), 0);
    auto drawRow = [&](int y, const QStringList &texts, const QList<Qt::Alignment> &aligns, const QList<QColor> &backs,
                       const QList<QColor> &fores, bool bold) {
        int x = 0;
        p.setFont(bold ? boldFont : cellFont);
        for (int i = 0; i < columns.size(); ++i) {
            const QRect cell(x, y, widths.at(i), rowH);
            if (backs.at(i).isValid())
                p.fillRect(cell, backs.at(i));
            p.setPen(gridPen);
            p.drawRect(cell);
            p.setPen(fores.at(i).isValid() ? fores.at(i) : QColor(Qt::black));
            p.drawText(cell.adjusted(3, 0, -3, 0), int(aligns.at(i)), texts.at(i));
            x += widths.at(i);
        }
    };

    int next = 0;
    // A do-while makes an empty grid still print one page with just its header. Every page but the
    // first starts with newPage.
    do {
        if (!pages.isEmpty())
            device->newPage();
        QStringList lines;
        int y = 0;
        if (fixed > 0 && rows() > 0) {
            QStringList texts;
            QList<Qt::Alignment> aligns;
            QList<QColor> backs, fores;
            for (int c : columns) {
                // Only storage row 0 of the fixed rows is printed, unformatted.
                texts.append(textMatrix(0, c));
                aligns.append(m_model->columns.at(c).fixedAlign);
                backs.append(QColor(224, 224, 224));
                fores.append(QColor());
            }
            drawRow(y, texts, aligns, backs, fores, true);
            lines.append(texts.join(QLatin1Char('\t')));
            y += rowH;
        }
        for (int k = 0; k < perPage && next < printed.size(); ++k, ++next) {
            const int r = printed.at(next);
            const GridRowData &row = m_model->rows[size_t(r)];
            QStringList texts;
            QList<Qt::Alignment> aligns;
            QList<QColor> backs, fores;
            for (int c : columns) {
                // Data cells go through the column's display format, as on screen.
                texts.append(formatGridCell(row.text(c), m_model->columns.at(c)));
                aligns.append(m_model->columns.at(c).align);
                backs.append(m_model->backColor(row, c));
                fores.append(m_model->foreColor(row, c));
            }
            drawRow(y, texts, aligns, backs, fores, row.bold);
            lines.append(texts.join(QLatin1Char('\t')));
            y += rowH;
        }
        pages.append(lines);
    } while (next < printed.size());
    p.end();
    return pages;
}

bool printGridWithDialog(Grid *grid, const QString &documentName, QPageLayout::Orientation orientation)
{
    if (!grid)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setPageOrientation(orientation);
    if (!PrintService::printDialog(grid, printer))
        return false;
    PrintService::print(printer, [grid](QPagedPaintDevice *device) { return grid->printGrid(device); });
    return true;
}
