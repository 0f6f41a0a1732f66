/*
 * Wraps a table view around a GridModel that holds every row, cell text, colour and column
 * setting, so the grid's methods mostly edit the model's lists and then tell the view. Appended
 * rows reach the view in batches: queueFlush defers the telling, flush does it now, and
 * beginBulk/endBulk hold flushes until the outermost bulk ends. Row 0 may be one fixed header row.
 * Changes to rows the view already knows flush first, then either insert or remove through the
 * model or reset it outright with m_resetting set. Out-of-range rows or columns are mostly
 * ignored, or read as empty, false or zero.
 */
#include "platform/Grid.h"
#include "platform/GridModel.h"

#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>
#include <utility>

Grid::Grid(QWidget *parent) : QTableView(parent), m_model(new GridModel(this))
{
    // Bold rows use the grid's own font made bold, so autoSize can measure them with the same font
    // the model draws them in.
    QFont bold = font();
    bold.setBold(true);
    m_model->boldFont = bold;
    setModel(m_model);
    // The header may only be shown once the view has been told of the fixed row, so each
    // announcement of rows checks its visibility again.
    m_model->onUserEdit = [this](int r, int c) { onUserEdited(r, c); };
    m_model->onRowsAnnounced = [this] { applyHeaderVisibility(); };
    // The model leaves hidden rows out of the view by itself.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // A reset rebuilds the header's sections, so the hidden flags and widths kept in the
        // column states are applied again.
        applyColumnState();
        applyHeaderVisibility();
    });
    // Moving a column can change which logical column shows first, and the outline follows the
    // first visible one.
    connect(
        horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { m_model->outlineCol = std::max(0, firstVisibleCol()); });

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are one font line plus 6 pixels high: a 13-pixel line gives 19-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Header clicks only mean something once setHeaderSorting turns sorting on.
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(8);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setMouseTracking(true);
    // Besides double-click and F2, typing any key in a cell starts editing it.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(Selection::Cell);
    applyHeaderVisibility();
}

Grid::~Grid() = default;

// ---- shape ----------------------------------------------------------------------------------

int Grid::rows() const
{
    // Counts every stored row: the fixed row, hidden rows and rows not yet told to the view.
    return int(m_model->rows.size());
}
int Grid::cols() const
{
    return int(m_model->columns.size());
}
int Grid::fixedRows() const
{
    return m_model->fixedRows;
}

void Grid::setRows(int rows)
{
    // A negative count means no rows. Flushing first makes the view's row count match the stored
    // one before anything is resized.
    rows = std::max(0, rows);
    m_model->flush();
    if (rows == this->rows())
        return;
    // Shrinking resets the view; growing appends blank rows and tells the view at once. Going from
    // 10 rows to 4 resets, from 4 to 10 adds six blank rows.
    if (rows == 0 || rows < this->rows()) {
        m_resetting = true;
        m_model->beginReset();
        m_model->rows.resize(size_t(rows));
        if (rows == 0) {
            // A rebuild: a header sort and moved columns last only until here.
            QHeaderView *h = horizontalHeader();
            // Each logical column is moved back to its own visual place, undoing any order the
            // user dragged.
            for (int logical = 0; logical < h->count(); ++logical)
                if (h->visualIndex(logical) != logical)
                    h->moveSection(h->visualIndex(logical), logical);
            if (m_headerSorting)
                h->setSortIndicator(-1, Qt::AscendingOrder);
        }
        m_model->endReset();
        m_resetting = false;
        return;
    }
    m_model->rows.resize(size_t(rows));
    m_model->flush();
}

void Grid::setCols(int cols)
{
    cols = std::max(0, cols);
    m_model->flush();
    if (cols == this->cols())
        return;
    m_resetting = true;
    m_model->beginReset();
    // Shrinking trims each row's cells and per-cell colour lists to the new count; growing leaves
    // the rows' lists as they are.
    m_model->columns.resize(cols);
    for (GridRowData &r : m_model->rows) {
        if (r.cells.size() > cols)
            r.cells.resize(cols);
        if (r.cellBack.size() > cols)
            r.cellBack.resize(cols);
        if (r.cellFore.size() > cols)
            r.cellFore.resize(cols);
    }
    m_model->endReset();
    m_resetting = false;
}

