#include "platform/Grid.h"

#include "platform/PrintService.h"
#include "platform/core/Format.h"
#include "platform/core/Money.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <functional>
#include <cmath>
#include <vector>

namespace {

const QColor kEditableShade(238, 238, 238);
constexpr int kDataRow = INT_MIN;           // totalGroupCol of a row that is not a total row
constexpr int kOutlineBoxWidth = 20;        // the +/- box at the left of a group total's cell

struct GridRowData {
    QStringList cells;
    QColor back, fore;
    QList<QColor> cellBack, cellFore;       // empty unless a cell colour was set
    int totalGroupCol = kDataRow;           // -1 grand total, >= 0 the column grouped on
    bool bold = false;
    bool hidden = false;                    // hidden by code
    bool collapsed = false;                 // on a group total row: its rows are hidden
    bool outlineHidden = false;             // inside a collapsed group

    bool isTotal() const { return totalGroupCol != kDataRow; }
    QString text(int col) const { return col < cells.size() ? cells.at(col) : QString(); }
};

struct GridColumn {
    QString format;
    bool dateFormat = false;
    Qt::Alignment align = Qt::AlignCenter;
    Qt::Alignment fixedAlign = Qt::AlignCenter;
    bool hidden = false;
    bool editable = false;
    int width = -1;                         // -1: the view's default
};

bool isDatePattern(const QString &pattern)
{
    if (pattern.contains(QLatin1Char('#')) || pattern.contains(QLatin1Char('0')))
        return false;
    const QString p = pattern.toLower();
    return p.contains(QLatin1Char('y')) || p.contains(QLatin1Char('d')) || p.contains(QLatin1Char('m'));
}

QDate readDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = fromIsoDate(QVariant(t));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("MM/dd/yyyy"));
    return d;
}

QString formatDate(const QDate &d, const QString &pattern)
{
    // The grid patterns write the month as "m"/"mm"; there is no time part in them.
    QString qt = pattern;
    qt.replace(QLatin1Char('m'), QLatin1Char('M'));
    return d.toString(qt);
}

QString formatCell(const QString &raw, const GridColumn &c)
{
    if (c.format.isEmpty() || raw.isEmpty())
        return raw;
    if (c.dateFormat) {
        const QDate d = readDate(raw);
        return d.isValid() ? formatDate(d, c.format) : raw;
    }
    if (!isNumeric(raw))
        return raw;
    QString t = raw.trimmed();
    if (t.startsWith(QLatin1Char('$')))
        t.remove(0, 1);
    t.remove(QLatin1Char(','));
    const double approx = t.toDouble();
    if (std::fabs(approx) >= 1e14 || t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return formatNumber(approx, c.format);
    return formatMoney(Money::fromText(t), c.format);
}

QPixmap outlineBox(bool collapsed)
{
    // Drawn once each: a small box with a plus (collapsed) or a minus.
    static QPixmap plus, minus;
    QPixmap &pm = collapsed ? plus : minus;
    if (pm.isNull()) {
        pm = QPixmap(11, 11);
        pm.fill(Qt::white);
        QPainter p(&pm);
        p.setPen(Qt::darkGray);
        p.drawRect(0, 0, 10, 10);
        p.setPen(Qt::black);
        p.drawLine(2, 5, 8, 5);
        if (collapsed)
            p.drawLine(5, 2, 5, 8);
    }
    return pm;
}

// A sortable key: numbers as numbers, dates as dates, the rest as text without letter case.
struct SortKey {
    int kind = 2;            // 0 number, 1 date, 2 text
    double number = 0;
    qint64 day = 0;
    QString text;
};

SortKey sortKey(const QString &s)
{
    SortKey k;
    if (isNumeric(s)) {
        QString t = s.trimmed();
        if (t.startsWith(QLatin1Char('$')))
            t.remove(0, 1);
        t.remove(QLatin1Char(','));
        k.kind = 0;
        k.number = t.toDouble();
        return k;
    }
    if (s.count(QLatin1Char('/')) == 2 || s.count(QLatin1Char('-')) == 2) {
        const QDate d = readDate(s);
        if (d.isValid()) {
            k.kind = 1;
            k.day = d.toJulianDay();
            return k;
        }
    }
    k.text = s;
    return k;
}

bool keyLess(const SortKey &a, const SortKey &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    switch (a.kind) {
    case 0: return a.number < b.number;
    case 1: return a.day < b.day;
    default: return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    }
}

} // namespace

