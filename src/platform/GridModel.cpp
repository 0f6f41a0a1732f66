/*
 * Serves the grid's rows to a Qt view. Rows live in `rows` as GridRowData, with their texts packed
 * into blocks of the model's arena. Appended rows stay unknown to the view until flush() announces
 * them. Once any row is hidden, `mapped` turns on and `shown` lists the storage rows the view
 * sees, in order. showRows() updates `shown` after rows are hidden or shown again, and sort() and
 * subtotal() call flush() first so `announced` covers every row before the rows are reordered or
 * rebuilt.
 */
#include "platform/GridModel.h"

#include "platform/core/Format.h"
#include "platform/core/Money.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Reads the ISO form first and then "MM/dd/yyyy", both from the trimmed text. The result is an
// invalid QDate when neither form reads.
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

// A sortable key: numbers as numbers, dates as dates, the rest as text without letter case.
struct SortKey {
    // Because keyLess() compares kinds first, a column of mixed cells sorts its numbers before its
    // dates and its dates before its text.
    int kind = 2; // 0 number, 1 date, 2 text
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

// A strict ordering, as std::stable_sort needs: kinds first, then values within a kind, with text
// compared without letter case.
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

// ---- packed texts ----------------------------------------------------------------------------

namespace {
constexpr size_t kArenaChunk = 64 * 1024 - 64; // below the allocator's own large-block size
}

// Sizes are rounded up to even, so every block starts at an even address; a request of 7 bytes
// takes 8. Blocks never move, because each chunk is its own heap array, so packed cells may keep
// raw pointers into them until clear().
char *GridArena::allocate(size_t bytes)
{
    bytes = (bytes + 1) & ~size_t(1);
    if (bytes > m_left) {
        // Over a quarter chunk (16368 bytes) gets its own array. A smaller request that does not
        // fit starts a new chunk, and what was left of the old chunk goes unused.
        if (bytes > kArenaChunk / 4) {
            // A block of its own, so the current chunk's room is not wasted.
            m_chunks.push_back(std::make_unique_for_overwrite<char[]>(bytes));
            return m_chunks.back().get();
        }
        m_chunks.push_back(std::make_unique_for_overwrite<char[]>(kArenaChunk));
        m_next = m_chunks.back().get();
        m_left = kArenaChunk;
    }
    char *p = m_next;
    m_next += bytes;
    m_left -= bytes;
    return p;
}

// Frees every chunk, and with them every packed cell that points into one. endReset() calls this
// only when no rows are left.
void GridArena::clear()
{
    m_chunks.clear();
    m_next = nullptr;
    m_left = 0;
}

// Takes over the other arena's chunks, so cells packed there stay valid here. This arena's current
// chunk and its room are untouched, and the other arena is left empty.
void GridArena::adopt(GridArena &&other)
{
    for (auto &chunk : other.m_chunks)
        m_chunks.push_back(std::move(chunk));
    other.m_chunks.clear();
    other.m_next = nullptr;
    other.m_left = 0;
}

// A packed value copies only its tagged pointer, so both copies share the same arena block. The
// string form is copied into a list of its own.
GridCells::GridCells(const GridCells &other) : m_d(other.m_d)
{
    if (m_d && !isPacked())
        m_d = reinterpret_cast<quintptr>(new QStringList(*other.strings()));
}

// Copy and swap: the temporary's destructor frees the old string list, if there was one.
GridCells &GridCells::operator=(const GridCells &other)
{
    if (this != &other) {
        GridCells copy(other);
        std::swap(m_d, copy.m_d);
    }
    return *this;
}

// The source is left at 0, holding no cells, so its destructor frees nothing.
GridCells &GridCells::operator=(GridCells &&other) noexcept
{
    if (this != &other) {
        release();
        m_d = std::exchange(other.m_d, 0);
    }
    return *this;
}

// The list is held on the heap and owned by this object until release().
GridCells &GridCells::operator=(QStringList cells)
{
    release();
    m_d = reinterpret_cast<quintptr>(new QStringList(std::move(cells)));
    return *this;
}

GridCells::~GridCells()
{
    release();
}

// Only the string form is deleted; packed blocks belong to the arena and are freed with it.
void GridCells::release()
{
    if (m_d && !isPacked())
        delete strings();
    m_d = 0;
}

// The block is laid out as a quint16 cell count, then each cell's end offset as a quint16, then
// the UTF-8 bytes. For the cells "ab", "" and "c" the ends are 2, 2 and 3, giving a 4 * 2 = 8 byte
// header plus 3 bytes, which allocate() rounds up to 12. A negative maxCells keeps no cells.
GridCells GridCells::pack(const GridRowText &text, GridArena &arena, int maxCells)
{
    const qsizetype count = std::min<qsizetype>(text.m_ends.size(), std::max(0, maxCells));
    const quint32 bytes = count ? text.m_ends[count - 1] : 0;
    GridCells c;
    // Offsets are 16-bit, so more than 65535 cells or bytes cannot be addressed inside a block.
    if (count > 0xFFFF || bytes > 0xFFFF) {
        // Too long for a block: as strings.
        QStringList cells;
        cells.reserve(count);
        quint32 begin = 0;
        for (qsizetype i = 0; i < count; ++i) {
            cells << QString::fromUtf8(text.m_bytes.constData() + begin, text.m_ends[i] - begin);
            begin = text.m_ends[i];
        }
        c = std::move(cells);
        return c;
    }
    const size_t header = sizeof(quint16) * size_t(1 + count);
    char *p = arena.allocate(header + bytes);
    auto *h = reinterpret_cast<quint16 *>(p);
    h[0] = quint16(count);
    for (qsizetype i = 0; i < count; ++i)
        h[1 + i] = quint16(text.m_ends[i]);
    if (bytes)
        std::memcpy(p + header, text.m_bytes.constData(), bytes);
    // The low bit tags the value as packed. This works because allocate() hands out even addresses
    // only, so an untagged value is always a QStringList pointer.
    c.m_d = reinterpret_cast<quintptr>(p) | 1;
    return c;
}

// Cells past maxCells are dropped before conversion. appendVerbatim() keeps tabs and line breaks,
// which text() would turn into spaces.
GridCells GridCells::pack(const QStringList &cells, GridArena &arena, int maxCells)
{
    GridRowText text;
    const qsizetype count = std::min<qsizetype>(cells.size(), std::max(0, maxCells));
    for (qsizetype i = 0; i < count; ++i) {
        text.appendVerbatim(cells.at(i));
        text.endCell();
    }
    return pack(text, arena, maxCells);
}

// Out of range gives a null QString. Packed cells are decoded from UTF-8 on every call, and
// nothing is cached.
QString GridCells::at(int col) const
{
    if (col < 0 || col >= size())
        return {};
    if (!isPacked())
        return strings()->at(col);
    return QString::fromUtf8(packedCell(col));
}

// In the packed form the position counted is a byte offset into the UTF-8 cell; in the string form
// it is a UTF-16 index.
int GridCells::indexOf(int col, char ch) const
{
    if (col < 0 || col >= size())
        return -1;
    if (!isPacked())
        return int(strings()->at(col).indexOf(QLatin1Char(ch)));
    // Cells are short: a loop costs less than a call.
    const QByteArrayView cell = packedCell(col);
    for (qsizetype i = 0; i < cell.size(); ++i)
        if (cell.data()[i] == ch)
            return int(i);
    return -1;
}

// After this the cells are an owned QStringList, which set() and resize() can change in place.
void GridCells::unpack()
{
    if (!m_d || !isPacked())
        return;
    const int n = size();
    auto *list = new QStringList;
    list->reserve(n);
    for (int c = 0; c < n; ++c)
        list->append(QString::fromUtf8(packedCell(c)));
    m_d = reinterpret_cast<quintptr>(list); // the block stays in the arena, unused
}

// A negative column is ignored. The list grows with empty strings up to the column, and an edited
// row keeps the string form from then on.
void GridCells::set(int col, const QString &text)
{
    if (col < 0)
        return;
    if (!m_d)
        m_d = reinterpret_cast<quintptr>(new QStringList);
    unpack();
    QStringList *list = strings();
    if (list->size() <= col)
        list->resize(col + 1);
    (*list)[col] = text;
}

// An unchanged size returns early, so the packed form is kept. A negative count empties the list.
void GridCells::resize(int cols)
{
    if (cols == size())
        return;
    if (!m_d)
        m_d = reinterpret_cast<quintptr>(new QStringList);
    unpack();
    strings()->resize(std::max(0, cols));
}

// A '#' or '0' marks a number pattern. Otherwise any y, d or m in either case marks a date, so
// "mm/dd/yyyy" is a date and "#,##0.00" is not.
bool isGridDatePattern(const QString &pattern)
{
    if (pattern.contains(QLatin1Char('#')) || pattern.contains(QLatin1Char('0')))
        return false;
    const QString p = pattern.toLower();
    return p.contains(QLatin1Char('y')) || p.contains(QLatin1Char('d')) || p.contains(QLatin1Char('m'));
}

// Empty formats and empty cells pass through as they are, and so do texts that do not read as a
// date or number.
QString formatGridCell(const QString &raw, const GridColumnState &c)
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
    // Values of 1e14 and up, or texts written with an exponent, are formatted from the double. The
    // rest are read by Money::fromText from the cleaned text, so their decimals never pass through
    // a double.
    const double approx = t.toDouble();
    if (std::fabs(approx) >= 1e14 || t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return formatNumber(approx, c.format);
    return formatMoney(Money::fromText(t), c.format);
}

// The first call for each state paints it, and later calls return the cached pixmap. The
// horizontal stroke makes the minus, and a vertical stroke added on top makes the plus.
QPixmap gridOutlineBox(bool collapsed)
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

// ---- rows and cells -------------------------------------------------------------------------

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    // Bounds are checked against the rows the view sees, not the storage rows.
    if (!index.isValid() || index.row() >= viewRows() || index.column() >= columns.size())
        return {};
    const GridRowData &r = at(index);
    const GridColumnState &c = columns.at(index.column());
    switch (role) {
    // Display gives the text through the column's format, while EditRole gives the raw stored
    // text, so an editor opens on the unformatted value.
    case Qt::DisplayRole: return formatGridCell(r.text(index.column()), c);
    case Qt::EditRole: return r.text(index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(c.align);
    case Qt::BackgroundRole: {
        const QColor col = backColor(r, index.column());
        return col.isValid() ? QVariant(col) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor col = foreColor(r, index.column());
        return col.isValid() ? QVariant(col) : QVariant();
    }
    case Qt::FontRole: return r.bold ? QVariant(boldFont) : QVariant();
    case Qt::DecorationRole:
        if (outlineBar && r.totalGroupCol >= 0 && index.column() == outlineCol)
            return gridOutlineBox(r.collapsed);
        return {};
    default: return {};
    }
}

// Precedence: the cell's own color, then the row's, then the editable shade for non-total rows in
// editable columns. An invalid result means data() reports no background.
QColor GridModel::backColor(const GridRowData &r, int col) const
{
    if (col < r.cellBack.size() && r.cellBack.at(col).isValid())
        return r.cellBack.at(col);
    if (r.back.isValid())
        return r.back;
    if (!r.isTotal() && col < columns.size() && columns.at(col).editable)
        return kGridEditableShade;
    return {};
}

// The cell's color wins; otherwise the row's color, which may be invalid.
QColor GridModel::foreColor(const GridRowData &r, int col) const
{
    if (col < r.cellFore.size() && r.cellFore.at(col).isValid())
        return r.cellFore.at(col);
    return r.fore;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns.size())
        return {};
    // Captions come from storage row 0, the first fixed row, and only once it has been announced;
    // before that each caption is empty.
    if (role == Qt::DisplayRole)
        return fixedRows > 0 && announced > 0 ? rows[0].text(section) : QString();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columns.at(section).fixedAlign);
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Total rows stay read-only even in editable columns.
    if (index.row() < viewRows() && index.column() < columns.size() && columns.at(index.column()).editable && !at(index).isTotal())
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The view row is turned into a storage row first, and onUserEdit is told the storage row.
    const int r = storageRow(index.row());
    setText(r, index.column(), value.toString());
    if (onUserEdit)
        onUserEdit(r, index.column());
    return true;
}