void Grid::setFixedRows(int fixedRows)
{
    // At most one fixed row: 3 becomes 1. Changing it changes which rows are data, so the view
    // starts over.
    fixedRows = std::clamp(fixedRows, 0, 1);
    if (fixedRows == m_model->fixedRows)
        return;
    m_model->flush();
    m_resetting = true;
    m_model->beginReset();
    m_model->fixedRows = fixedRows;
    m_model->endReset();
    m_resetting = false;
}

void Grid::addItem(const QString &tabSeparated, int atRow)
{
    // A row outside the grid, including -1, means append; the view hears of it with later appends
    // in one flush.
    if (atRow < 0 || atRow >= rows()) {
        m_model->rows.push_back(m_model->newRow(tabSeparated));
        m_model->queueFlush();
        return;
    }
    m_model->flush();
    const int fixed = m_model->fixedRows;
    if (atRow < fixed) {
        // Inserting before the header: everything moves, the view starts over.
        m_resetting = true;
        m_model->beginReset();
        m_model->rows.insert(m_model->rows.begin() + atRow, m_model->newRow(tabSeparated));
        m_model->endReset();
        m_resetting = false;
        return;
    }
    // Inserting among data rows goes through the model's own insert, so the view keeps its place.
    m_model->insertAt(atRow, m_model->newRow(tabSeparated));
}

void Grid::addItems(const QStringList &tabSeparatedRows)
{
    m_model->rows.reserve(m_model->rows.size() + size_t(tabSeparatedRows.size()));
    for (const QString &line : tabSeparatedRows)
        m_model->rows.push_back(m_model->newRow(line));
    // Inside a bulk, the outermost endBulk tells the view of these rows.
    if (m_model->bulkDepth == 0)
        m_model->flush();
}

void Grid::addRows(const QList<QStringList> &rows)
{
    m_model->rows.reserve(m_model->rows.size() + size_t(rows.size()));
    for (const QStringList &cells : rows) {
        GridRowData r;
        r.cells = cells;
        // Extra cells are dropped: five cells in a three-column grid keep the first three; fewer
        // cells are kept as given.
        if (r.cells.size() > m_model->columns.size())
            r.cells.resize(m_model->columns.size());
        m_model->rows.push_back(std::move(r));
    }
    if (m_model->bulkDepth == 0)
        m_model->flush();
}

void Grid::addRows(const QList<GridRow> &rows)
{
    // Copies the list so the moving overload can take the rows from the copy.
    addRows(QList<GridRow>(rows));
}

void Grid::addRows(QList<GridRow> &&rows)
{
    m_model->rows.reserve(m_model->rows.size() + size_t(rows.size()));
    for (GridRow &row : rows)
        m_model->appendRow(std::move(row));
    // The moved-from rows are cleared so the caller is left with an empty list.
    rows.clear();
    if (m_model->bulkDepth == 0)
        m_model->flush();
}

void Grid::reserveRows(int rows)
{
    // Reserves a total, not an addition; a count at or below the current capacity changes nothing.
    m_model->rows.reserve(size_t(std::max(0, rows)));
}

void Grid::addRow(GridRow &&row)
{
    m_model->appendRow(std::move(row));
    // Single appends are gathered and told to the view together at the next flush.
    m_model->queueFlush();
}

void Grid::removeItem(int row)
{
    if (row < 0 || row >= rows())
        return;
    m_model->flush();
    const int fixed = m_model->fixedRows;
    // Removing the fixed row turns the next row into the header, so the view starts over.
    if (row < fixed) {
        m_resetting = true;
        m_model->beginReset();
        m_model->rows.erase(m_model->rows.begin() + row);
        m_model->endReset();
        m_resetting = false;
        return;
    }
    m_model->removeAt(row);
}

void Grid::beginBulk()
{
    // Bulks nest: beginBulk twice needs endBulk twice before the view is told.
    ++m_model->bulkDepth;
}

void Grid::endBulk()
{
    // An endBulk with no open bulk does nothing.
    if (m_model->bulkDepth > 0 && --m_model->bulkDepth == 0)
        m_model->flush();
}

// ---- cells ----------------------------------------------------------------------------------