// The rows live here, header row included; the view sees the rows below the fixed rows.
// Rows added one by one are told to the view in batches (at the next event-loop turn or before
// any view operation), so filling a long grid row by row costs one change, not one per row.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(QObject *parent) : QAbstractTableModel(parent) {}

    std::vector<GridRowData> rows;
    QList<GridColumn> columns;
    int fixedRows = 1;
    int announced = 0;          // storage rows the view has been told about
    int bulkDepth = 0;
    bool flushQueued = false;
    bool outlineBar = false;
    int outlineCol = 0;
    QFont boldFont;
    std::function<void(int, int)> onUserEdit;
    std::function<void()> onRowsAnnounced;

    int viewRows() const { return std::max(0, announced - fixedRows); }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : viewRows(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(columns.size()); }

    const GridRowData &at(const QModelIndex &index) const { return rows[size_t(index.row() + fixedRows)]; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= viewRows() || index.column() >= columns.size())
            return {};
        const GridRowData &r = at(index);
        const GridColumn &c = columns.at(index.column());
        switch (role) {
        case Qt::DisplayRole:
            return formatCell(r.text(index.column()), c);
        case Qt::EditRole:
            return r.text(index.column());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(c.align);
        case Qt::BackgroundRole: {
            const QColor col = backColor(r, index.column());
            return col.isValid() ? QVariant(col) : QVariant();
        }
        case Qt::ForegroundRole: {
            const QColor col = foreColor(r, index.column());
            return col.isValid() ? QVariant(col) : QVariant();
        }
        case Qt::FontRole:
            return r.bold ? QVariant(boldFont) : QVariant();
        case Qt::DecorationRole:
            if (outlineBar && r.totalGroupCol >= 0 && index.column() == outlineCol)
                return outlineBox(r.collapsed);
            return {};
        default:
            return {};
        }
    }

    QColor backColor(const GridRowData &r, int col) const
    {
        if (col < r.cellBack.size() && r.cellBack.at(col).isValid())
            return r.cellBack.at(col);
        if (r.back.isValid())
            return r.back;
        if (!r.isTotal() && col < columns.size() && columns.at(col).editable)
            return kEditableShade;
        return {};
    }

    QColor foreColor(const GridRowData &r, int col) const
    {
        if (col < r.cellFore.size() && r.cellFore.at(col).isValid())
            return r.cellFore.at(col);
        return r.fore;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columns.size())
            return {};
        if (role == Qt::DisplayRole)
            return fixedRows > 0 && announced > 0 ? rows[0].text(section) : QString();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(columns.at(section).fixedAlign);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.row() < viewRows() && index.column() < columns.size() && columns.at(index.column()).editable
            && !at(index).isTotal())
            f |= Qt::ItemIsEditable;
        return f;
    }

    // The user's edits come through here (the delegate); code writes with setText().
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        const int r = index.row() + fixedRows;
        setText(r, index.column(), value.toString());
        if (onUserEdit)
            onUserEdit(r, index.column());
        return true;
    }

    void setText(int row, int col, const QString &text)
    {
        GridRowData &r = rows[size_t(row)];
        if (r.cells.size() <= col)
            r.cells.resize(col + 1);
        r.cells[col] = text;
        changed(row, col, col);
    }

    // Tells the view that cells of a storage row changed.
    void changed(int row, int firstCol, int lastCol)
    {
        if (row >= announced)
            return;
        if (row < fixedRows) {
            emit headerDataChanged(Qt::Horizontal, firstCol, lastCol);
            return;
        }
        emit dataChanged(index(row - fixedRows, firstCol), index(row - fixedRows, lastCol));
    }

    void changedRow(int row)
    {
        if (!columns.isEmpty())
            changed(row, 0, int(columns.size()) - 1);
    }

    void flush()
    {
        flushQueued = false;
        const int total = int(rows.size());
        if (total <= announced)
            return;
        const int first = std::max(announced, fixedRows) - fixedRows;
        const int last = total - 1 - fixedRows;
        const bool headerNew = announced < fixedRows && total >= fixedRows && fixedRows > 0;
        if (last >= first) {
            beginInsertRows({}, first, last);
            announced = total;
            endInsertRows();
        } else {
            announced = total;
        }
        if (headerNew && !columns.isEmpty())
            emit headerDataChanged(Qt::Horizontal, 0, int(columns.size()) - 1);
        if (onRowsAnnounced)
            onRowsAnnounced();
    }

    void queueFlush()
    {
        if (bulkDepth > 0 || flushQueued)
            return;
        flushQueued = true;
        QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
    }

    void beginReset()
    {
        beginResetModel();
    }

    void endReset()
    {
        announced = int(rows.size());
        flushQueued = false;
        endResetModel();
    }

    void insertAt(int row, GridRowData data)
    {
        beginInsertRows({}, row - fixedRows, row - fixedRows);
        rows.insert(rows.begin() + row, std::move(data));
        ++announced;
        endInsertRows();
    }

    void removeAt(int row)
    {
        beginRemoveRows({}, row - fixedRows, row - fixedRows);
        rows.erase(rows.begin() + row);
        --announced;
        endRemoveRows();
    }

    GridRowData newRow(const QString &tabSeparated) const
    {
        GridRowData r;
        r.cells = tabSeparated.split(QLatin1Char('\t'));
        if (r.cells.size() > columns.size())
            r.cells.resize(columns.size());
        return r;
    }

    void sort(int column, Qt::SortOrder order) override
    {
        if (column < 0 || column >= columns.size())
            return;
        flush();
        const int n = int(rows.size()) - fixedRows;
        if (n < 2)
            return;
        std::vector<int> perm(static_cast<size_t>(n));
        std::vector<SortKey> keys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            perm[size_t(i)] = i;
            keys[size_t(i)] = sortKey(rows[size_t(i + fixedRows)].text(column));
        }
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            return order == Qt::AscendingOrder ? keyLess(keys[size_t(a)], keys[size_t(b)])
                                               : keyLess(keys[size_t(b)], keys[size_t(a)]);
        });
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<GridRowData> sorted;
        sorted.reserve(size_t(n));
        std::vector<int> newPos(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            sorted.push_back(std::move(rows[size_t(perm[size_t(i)] + fixedRows)]));
            newPos[size_t(perm[size_t(i)])] = i;
        }
        std::move(sorted.begin(), sorted.end(), rows.begin() + fixedRows);
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex &idx : from)
            to.append(index(newPos[size_t(idx.row())], idx.column()));
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // The data rows that a group total row totals: the run of data rows next to it.
    std::pair<int, int> groupOf(int totalRow, bool above) const
    {
        int first = totalRow, last = totalRow;
        if (above) {
            for (int r = totalRow + 1; r < int(rows.size()) && !rows[size_t(r)].isTotal(); ++r)
                last = r;
            first = totalRow + 1;
        } else {
            for (int r = totalRow - 1; r >= fixedRows && !rows[size_t(r)].isTotal(); --r)
                first = r;
            last = totalRow - 1;
        }
        return {first, last};
    }

    void applyOutline(bool above)
    {
        for (auto &r : rows)
            r.outlineHidden = false;
        for (int t = fixedRows; t < int(rows.size()); ++t) {
            const GridRowData &r = rows[size_t(t)];
            if (r.totalGroupCol < 0 || !r.collapsed)
                continue;
            const auto [first, last] = groupOf(t, above);
            for (int i = first; i <= last; ++i)
                rows[size_t(i)].outlineHidden = true;
        }
    }
};