void GridModel::setText(int row, int col, const QString &text)
{
    rows[size_t(row)].cells.set(col, text);
    changed(row, col, col);
}

// Rows not yet announced are ignored, since the view does not know them yet. Fixed rows are header
// rows, and hidden rows (view row -1) emit nothing.
void GridModel::changed(int row, int firstCol, int lastCol)
{
    if (row >= announced)
        return;
    if (row < fixedRows) {
        emit headerDataChanged(Qt::Horizontal, firstCol, lastCol);
        return;
    }
    const int v = viewRowOf(row);
    if (v >= 0)
        emit dataChanged(index(v, firstCol), index(v, lastCol));
}

void GridModel::changedRow(int row)
{
    if (!columns.isEmpty())
        changed(row, 0, int(columns.size()) - 1);
}

// With fixedRows 1 and `shown` = {1, 2, 5}, storage row 5 is view row 2 and row 3 gives -1. When
// unmapped, view rows are the storage rows shifted up past the fixed ones.
int GridModel::viewRowOf(int row) const
{
    if (row < fixedRows || row >= announced)
        return -1;
    if (!mapped)
        return row - fixedRows;
    const auto it = std::lower_bound(shown.begin(), shown.end(), row);
    return it != shown.end() && *it == row ? int(it - shown.begin()) : -1;
}