QString Grid::textMatrix(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return {};
    // The stored text, unformatted; displayText applies the column's format.
    return m_model->rows[size_t(row)].text(col);
}

void Grid::setTextMatrix(int row, int col, const QString &text)
{
    // Unlike most setters here, a write outside the grid is reported, not just skipped.
    if (row < 0 || row >= rows() || col < 0 || col >= cols()) {
        qWarning("Grid::setTextMatrix: cell %d,%d is outside the grid", row, col);
        return;
    }
    m_model->setText(row, col, text);
}

QString Grid::displayText(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return {};
    // The fixed row shows its text as stored; data rows go through the column's format pattern.
    if (row < m_model->fixedRows)
        return textMatrix(row, col);
    return formatGridCell(m_model->rows[size_t(row)].text(col), m_model->columns.at(col));
}

// ---- row keys -------------------------------------------------------------------------------

void Grid::setRowKey(int row, qint64 key)
{
    if (row >= 0 && row < rows())
        m_model->rows[size_t(row)].key = key;
}

qint64 Grid::rowKey(int row) const
{
    // A row outside the grid reads as key 0, so a key of 0 cannot be told from a missing row.
    return row >= 0 && row < rows() ? m_model->rows[size_t(row)].key : 0;
}

int Grid::findRowByKey(qint64 key, int startRow) const
{
    const int n = rows();
    // A negative start begins after the fixed row; a start of 0 also searches the fixed row.
    for (int r = std::max(startRow < 0 ? m_model->fixedRows : startRow, 0); r < n; ++r)
        if (m_model->rows[size_t(r)].key == key)
            return r;
    return -1;
}

// ---- columns --------------------------------------------------------------------------------

void Grid::setColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= cols())
        return;
    // An alignment without a vertical part is centred vertically: AlignRight becomes AlignRight
    // with AlignVCenter.
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    m_model->columns[col].align = alignment;
    // Flushing first makes viewRows cover every stored row, so the refresh reaches the whole
    // column.
    m_model->flush();
    if (m_model->viewRows() > 0)
        emit m_model->dataChanged(m_model->index(0, col), m_model->index(m_model->viewRows() - 1, col), {Qt::TextAlignmentRole});
}

Qt::Alignment Grid::colAlignment(int col) const
{
    return col >= 0 && col < cols() ? m_model->columns.at(col).align : Qt::Alignment();
}

void Grid::setFixedAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= cols())
        return;
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    m_model->columns[col].fixedAlign = alignment;
    // Sets the alignment of the column's header text, kept apart from the cells' alignment.
    emit m_model->headerDataChanged(Qt::Horizontal, col, col);
}

void Grid::setColFormat(int col, const QString &pattern)
{
    if (col < 0 || col >= cols())
        return;
    m_model->columns[col].format = pattern;
    // Whether the pattern is a date is kept, so autoSize can rank formatted numbers apart from
    // dates.
    m_model->columns[col].dateFormat = isGridDatePattern(pattern);
    m_model->flush();
    if (m_model->viewRows() > 0)
        emit m_model->dataChanged(m_model->index(0, col), m_model->index(m_model->viewRows() - 1, col), {Qt::DisplayRole});
}

QString Grid::colFormat(int col) const
{
    return col >= 0 && col < cols() ? m_model->columns.at(col).format : QString();
}

void Grid::setColHidden(int col, bool hidden)
{
    if (col < 0 || col >= cols())
        return;
    m_model->columns[col].hidden = hidden;
    setColumnHidden(col, hidden);
    // Hiding the first visible column moves the outline boxes to the next one.
    m_model->outlineCol = std::max(0, firstVisibleCol());
}

bool Grid::isColHidden(int col) const
{
    return col >= 0 && col < cols() && m_model->columns.at(col).hidden;
}

void Grid::setColWidth(int col, int width)
{
    if (col < 0 || col >= cols())
        return;
    m_model->columns[col].width = width;
    // A negative width is stored but leaves the current width alone, here and in applyColumnState.
    if (width >= 0)
        setColumnWidth(col, width);
}

int Grid::colWidth(int col) const
{
    // The width the view shows, which the user may have dragged, not the stored one.
    return col >= 0 && col < cols() ? columnWidth(col) : 0;
}