// ---------------------------------------------------------------------------------------------

Grid::Grid(QWidget *parent)
    : QTableView(parent), m_model(new GridModel(this))
{
    QFont bold = font();
    bold.setBold(true);
    m_model->boldFont = bold;
    setModel(m_model);
    m_model->onUserEdit = [this](int r, int c) { onUserEdited(r, c); };
    m_model->onRowsAnnounced = [this] { applyHeaderVisibility(); };
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnState();
        applyRowState();
        applyHeaderVisibility();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this] { m_model->outlineCol = std::max(0, firstVisibleCol()); });
    // A header click sorts inside the model; hidden rows follow their rows.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { applyRowState(); });

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(8);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(Selection::Cell);
    applyHeaderVisibility();
}

Grid::~Grid() = default;

// ---- shape ----------------------------------------------------------------------------------

int Grid::rows() const { return int(m_model->rows.size()); }
int Grid::cols() const { return int(m_model->columns.size()); }
int Grid::fixedRows() const { return m_model->fixedRows; }

void Grid::setRows(int rows)
{
    rows = std::max(0, rows);
    m_model->flush();
    if (rows == this->rows())
        return;
    if (rows == 0 || rows < this->rows()) {
        m_resetting = true;
        m_model->beginReset();
        m_model->rows.resize(size_t(rows));
        if (rows == 0) {
            // A rebuild: a header sort and moved columns last only until here.
            QHeaderView *h = horizontalHeader();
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
    m_model->insertAt(atRow, m_model->newRow(tabSeparated));
}

void Grid::addItems(const QStringList &tabSeparatedRows)
{
    m_model->rows.reserve(m_model->rows.size() + size_t(tabSeparatedRows.size()));
    for (const QString &line : tabSeparatedRows)
        m_model->rows.push_back(m_model->newRow(line));
    if (m_model->bulkDepth == 0)
        m_model->flush();
}

void Grid::addRows(const QList<QStringList> &rows)
{
    m_model->rows.reserve(m_model->rows.size() + size_t(rows.size()));
    for (const QStringList &cells : rows) {
        GridRowData r;
        r.cells = cells;
        if (r.cells.size() > m_model->columns.size())
            r.cells.resize(m_model->columns.size());
        m_model->rows.push_back(std::move(r));
    }
    if (m_model->bulkDepth == 0)
        m_model->flush();
}

void Grid::removeItem(int row)
{
    if (row < 0 || row >= rows())
        return;
    m_model->flush();
    const int fixed = m_model->fixedRows;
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
    ++m_model->bulkDepth;
}

void Grid::endBulk()
{
    if (m_model->bulkDepth > 0 && --m_model->bulkDepth == 0)
        m_model->flush();
}

// ---- cells ----------------------------------------------------------------------------------

QString Grid::textMatrix(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return {};
    return m_model->rows[size_t(row)].text(col);
}

void Grid::setTextMatrix(int row, int col, const QString &text)
{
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
    if (row < m_model->fixedRows)
        return textMatrix(row, col);
    return formatCell(m_model->rows[size_t(row)].text(col), m_model->columns.at(col));
}

// ---- current cell, selection, scrolling -----------------------------------------------------

QModelIndex Grid::modelIndexAt(int row, int col) const
{
    m_model->flush();
    return m_model->index(row - m_model->fixedRows, col);
}

int Grid::gridRow(const QModelIndex &index) const
{
    return index.isValid() ? index.row() + m_model->fixedRows : -1;
}

int Grid::row() const
{
    m_model->flush();
    return gridRow(currentIndex());
}

int Grid::col() const
{
    m_model->flush();
    const QModelIndex c = currentIndex();
    return c.isValid() ? c.column() : -1;
}

void Grid::setRow(int row)
{
    m_model->flush();
    const QModelIndex cur = currentIndex();
    const int c = cur.isValid() ? cur.column() : firstVisibleCol();
    const QModelIndex idx = modelIndexAt(row, std::max(0, c));
    if (!idx.isValid()) {
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::Clear);
        return;
    }
    QItemSelectionModel::SelectionFlags f = QItemSelectionModel::ClearAndSelect;
    if (m_selection != Selection::Cell)
        f |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(idx, f);
}

void Grid::setCol(int col)
{
    m_model->flush();
    const QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return;
    const QModelIndex idx = m_model->index(cur.row(), col);
    if (!idx.isValid())
        return;
    QItemSelectionModel::SelectionFlags f = QItemSelectionModel::ClearAndSelect;
    if (m_selection != Selection::Cell)
        f |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(idx, f);
}

int Grid::rowSel() const
{
    return row();
}

bool Grid::isSelected(int row) const
{
    m_model->flush();
    if (row < m_model->fixedRows || row >= rows())
        return false;
    const int r = row - m_model->fixedRows;
    if (m_selection != Selection::Cell)
        return selectionModel()->isRowSelected(r, {});
    for (int c = 0; c < cols(); ++c)
        if (selectionModel()->isSelected(m_model->index(r, c)))
            return true;
    return false;
}

QList<int> Grid::selectedRows() const
{
    m_model->flush();
    QList<int> out;
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    for (const QModelIndex &i : sel)
        out.append(gridRow(i));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

int Grid::mouseRow() const
{
    m_model->flush();
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->rect().contains(p))
        return -1;
    const int r = rowAt(p.y());
    return r < 0 ? -1 : r + m_model->fixedRows;
}

int Grid::topRow() const
{
    m_model->flush();
    const int r = rowAt(0);
    return r < 0 ? -1 : r + m_model->fixedRows;
}

void Grid::setTopRow(int row)
{
    m_model->flush();
    if (m_model->viewRows() == 0 || cols() == 0)
        return;
    int r = std::clamp(row - m_model->fixedRows, 0, m_model->viewRows() - 1);
    // Keep the horizontal position: scroll with the column already at the left.
    int c = columnAt(0);
    if (c < 0)
        c = firstVisibleCol();
    if (c < 0)
        return;
    // The view lays itself out lazily; scrolling needs the current layout.
    executeDelayedItemsLayout();
    const int h = horizontalScrollBar()->value();
    scrollTo(m_model->index(r, c), QAbstractItemView::PositionAtTop);
    horizontalScrollBar()->setValue(h);
}

void Grid::setSelectionMode(Selection mode)
{
    m_selection = mode;
    switch (mode) {
    case Selection::Cell:
        setSelectionBehavior(QAbstractItemView::SelectItems);
        QAbstractItemView::setSelectionMode(QAbstractItemView::SingleSelection);
        break;
    case Selection::ByRow:
        setSelectionBehavior(QAbstractItemView::SelectRows);
        QAbstractItemView::setSelectionMode(QAbstractItemView::SingleSelection);
        break;
    case Selection::ByRowRange:
        setSelectionBehavior(QAbstractItemView::SelectRows);
        QAbstractItemView::setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    case Selection::ListBox:
        setSelectionBehavior(QAbstractItemView::SelectRows);
        QAbstractItemView::setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    }
}

// ---- columns --------------------------------------------------------------------------------

void Grid::setColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= cols())
        return;
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    m_model->columns[col].align = alignment;
    m_model->flush();
    if (m_model->viewRows() > 0)
        emit m_model->dataChanged(m_model->index(0, col), m_model->index(m_model->viewRows() - 1, col),
                                  {Qt::TextAlignmentRole});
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
    emit m_model->headerDataChanged(Qt::Horizontal, col, col);
}