namespace {
// The storage rows below the fixed ones up to `end` that are not hidden; false when none is.
bool shownRows(const std::vector<GridRowData> &rows, int fixed, int end, std::vector<int> &out)
{
    // The fast path scans to the first hidden row. If there is none, `out` stays empty and the
    // caller can keep the plain mapping.
    out.clear();
    int r = fixed;
    while (r < end && !rows[size_t(r)].isHidden())
        ++r;
    if (r >= end)
        return false;
    out.reserve(size_t(end - fixed));
    for (int i = fixed; i < r; ++i)
        out.push_back(i);
    for (; r < end; ++r)
        if (!rows[size_t(r)].isHidden())
            out.push_back(r);
    return true;
}
} // namespace

// Announces rows appended since the last call. With fixedRows 1, announced 1, four rows and none
// hidden, this inserts view rows 0 to 2. Fixed rows are never view rows, which is why firstNew
// starts at fixedRows.
void GridModel::flush()
{
    flushQueued = false;
    const int total = int(rows.size());
    if (total > announced) {
        const int firstNew = std::max(announced, fixedRows);
        const bool headerNew = announced < fixedRows && total >= fixedRows && fixedRows > 0;
        // New rows that come hidden (a collapsed outline filled in, rows put back from an
        // earlier fill) are never shown to the view.
        int firstHidden = firstNew;
        while (firstHidden < total && !rows[size_t(firstHidden)].isHidden())
            ++firstHidden;
        // Switching to a mapping lists every row announced so far. While unmapped all of them were
        // visible.
        if (firstHidden < total && !mapped) {
            mapped = true;
            shown.clear();
            shown.reserve(size_t(total - fixedRows));
            for (int r = fixedRows; r < announced; ++r)
                shown.push_back(r);
        }
        std::vector<int> added; // when mapped: the new rows shown
        if (mapped)
            for (int r = firstNew; r < total; ++r)
                if (!rows[size_t(r)].isHidden())
                    added.push_back(r);
        const int first = mapped ? int(shown.size()) : firstNew - fixedRows;
        const int count = mapped ? int(added.size()) : total - firstNew;
        if (count > 0) {
            beginInsertRows({}, first, first + count - 1);
            shown.insert(shown.end(), added.begin(), added.end());
            announced = total;
            endInsertRows();
        } else {
            // Only hidden rows came: they count as announced, but the view is told of nothing.
            announced = total;
        }
        if (headerNew && !columns.isEmpty())
            emit headerDataChanged(Qt::Horizontal, 0, int(columns.size()) - 1);
        if (onRowsAnnounced)
            onRowsAnnounced();
    }
    // Visibility changed in rows the view already has; showRows() works it out.
    if (hiddenPending)
        showRows();
}