void Grid::autoSize(int firstCol, int lastCol)
{
    m_model->flush();
    // A negative or too large last column means the last column, so autoSize(0, -1) fits them all.
    if (lastCol < 0 || lastCol >= cols())
        lastCol = cols() - 1;
    firstCol = std::max(0, firstCol);
    if (firstCol > lastCol)
        return;
    const QFontMetrics fm(font());
    const QFontMetrics boldFm(m_model->boldFont);
    const QFontMetrics headerFm(horizontalHeader()->font());
    // Room for the focus frame plus a pixel on each side, and 10 pixels of air: a 2-pixel margin
    // gives 16.
    const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 10;
    const int n = rows();
    const int fixed = m_model->fixedRows;
    // Up to this many longest texts per column are measured; the rest are not looked at.
    constexpr int kCandidates = 24;
    // Measuring a text costs far more than ranking it: past a few hundred rows only the
    // candidates are measured.
    const bool measureAll = n - fixed <= 300;

    // Long grids: rank the texts of every column in one pass over the rows, by the digits
    // before the point for formatted numbers (grouping and decimals follow from them), by
    // length otherwise. Bold and total rows are ranked apart, as their font is wider.
    using Candidates = std::vector<std::pair<int, int>>; // (rank, row), smallest rank first
    // Per column: numeric when it has a format that is no date pattern; best and bestBold are
    // min-heaps of the 24 highest-ranked rows, plain and bold apart.
    struct Pick {
        bool numeric = false;
        bool hidden = false;
        Candidates best, bestBold;
    };
    std::vector<Pick> picks;
    if (!measureAll) {
        picks.resize(size_t(lastCol - firstCol + 1));
        for (int c = firstCol; c <= lastCol; ++c) {
            const GridColumnState &column = m_model->columns.at(c);
            Pick &p = picks[size_t(c - firstCol)];
            p.numeric = !column.format.isEmpty() && !column.dateFormat;
            p.hidden = column.hidden;
            p.best.reserve(kCandidates + 1);
            p.bestBold.reserve(kCandidates + 1);
        }
        // What a cell must rank above to become a candidate, per column: -1 while the column
        // has room for more (ranks are never below 0), else its smallest candidate's rank.
        std::vector<int> bar(picks.size(), -1), barBold(picks.size(), -1);
        // The columns ranked (hidden ones are not), numbers apart: the pass below touches
        // every cell of every row, so it does no more per cell than it must.
        std::vector<int> textCols, numberCols;
        for (int c = firstCol; c <= lastCol; ++c) {
            const Pick &p = picks[size_t(c - firstCol)];
            if (!p.hidden)
                (p.numeric ? numberCols : textCols).push_back(c);
        }
        const GridRowData *previous = nullptr;
        bool previousBold = false;
        // Only data rows are ranked; the fixed row is measured by itself below.
        for (int r = fixed; r < n; ++r) {
            const GridRowData &row = m_model->rows[size_t(r)];
            const bool bold = row.bold || row.isTotal();
            // A text the row above shows too (an item's columns on each of its stock rows)
            // was ranked there.
            const GridRowData *above = previous && previousBold == bold ? previous : nullptr;
            previous = &row;
            previousBold = bold;
            int *rowBar = bold ? barBold.data() : bar.data();
            // Pushes the cell onto the column's min-heap and drops the smallest once there are 25.
            // When the heap holds 24, the bar becomes its smallest rank, so a later cell must rank
            // strictly above it: ties with the bar are never offered.
            auto offer = [&](int c, int rank) {
                const size_t k = size_t(c - firstCol);
                if (above && above->cells.sameText(c, row.cells))
                    return;
                Pick &p = picks[k];
                Candidates &heap = bold ? p.bestBold : p.best;
                heap.emplace_back(rank, r);
                std::push_heap(heap.begin(), heap.end(), std::greater<>());
                if (int(heap.size()) > kCandidates) {
                    std::pop_heap(heap.begin(), heap.end(), std::greater<>());
                    heap.pop_back();
                }
                if (int(heap.size()) == kCandidates)
                    rowBar[k] = heap.front().first;
            };
            // Packed rows are read in place; rows held as strings through their cells.
            const GridCells::Packed packed = row.cells.packed();
            // Packed rows hold cumulative end offsets: with ends {3, 7}, cell 1 is bytes 3 to 6,
            // four long. Cells past the row's count are empty.
            if (packed.ends) {
                const quint16 *ends = packed.ends;
                const int count = packed.count;
                auto sizeAt = [&](int c, int &begin) {
                    if (c >= count) {
                        begin = 0;
                        return 0;
                    }
                    begin = c == 0 ? 0 : ends[c - 1];
                    return ends[c] - begin;
                };
                for (const int c : textCols) {
                    int begin = 0;
                    const int size = sizeAt(c, begin);
                    if (size > rowBar[c - firstCol])
                        offer(c, size);
                }
                for (const int c : numberCols) {
                    int begin = 0;
                    const int size = sizeAt(c, begin);
                    // Digits before the point times 64 plus the length capped at 63: "1234.5"
                    // ranks 4*64+6 = 262, "99999" ranks 5*64+5 = 325. As the point is never past
                    // the end, size*64 + most is the most a cell can rank.
                    const int most = std::min(size, 63);
                    if (size * 64 + most <= rowBar[c - firstCol])
                        continue; // the most it ranks: no point
                    const char *text = packed.bytes + begin;
                    int point = size;
                    for (int i = 0; i < size; ++i)
                        if (text[i] == '.') {
                            point = i;
                            break;
                        }
                    const int rank = point * 64 + most;
                    if (rank > rowBar[c - firstCol])
                        offer(c, rank);
                }
                continue;
            }
            for (const int c : textCols) {
                const int size = row.cells.length(c);
                if (size > rowBar[c - firstCol])
                    offer(c, size);
            }
            for (const int c : numberCols) {
                const int size = row.cells.length(c);
                const int most = std::min(size, 63);
                if (size * 64 + most <= rowBar[c - firstCol])
                    continue;
                const int point = row.cells.indexOf(c, '.');
                // No point means every character counts as before it, as in the packed branch.
                const int rank = (point >= 0 ? point : size) * 64 + most;
                if (rank > rowBar[c - firstCol])
                    offer(c, rank);
            }
        }
    }

    for (int c = firstCol; c <= lastCol; ++c) {
        const GridColumnState &column = m_model->columns.at(c);
        // A hidden column keeps its width until it is fitted again.
        if (column.hidden)
            continue; // fitted when shown again
        int width = 0;
        if (fixed > 0 && n > 0)
            width = headerFm.horizontalAdvance(m_model->rows[0].text(c)) + (m_headerSorting ? 16 : 0); // sort arrow
        auto measure = [&](int r) {
            const GridRowData &row = m_model->rows[size_t(r)];
            const QString shown = formatGridCell(row.text(c), column);
            int w = (row.bold ? boldFm : fm).horizontalAdvance(shown);
            // Total rows in the outline column also need room for the outline box drawn beside
            // their text.
            if (m_outlineBar && row.totalGroupCol >= 0 && c == m_model->outlineCol)
                w += kGridOutlineBoxWidth;
            width = std::max(width, w);
        };
        if (measureAll) {
            for (int r = fixed; r < n; ++r)
                measure(r);
        } else {
            const Pick &p = picks[size_t(c - firstCol)];
            for (const auto &b : p.best)
                measure(b.second);
            for (const auto &b : p.bestBold)
                measure(b.second);
        }
        // Kept in the column state too, so a model reset puts the fitted width back.
        m_model->columns[c].width = width + padding;
        setColumnWidth(c, width + padding);
    }
}