void Grid::setColFormat(int col, const QString &pattern)
{
    if (col < 0 || col >= cols())
        return;
    m_model->columns[col].format = pattern;
    m_model->columns[col].dateFormat = isDatePattern(pattern);
    m_model->flush();
    if (m_model->viewRows() > 0)
        emit m_model->dataChanged(m_model->index(0, col), m_model->index(m_model->viewRows() - 1, col),
                                  {Qt::DisplayRole});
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
    if (width >= 0)
        setColumnWidth(col, width);
}

int Grid::colWidth(int col) const
{
    return col >= 0 && col < cols() ? columnWidth(col) : 0;
}

void Grid::autoSize(int firstCol, int lastCol)
{
    m_model->flush();
    if (lastCol < 0 || lastCol >= cols())
        lastCol = cols() - 1;
    firstCol = std::max(0, firstCol);
    if (firstCol > lastCol)
        return;
    const QFontMetrics fm(font());
    const QFontMetrics boldFm(m_model->boldFont);
    const QFontMetrics headerFm(horizontalHeader()->font());
    const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 10;
    const int n = rows();
    const int fixed = m_model->fixedRows;
    // Up to this many longest texts per column are measured; the rest are not looked at.
    constexpr int kCandidates = 24;
    const bool measureAll = n - fixed <= 2000;

    // Long grids: rank the texts of every column in one pass over the rows, by the digits
    // before the point for formatted numbers (grouping and decimals follow from them), by
    // length otherwise. Bold and total rows are ranked apart, as their font is wider.
    using Candidates = std::vector<std::pair<int, int>>;   // (rank, row), smallest rank first
    struct Pick {
        bool numeric = false;
        Candidates best, bestBold;
    };
    std::vector<Pick> picks;
    if (!measureAll) {
        picks.resize(size_t(lastCol - firstCol + 1));
        for (int c = firstCol; c <= lastCol; ++c) {
            const GridColumn &column = m_model->columns.at(c);
            Pick &p = picks[size_t(c - firstCol)];
            p.numeric = !column.format.isEmpty() && !column.dateFormat;
            p.best.reserve(kCandidates + 1);
            p.bestBold.reserve(kCandidates + 1);
        }
        for (int r = fixed; r < n; ++r) {
            const GridRowData &row = m_model->rows[size_t(r)];
            const bool bold = row.bold || row.isTotal();
            const int cells = int(row.cells.size());
            for (int c = firstCol; c <= lastCol; ++c) {
                Pick &p = picks[size_t(c - firstCol)];
                Candidates &heap = bold ? p.bestBold : p.best;
                const int size = c < cells ? int(row.cells.at(c).size()) : 0;
                int rank = size;
                if (p.numeric) {
                    const int point = c < cells ? int(row.cells.at(c).indexOf(QLatin1Char('.'))) : -1;
                    rank = (point < 0 ? size : point) * 64 + std::min(size, 63);
                }
                if (int(heap.size()) < kCandidates || rank > heap.front().first) {
                    heap.emplace_back(rank, r);
                    std::push_heap(heap.begin(), heap.end(), std::greater<>());
                    if (int(heap.size()) > kCandidates) {
                        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
                        heap.pop_back();
                    }
                }
            }
        }
    }

    for (int c = firstCol; c <= lastCol; ++c) {
        const GridColumn &column = m_model->columns.at(c);
        int width = 0;
        if (fixed > 0 && n > 0)
            width = headerFm.horizontalAdvance(m_model->rows[0].text(c)) + (m_headerSorting ? 16 : 0);   // sort arrow
        auto measure = [&](int r) {
            const GridRowData &row = m_model->rows[size_t(r)];
            const QString shown = formatCell(row.text(c), column);
            int w = (row.bold ? boldFm : fm).horizontalAdvance(shown);
            if (m_outlineBar && row.totalGroupCol >= 0 && c == m_model->outlineCol)
                w += kOutlineBoxWidth;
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
    if (m_model->viewRows() > 0)
        emit m_model->dataChanged(m_model->index(0, col), m_model->index(m_model->viewRows() - 1, col),
                                  {Qt::BackgroundRole});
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

void Grid::sortByCol(int col, Qt::SortOrder order)
{
    m_model->sort(col, order);
    applyRowState();
}

// ---- rows and looks -------------------------------------------------------------------------

namespace {
void setListColor(QList<QColor> &list, int col, int cols, const QColor &color)
{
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
    if (row < m_model->fixedRows || row >= rows())
        return;
    m_model->flush();
    GridRowData &r = m_model->rows[size_t(row)];
    r.hidden = hidden;
    setRowHidden(row - m_model->fixedRows, r.hidden || r.outlineHidden);
}

bool Grid::isRowHiddenAt(int row) const
{
    if (row < 0 || row >= rows())
        return false;
    const GridRowData &r = m_model->rows[size_t(row)];
    return r.hidden || r.outlineHidden;
}

void Grid::applyRowState()
{
    const int fixed = m_model->fixedRows;
    const int n = std::min(m_model->announced, rows());
    for (int r = fixed; r < n; ++r) {
        const GridRowData &row = m_model->rows[size_t(r)];
        const bool want = row.hidden || row.outlineHidden;
        if (isRowHidden(r - fixed) != want)
            setRowHidden(r - fixed, want);
    }
}

void Grid::applyColumnState()
{
    for (int c = 0; c < cols(); ++c) {
        const GridColumn &column = m_model->columns.at(c);
        setColumnHidden(c, column.hidden);
        if (column.width >= 0)
            setColumnWidth(c, column.width);
    }
    m_model->outlineCol = std::max(0, firstVisibleCol());
}

void Grid::applyHeaderVisibility()
{
    const bool shown = m_model->fixedRows > 0 && m_model->announced >= m_model->fixedRows;
    if (horizontalHeader()->isHidden() == shown)
        horizontalHeader()->setVisible(shown);
}

int Grid::firstVisibleCol() const
{
    const QHeaderView *h = horizontalHeader();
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
        if (partial ? cell.startsWith(text, cs) : cell.compare(text, cs) == 0)
            return r;
    }
    return -1;
}

int Grid::quickSearch(const QString &text, int col)
{
    const int fixed = m_model->fixedRows;
    if (text.isEmpty()) {
        setTopRow(fixed);
        return fixed < rows() ? fixed : -1;
    }
    int r = findRow(text, col, true, false, fixed);
    while (r >= 0 && isRowHiddenAt(r))
        r = findRow(text, col, true, false, r + 1);
    if (r >= fixed)
        setTopRow(r);
    return r;
}

// ---- subtotals and outline ------------------------------------------------------------------

void Grid::subtotal(SubtotalKind kind, int groupOnCol, const QList<int> &totalOnCols, const SubtotalStyle &style)
{
    m_model->flush();
    auto &all = m_model->rows;
    const int fixed = m_model->fixedRows;
    const bool above = m_subtotalPosition == SubtotalPosition::Above;

    std::vector<GridRowData> out;
    out.reserve(all.size() + 16);
    for (int r = 0; r < std::min<int>(fixed, int(all.size())); ++r)
        out.push_back(std::move(all[size_t(r)]));

    if (kind == SubtotalKind::Clear) {
        for (size_t r = size_t(fixed); r < all.size(); ++r)
            if (!all[r].isTotal()) {
                all[r].outlineHidden = false;
                out.push_back(std::move(all[r]));
            }
    } else {
        groupOnCol = groupOnCol >= cols() ? -1 : std::max(-1, groupOnCol);
        // Total rows of an earlier call on the same column are filled again, in order.
        std::vector<GridRowData> existing, rest;
        rest.reserve(all.size());
        for (size_t r = size_t(fixed); r < all.size(); ++r) {
            if (all[r].totalGroupCol == groupOnCol)
                existing.push_back(std::move(all[r]));
            else
                rest.push_back(std::move(all[r]));
        }
        // Room for one total row per group.
        if (groupOnCol >= 0) {
            size_t groups = 0;
            for (size_t i = 0; i < rest.size(); ++i)
                if (!rest[i].isTotal() && (i == 0 || rest[i - 1].isTotal() || rest[i].text(groupOnCol) != rest[i - 1].text(groupOnCol)))
                    ++groups;
            out.reserve(out.size() + rest.size() + groups + 1);
        }
        size_t nextExisting = 0;
        auto totalRowFor = [&](const std::vector<const GridRowData *> &group, const QString &key) {
            GridRowData t;
            const bool reused = nextExisting < existing.size();
            if (reused) {
                t = std::move(existing[nextExisting++]);
            } else {
                t.totalGroupCol = groupOnCol;
                t.cells.resize(cols());
            }
            if (t.cells.size() < cols())
                t.cells.resize(cols());
            const int captionCol = groupOnCol >= 0 ? groupOnCol : 0;
            if (!reused || !style.caption.isEmpty()) {
                QString caption = style.caption.isEmpty()
                                      ? (groupOnCol >= 0 ? key : QStringLiteral("Total"))
                                      : style.caption.contains(QLatin1String("%1")) ? style.caption.arg(key)
                                                                                    : style.caption;
                if (captionCol < cols() && !totalOnCols.contains(captionCol))
                    t.cells[captionCol] = caption;
            }
            if (style.backColor.isValid())
                t.back = style.backColor;
            if (style.foreColor.isValid())
                t.fore = style.foreColor;
            if (style.bold)
                t.bold = true;
            for (int c : totalOnCols) {
                if (c < 0 || c >= cols())
                    continue;
                Money sum, best;
                bool first = true;
                for (const GridRowData *d : group) {
                    const Money v = Money::fromText(d->text(c));
                    sum += v;
                    if (first || (kind == SubtotalKind::Max ? v > best : v < best))
                        best = v;
                    first = false;
                }
                const qint64 count = qint64(group.size());
                Money value;
                switch (kind) {
                case SubtotalKind::Sum: value = sum; break;
                case SubtotalKind::Average:
                    value = count ? sum.dividedBy(Money::fromTicks(count * Money::kScale)) : Money();
                    break;
                case SubtotalKind::Count: value = Money::fromTicks(count * Money::kScale); break;
                case SubtotalKind::Max:
                case SubtotalKind::Min: value = best; break;
                case SubtotalKind::Clear: break;
                }
                t.cells[c] = style.format.isEmpty() ? value.toPlainText() : formatMoney(value, style.format);
            }
            return t;
        };

        if (groupOnCol < 0) {
            std::vector<const GridRowData *> group;
            for (const GridRowData &r : rest)
                if (!r.isTotal())
                    group.push_back(&r);
            GridRowData total = totalRowFor(group, QString());
            if (above)
                out.push_back(std::move(total));
            for (GridRowData &r : rest)
                out.push_back(std::move(r));
            if (!above)
                out.push_back(std::move(total));
        } else {
            size_t i = 0;
            while (i < rest.size()) {
                if (rest[i].isTotal()) {
                    out.push_back(std::move(rest[i++]));
                    continue;
                }
                const QString key = rest[i].text(groupOnCol);
                size_t j = i;
                std::vector<const GridRowData *> group;
                while (j < rest.size() && !rest[j].isTotal() && rest[j].text(groupOnCol) == key)
                    group.push_back(&rest[j++]);
                GridRowData total = totalRowFor(group, key);
                if (above)
                    out.push_back(std::move(total));
                for (size_t k = i; k < j; ++k)
                    out.push_back(std::move(rest[k]));
                if (!above)
                    out.push_back(std::move(total));
                i = j;
            }
        }
    }

    m_resetting = true;
    m_model->beginReset();
    all = std::move(out);
    m_model->applyOutline(above);
    m_model->endReset();
    m_resetting = false;
}

void Grid::setSubtotalPosition(SubtotalPosition position)
{
    m_subtotalPosition = position;
}

bool Grid::isSubtotal(int row) const
{
    return row >= 0 && row < rows() && m_model->rows[size_t(row)].isTotal();
}

void Grid::setOutlineBar(bool shown)
{
    m_outlineBar = shown;
    m_model->outlineBar = shown;
    m_model->outlineCol = std::max(0, firstVisibleCol());
    viewport()->update();
}

void Grid::setOutlineCollapsed(bool collapsed)
{
    m_model->flush();
    for (GridRowData &r : m_model->rows)
        if (r.totalGroupCol >= 0)
            r.collapsed = collapsed;
    m_model->applyOutline(m_subtotalPosition == SubtotalPosition::Above);
    applyRowState();
    viewport()->update();
}

void Grid::setGroupCollapsed(int totalRow, bool collapsed)
{
    if (totalRow < 0 || totalRow >= rows() || m_model->rows[size_t(totalRow)].totalGroupCol < 0)
        return;
    m_model->flush();
    m_model->rows[size_t(totalRow)].collapsed = collapsed;
    m_model->applyOutline(m_subtotalPosition == SubtotalPosition::Above);
    applyRowState();
    m_model->changedRow(totalRow);
}

bool Grid::isGroupCollapsed(int totalRow) const
{
    return totalRow >= 0 && totalRow < rows() && m_model->rows[size_t(totalRow)].totalGroupCol >= 0
           && m_model->rows[size_t(totalRow)].collapsed;
}

// ---- events ---------------------------------------------------------------------------------

bool Grid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool opens = index.isValid() && (m_model->flags(index) & Qt::ItemIsEditable)
                       && (trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger))
                       && !(state() == QAbstractItemView::EditingState && index == currentIndex());
    if (opens) {
        bool cancel = false;
        emit beforeEdit(gridRow(index), index.column(), cancel);
        if (cancel)
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

bool Grid::editCell(int row, int col)
{
    const QModelIndex idx = modelIndexAt(row, col);
    if (!idx.isValid())
        return false;
    QItemSelectionModel::SelectionFlags f = QItemSelectionModel::ClearAndSelect;
    if (m_selection != Selection::Cell)
        f |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(idx, f);
    return edit(idx, QAbstractItemView::EditKeyPressed, nullptr) && isEditing();
}

bool Grid::isEditing() const
{
    return state() == QAbstractItemView::EditingState;
}

void Grid::onUserEdited(int row, int col)
{
    // An edit made in the cell editor is reported once the editor has closed.
    if (state() == QAbstractItemView::EditingState)
        m_pendingAfterEdit.append({row, col});
    else
        emit afterEdit(row, col);
}

void Grid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    const auto pending = std::exchange(m_pendingAfterEdit, {});
    for (const auto &p : pending)
        emit afterEdit(p.first, p.second);
}

void Grid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_resetting)
        return;
    const int oldRow = gridRow(previous), newRow = gridRow(current);
    const int oldCol = previous.isValid() ? previous.column() : -1;
    const int newCol = current.isValid() ? current.column() : -1;
    if (oldRow != newRow || oldCol != newCol)
        emit rowColChanged(oldRow, oldCol, newRow, newCol);
}