// Rebuilds `shown` from the hidden flags and tells the view the smallest change that accounts for
// it. If the old view rows are storage rows 1 to 5 and the new ones are 1, 4 and 5, the prefix is
// 1 and the suffix is 2, so view rows 1 and 2 are removed.
void GridModel::showRows()
{
    hiddenPending = false;
    std::vector<int> next;
    const bool anyHidden = shownRows(rows, fixedRows, announced, next);
    if (!anyHidden && !mapped)
        return;
    const int oldCount = viewRows();
    const int newCount = anyHidden ? int(next.size()) : std::max(0, announced - fixedRows);
    // When nothing is hidden, `next` stays empty and view rows map straight to storage rows.
    auto nextAt = [&](int v) { return anyHidden ? next[size_t(v)] : v + fixedRows; };
    auto take = [&] {
        mapped = anyHidden;
        shown = std::move(next);
    };
    // What changed between the rows shown and the rows to show, seen from both ends.
    int prefix = 0;
    const int least = std::min(oldCount, newCount);
    while (prefix < least && storageRow(prefix) == nextAt(prefix))
        ++prefix;
    // Same rows, same order: only the form of the mapping is taken, and the view is told nothing.
    if (prefix == oldCount && oldCount == newCount) {
        take();
        return;
    }
    int suffix = 0;
    while (suffix < least - prefix && storageRow(oldCount - 1 - suffix) == nextAt(newCount - 1 - suffix))
        ++suffix;
    // One group opened or closed, one row shown or hidden: one run of rows comes or goes, and
    // the view keeps its current cell and selection as it does for any insert or removal.
    if (newCount < oldCount && prefix + suffix == newCount) {
        beginRemoveRows({}, prefix, oldCount - suffix - 1);
        take();
        endRemoveRows();
        return;
    }
    if (newCount > oldCount && prefix + suffix == oldCount) {
        beginInsertRows({}, prefix, newCount - suffix - 1);
        take();
        endInsertRows();
        return;
    }
    // Many runs at once (a whole outline collapsed): one change of layout, the view's indexes
    // moved to their rows' new places, those of rows now hidden dropped.
    emit layoutAboutToBeChanged();
    // Storage rows are read before take(), because storageRow() uses the old mapping.
    const QModelIndexList from = persistentIndexList();
    std::vector<int> storage;
    storage.reserve(size_t(from.size()));
    for (const QModelIndex &idx : from)
        storage.push_back(storageRow(idx.row()));
    take();
    movePersistentIndexes(from, storage);
    emit layoutChanged();
}