void Grid::setColEditable(int col, bool editable)
{
    if (col < 0 || col >= cols())
        return;
    m_model->columns[col].editable = editable;
    m_model->flush();
    // Only backgrounds are refreshed, as that is the role the editable flag is told under.
    if (m_model->viewRows() > 0)
        emit m_model->dataChanged(m_model->index(0, col), m_model->index(m_model->viewRows() - 1, col), {Qt::BackgroundRole});
}

bool Grid::isColEditable(int col) const
{
    return col >= 0 && col < cols() && m_model->columns.at(col).editable;
}

void Grid::setHeaderSorting(bool enabled)
{
    m_headerSorting = enabled;
    QHeaderView *h = horizontalHeader();
    if (enabled) {
        // No sort until a header is clicked.
        h->setSortIndicator(-1, Qt::AscendingOrder);
        h->setSectionsClickable(true);
    }
    setSortingEnabled(enabled);
    h->setSortIndicatorShown(enabled);
    if (!enabled)
        h->setSectionsClickable(false);
}

void Grid::setColumnsMovable(bool movable)
{
    horizontalHeader()->setSectionsMovable(movable);
}

// Sorts the model directly; the header's sort indicator is left as it is.
void Grid::sortByCol(int col, Qt::SortOrder order)
{
    m_model->sort(col, order);
}