void Grid::mousePressEvent(QMouseEvent *event)
{
    if (m_outlineBar && event->button() == Qt::LeftButton) {
        const QModelIndex idx = QTableView::indexAt(event->position().toPoint());
        if (idx.isValid() && idx.column() == m_model->outlineCol) {
            const int r = gridRow(idx);
            const QRect cell = visualRect(idx);
            if (m_model->rows[size_t(r)].totalGroupCol >= 0
                && event->position().toPoint().x() - cell.left() < kOutlineBoxWidth) {
                setGroupCollapsed(r, !isGroupCollapsed(r));
                event->accept();
                return;
            }
        }
    }
    QTableView::mousePressEvent(event);
}

void Grid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex idx = QTableView::indexAt(event->position().toPoint());
    const int r = gridRow(idx);
    const int c = idx.isValid() ? idx.column() : -1;
    QTableView::mouseDoubleClickEvent(event);
    emit dblClick(r, c);
}

void Grid::keyPressEvent(QKeyEvent *event)
{
    if (m_outlineBar && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
        const int r = row();
        if (r >= 0 && m_model->rows[size_t(r)].totalGroupCol >= 0) {
            setGroupCollapsed(r, event->key() == Qt::Key_Plus ? false : true);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// ---- printing -------------------------------------------------------------------------------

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
    const double fit = totalWidth > pageW && totalWidth > 0 ? pageW / totalWidth : 1.0;
    const double scale = toDevice * fit;
    const double pageH = device->height() / scale;
    QFont cellFont = font();
    cellFont.setPixelSize(std::max(6, QFontInfo(font()).pixelSize()));
    QFont boldFont = cellFont;
    boldFont.setBold(true);
    const int rowH = QFontMetrics(cellFont).height() + 6;
    const int perPage = std::max(1, int(pageH / rowH) - (fixed > 0 ? 1 : 0));

    p.scale(scale, scale);
    const QPen gridPen(QColor(160, 160, 160), 0);
    auto drawRow = [&](int y, const QStringList &texts, const QList<Qt::Alignment> &aligns,
                       const QList<QColor> &backs, const QList<QColor> &fores, bool bold) {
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
                texts.append(formatCell(row.text(c), m_model->columns.at(c)));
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