// Each index goes to its storage row's new view row, or becomes invalid when that row is now
// hidden.
void GridModel::movePersistentIndexes(const QModelIndexList &from, const std::vector<int> &storage)
{
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i) {
        const int v = viewRowOf(storage[size_t(i)]);
        to.append(v >= 0 ? index(v, from.at(i).column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
}

// Appends between event-loop passes share one queued flush, so they reach the view as one insert.
// No flush is queued while a bulk fill is open.
void GridModel::queueFlush()
{
    if (bulkDepth > 0 || flushQueued)
        return;
    flushQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { flush(); }, Qt::QueuedConnection);
}

void GridModel::endReset()
{
    // Packed cells point into the arena, so it is freed only when no row is left to use it.
    if (rows.empty())
        arena.clear();
    announced = int(rows.size());
    flushQueued = false;
    hiddenPending = false;
    mapped = shownRows(rows, fixedRows, announced, shown);
    endResetModel();
}

// The view position is found before `shown` shifts. Each listed row at or after it moves down one
// storage row, and the new row is cleared of both hidden flags.
void GridModel::insertAt(int row, GridRowData data)
{
    // The rows after it move down one; the row itself is shown (a new row always is).
    const int v = mapped ? int(std::lower_bound(shown.begin(), shown.end(), row) - shown.begin()) : row - fixedRows;
    beginInsertRows({}, v, v);
    rows.insert(rows.begin() + row, std::move(data));
    rows[size_t(row)].hidden = rows[size_t(row)].outlineHidden = false;
    ++announced;
    if (mapped) {
        for (auto it = shown.begin() + v; it != shown.end(); ++it)
            ++*it;
        shown.insert(shown.begin() + v, row);
    }
    endInsertRows();
}

// A hidden row is removed without begin/endRemoveRows, since the view never had it; the listed
// rows after it move up one.
void GridModel::removeAt(int row)
{
    const int v = viewRowOf(row);
    if (v >= 0)
        beginRemoveRows({}, v, v);
    rows.erase(rows.begin() + row);
    --announced;
    if (mapped) {
        auto it = std::lower_bound(shown.begin(), shown.end(), row);
        if (v >= 0)
            it = shown.erase(it);
        for (; it != shown.end(); ++it)
            --*it;
    }
    if (v >= 0)
        endRemoveRows();
}

GridRowData GridModel::newRow(const QString &tabSeparated)
{
    // Splits on tabs and gives the row key 0.
    return newRow(tabSeparated.split(QLatin1Char('\t')), 0);
}

GridRowData GridModel::newRow(QStringList cells, qint64 key)
{
    GridRowData r;
    // Cells past the model's column count are dropped.
    r.cells = GridCells::pack(cells, arena, int(columns.size()));
    r.key = key;
    return r;
}

namespace {
void takeLooks(GridRowData &r, const GridRow &row)
{
    r.key = row.key;
    r.fore = row.foreColor;
    r.back = row.backColor;
    r.bold = row.bold;
    if (row.totalOf)
        r.totalGroupCol = std::max(-1, *row.totalOf);
}
} // namespace

void GridModel::appendRow(GridRow &&row)
{
    // The row is stored only; the view learns of it at the next flush().
    GridRowData &r = rows.emplace_back();
    r.cells = GridCells::pack(row.cells, arena, int(columns.size()));
    takeLooks(r, row);
}

void GridModel::appendRow(const GridRowText &text, qint64 key)
{
    GridRowData &r = rows.emplace_back();
    r.cells = GridCells::pack(text, arena, int(columns.size()));
    r.key = key;
}

void GridModel::appendRow(const GridRowText &text, const GridRow &looks)
{
    GridRowData &r = rows.emplace_back();
    r.cells = GridCells::pack(text, arena, int(columns.size()));
    takeLooks(r, looks);
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columns.size())
        return;
    // The flush makes `announced` equal the row count, so every row has its place before the
    // reorder.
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
    // Descending swaps the arguments rather than the result, so equal rows keep their order in
    // both directions. Total rows are sorted like any other row; only the fixed rows stay put.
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
        // newPos maps each row's old offset below the fixed rows to its new one, which moves the
        // persistent indexes.
        newPos[size_t(perm[size_t(i)])] = i;
    }
    std::move(sorted.begin(), sorted.end(), rows.begin() + fixedRows);
    // Hidden rows move with their rows: the view's rows stay as many, in their new order.
    const QModelIndexList from = persistentIndexList();
    std::vector<int> storage;
    storage.reserve(size_t(from.size()));
    for (const QModelIndex &idx : from)
        storage.push_back(newPos[size_t(storageRow(idx.row()) - fixedRows)] + fixedRows);
    if (mapped)
        mapped = shownRows(rows, fixedRows, announced, shown);
    movePersistentIndexes(from, storage);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// With `above` the group runs from the row after the total up to the next total. Otherwise it runs