// ---- rows and looks -------------------------------------------------------------------------

namespace {
void setListColor(GridCellColors &list, int col, int cols, const QColor &color)
{
    // The per-cell list grows to the column count on the first colour set in the row.
    if (list.size() < cols)
        list.resize(cols);
    list[col] = color;
}
} // namespace

void Grid::setCellBackColor(int row, int col, const QColor &color)
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return;
    setListColor(m_model->rows[size_t(row)].cellBack, col, cols(), color);
    m_model->changed(row, col, col);
}

void Grid::setCellForeColor(int row, int col, const QColor &color)
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return;
    setListColor(m_model->rows[size_t(row)].cellFore, col, cols(), color);
    m_model->changed(row, col, col);
}

void Grid::setRowBackColor(int row, const QColor &color)
{
    if (row < 0 || row >= rows())
        return;
    GridRowData &r = m_model->rows[size_t(row)];
    r.back = color;
    // A row colour drops the per-cell colours set earlier, so it covers the whole row.
    r.cellBack.clear();
    m_model->changedRow(row);
}

void Grid::setRowForeColor(int row, const QColor &color)
{
    if (row < 0 || row >= rows())
        return;
    GridRowData &r = m_model->rows[size_t(row)];
    r.fore = color;
    r.cellFore.clear();
    m_model->changedRow(row);
}

void Grid::setRowBackColor(int row, int firstCol, int lastCol, const QColor &color)
{
    // The range is clipped to the grid's columns, and each cell is coloured and repainted by
    // itself.
    for (int c = std::max(0, firstCol); c <= std::min(lastCol, cols() - 1); ++c)
        setCellBackColor(row, c, color);
}

void Grid::setRowForeColor(int row, int firstCol, int lastCol, const QColor &color)
{
    for (int c = std::max(0, firstCol); c <= std::min(lastCol, cols() - 1); ++c)
        setCellForeColor(row, c, color);
}

QColor Grid::cellBackColor(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return {};
    return m_model->backColor(m_model->rows[size_t(row)], col);
}

QColor Grid::cellForeColor(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return {};
    return m_model->foreColor(m_model->rows[size_t(row)], col);
}

void Grid::setRowBold(int row, bool bold)
{
    if (row < 0 || row >= rows())
        return;
    m_model->rows[size_t(row)].bold = bold;
    m_model->changedRow(row);
}

bool Grid::isRowBold(int row) const
{
    return row >= 0 && row < rows() && m_model->rows[size_t(row)].bold;
}

void Grid::setRowHiddenAt(int row, bool hidden)
{
    // The fixed row cannot be hidden, and this check also turns away negative rows.
    if (row < m_model->fixedRows || row >= rows())
        return;
    m_model->flush();
    m_model->rows[size_t(row)].hidden = hidden;
    // Rows are often hidden one after another: the view learns of them all at once.
    m_model->hiddenPending = true;
    m_model->queueFlush();
}

bool Grid::isRowHiddenAt(int row) const
{
    if (row < 0 || row >= rows())
        return false;
    const GridRowData &r = m_model->rows[size_t(row)];
    // Hidden by call or by a collapsed outline group.
    return r.hidden || r.outlineHidden;
}

void Grid::applyColumnState()
{
    for (int c = 0; c < cols(); ++c) {
        const GridColumnState &column = m_model->columns.at(c);
        setColumnHidden(c, column.hidden);
        if (column.width >= 0)
            setColumnWidth(c, column.width);
    }
    m_model->outlineCol = std::max(0, firstVisibleCol());
}

void Grid::applyHeaderVisibility()
{
    // Shown only when there is a fixed row and the view has been told of it; comparing first
    // avoids needless setVisible calls.
    const bool shown = m_model->fixedRows > 0 && m_model->announced >= m_model->fixedRows;
    if (horizontalHeader()->isHidden() == shown)
        horizontalHeader()->setVisible(shown);
}

int Grid::firstVisibleCol() const
{
    const QHeaderView *h = horizontalHeader();
    // Walks the header in visual order, so a dragged column counts where it shows; -1 when all are
    // hidden.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (logical >= 0 && logical < cols() && !m_model->columns.at(logical).hidden)
            return logical;
    }
    return -1;
}

// ---- search ---------------------------------------------------------------------------------

int Grid::findRow(const QString &text, int col, bool partial, bool caseSensitive, int startRow) const
{
    if (col < 0 || col >= cols())
        return -1;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int n = rows();
    for (int r = std::max(startRow < 0 ? m_model->fixedRows : startRow, 0); r < n; ++r) {
        const QString cell = m_model->rows[size_t(r)].text(col);
        // Partial matches a prefix: "ab" finds "Abc" without case sensitivity, and an empty text
        // matches the first row searched.
        if (partial ? cell.startsWith(text, cs) : cell.compare(text, cs) == 0)
            return r;
    }
    return -1;
}

int Grid::quickSearch(const QString &text, int col)
{
    const int fixed = m_model->fixedRows;
    // An empty text scrolls back to the first data row and returns it, or -1 when there is none.
    if (text.isEmpty()) {
        setTopRow(fixed);
        return fixed < rows() ? fixed : -1;
    }
    int r = findRow(text, col, true, false, fixed);
    // Hidden rows are passed over by searching again from the row after.
    while (r >= 0 && isRowHiddenAt(r))
        r = findRow(text, col, true, false, r + 1);
    // Nothing found leaves the scroll position as it was and returns -1.
    if (r >= fixed)
        setTopRow(r);
    return r;
}

// ---- subtotals and outline ------------------------------------------------------------------

void Grid::subtotal(SubtotalKind kind, int groupOnCol, const QList<int> &totalOnCols, const SubtotalStyle &style)
{
    m_resetting = true;
    // The model rebuilds the rows for the totals, so the grid marks itself as resetting meanwhile.
    m_model->subtotal(kind, groupOnCol, totalOnCols, style, m_subtotalPosition == SubtotalPosition::Above);
    m_resetting = false;
}

void Grid::setSubtotalPosition(SubtotalPosition position)
{
    // Only stored: it takes effect at the next subtotal, collapse or expand.
    m_subtotalPosition = position;
}

bool Grid::isSubtotal(int row) const
{
    return row >= 0 && row < rows() && m_model->rows[size_t(row)].isTotal();
}

void Grid::setOutlineBar(bool shown)
{
    m_outlineBar = shown;
    // Kept by the grid for autoSize and by the model for drawing the boxes.
    m_model->outlineBar = shown;
    m_model->outlineCol = std::max(0, firstVisibleCol());
    viewport()->update();
}

void Grid::setOutlineCollapsed(bool collapsed)
{
    // Rows not yet told to the view are told as they stand at the next flush: a grid being
    // filled can be collapsed before its rows reach the view.
    for (GridRowData &r : m_model->rows)
        if (r.totalGroupCol >= 0)
            r.collapsed = collapsed;
    m_model->applyOutline(m_subtotalPosition == SubtotalPosition::Above);
    m_model->showRows();
    viewport()->update();
}

void Grid::setGroupCollapsed(int totalRow, bool collapsed)
{
    // Only a total row that heads a group can be collapsed; other rows are ignored.
    if (totalRow < 0 || totalRow >= rows() || m_model->rows[size_t(totalRow)].totalGroupCol < 0)
        return;
    m_model->flush();
    m_model->rows[size_t(totalRow)].collapsed = collapsed;
    m_model->applyOutline(m_subtotalPosition == SubtotalPosition::Above);
    m_model->showRows();
    // The total row itself is repainted so its outline box shows the new state.
    m_model->changedRow(totalRow);
}

bool Grid::isGroupCollapsed(int totalRow) const
{
    return totalRow >= 0 && totalRow < rows() && m_model->rows[size_t(totalRow)].totalGroupCol >= 0
           && m_model->rows[size_t(totalRow)].collapsed;
}