// from the row after the previous total, or the first row after the fixed rows, down to the row
// before the total. An empty group gives first > last.
std::pair<int, int> GridModel::groupOf(int totalRow, bool above) const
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

// Only totals with a group column of 0 or more, and collapsed, hide their groups. The view is not
// notified here; subtotal() calls this inside its reset.
void GridModel::applyOutline(bool above)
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

// ---- subtotals ------------------------------------------------------------------------------

void GridModel::subtotal(
    Grid::SubtotalKind kind, int groupOnCol, const QList<int> &totalOnCols, const Grid::SubtotalStyle &style, bool above)
{
    // Rebuilds every row below the fixed ones into `out`, which replaces `rows` under a model
    // reset.
    flush();
    auto &all = rows;
    const int fixed = fixedRows;
    const int cols = int(columns.size());
    using SubtotalKind = Grid::SubtotalKind;

    std::vector<GridRowData> out;
    out.reserve(all.size() + 16);
    for (int r = 0; r < std::min<int>(fixed, int(all.size())); ++r)
        out.push_back(std::move(all[size_t(r)]));

    // Clear drops every total row and shows the rows their groups had hidden.
    if (kind == SubtotalKind::Clear) {
        for (size_t r = size_t(fixed); r < all.size(); ++r)
            if (!all[r].isTotal()) {
                all[r].outlineHidden = false;
                out.push_back(std::move(all[r]));
            }
    } else {
        // A column past the last becomes -1, a single total over every row, and anything below -1
        // is raised to -1.
        groupOnCol = groupOnCol >= cols ? -1 : std::max(-1, groupOnCol);
        // Total rows of an earlier call on the same column are filled again, in order.
        std::vector<GridRowData> existing, rest;
        rest.reserve(all.size());
        for (size_t r = size_t(fixed); r < all.size(); ++r) {
            // Totals of other group columns stay in `rest` and later end the group runs around
            // them. Totals from an earlier call on this column beyond those reused are dropped.
            if (all[r].totalGroupCol == groupOnCol)
                existing.push_back(std::move(all[r]));
            else
                rest.push_back(std::move(all[r]));
        }
        // Room for one total row per group.
        if (groupOnCol >= 0) {
            // A group starts at each non-total row that follows a total or a different key; the
            // keys A, A, B, total, B make 3 groups.
            size_t groups = 0;
            for (size_t i = 0; i < rest.size(); ++i)
                if (!rest[i].isTotal()
                    && (i == 0 || rest[i - 1].isTotal() || rest[i].text(groupOnCol) != rest[i - 1].text(groupOnCol)))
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
                t.cells.resize(cols);
            }
            if (t.cells.size() < cols)
                t.cells.resize(cols);
            const int captionCol = groupOnCol >= 0 ? groupOnCol : 0;
            // A reused row keeps its caption unless a style caption is given. "%1" in the caption
            // becomes the group key, and no caption overwrites a totaled column.
            if (!reused || !style.caption.isEmpty()) {
                QString caption = style.caption.isEmpty() ? (groupOnCol >= 0 ? key : QStringLiteral("Total"))
                                  : style.caption.contains(QLatin1String("%1")) ? style.caption.arg(key)
                                                                                : style.caption;
                if (captionCol < cols && !totalOnCols.contains(captionCol))
                    t.cells.set(captionCol, caption);
            }
            // A total row stands for its rows' record when they all show the same one.
            t.key = group.empty() ? 0 : group.front()->key;
            for (const GridRowData *d : group)
                if (d->key != t.key)
                    t.key = 0;
            if (style.backColor.isValid())
                t.back = style.backColor;
            if (style.foreColor.isValid())
                t.fore = style.foreColor;
            if (style.bold)
                t.bold = true;
            // Each value is read with Money::fromText. For the values 2, 3 and 7, Sum gives 12,
            // Average 4, Count 3, Max 7 and Min 2. An empty group leaves Max and Min at a default
            // Money.
            for (int c : totalOnCols) {
                if (c < 0 || c >= cols)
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
                // The count is written as a whole Money, count * kScale ticks; Average divides by
                // that same value.
                case SubtotalKind::Count: value = Money::fromTicks(count * Money::kScale); break;
                case SubtotalKind::Max:
                case SubtotalKind::Min: value = best; break;
                case SubtotalKind::Clear: break;
                }
                t.cells.set(c, style.format.isEmpty() ? value.toPlainText() : formatMoney(value, style.format));
            }
            return t;
        };

        // One total covers all non-total rows, placed before or after every row, including the
        // totals of other columns.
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
            // Only adjacent rows with equal keys form a group, so a key that comes again later
            // starts a group of its own.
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

    // applyOutline() runs before endReset(), which works out the rows shown from the new flags.
    beginReset();
    all = std::move(out);
    applyOutline(above);
    endReset();
}
