#pragma once
// The grid's storage behind its view: the rows (header row included) with their looks and
// keys, the column settings, display formats, sorting and outline subtotals. Only the grid's
// own sources use it; windows talk to Grid.

#include "platform/Grid.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPixmap>

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

inline const QColor kGridEditableShade(238, 238, 238);
inline constexpr int kGridDataRow = INT_MIN;    // totalGroupCol of a row that is not a total row
inline constexpr int kGridOutlineBoxWidth = 20; // the +/- box at the left of a group total's cell

// Where the packed cell texts of a model's rows live: large blocks, freed all at once when the
// model has no rows left. A row's block is never moved or freed on its own.
class GridArena {
public:
    GridArena() = default;
    GridArena(GridArena &&) noexcept = default;
    GridArena &operator=(GridArena &&) noexcept = default;
    char *allocate(size_t bytes); // 2-byte aligned
    void clear();
    // Takes over the other arena's blocks (rows kept from an earlier fill point into them).
    void adopt(GridArena &&other);

private:
    std::vector<std::unique_ptr<char[]>> m_chunks;
    char *m_next = nullptr;
    size_t m_left = 0;
};

// The texts of one row. Rows added in bulk keep them packed as UTF-8 in the model's arena
// (one block per row: the cell count, the end of each cell, the bytes), without a string
// object per cell; a QString is made of a cell only when it is painted or read. A row whose
// cells are written afterwards holds them as strings from then on.
class GridCells {
public:
    GridCells() = default;
    GridCells(const GridCells &other);
    GridCells(GridCells &&other) noexcept : m_d(std::exchange(other.m_d, 0)) {}
    GridCells &operator=(const GridCells &other);
    GridCells &operator=(GridCells &&other) noexcept;
    GridCells &operator=(QStringList cells);
    ~GridCells();
    // The first `maxCells` cells packed into the arena (as strings when they are too long for
    // a block: over 65,535 bytes).
    static GridCells pack(const GridRowText &text, GridArena &arena, int maxCells);
    static GridCells pack(const QStringList &cells, GridArena &arena, int maxCells);

    int size() const
    {
        if (!m_d)
            return 0;
        return isPacked() ? int(block()[0]) : int(strings()->size());
    }
    QString at(int col) const; // empty past the last cell
    // Without making the text: its length (UTF-8 bytes when packed), where an ASCII character
    // first stands in it (-1: nowhere), and whether it equals the same cell of another row.
    int length(int col) const
    {
        if (col < 0 || col >= size())
            return 0;
        return isPacked() ? int(packedCell(col).size()) : int(strings()->at(col).size());
    }
    int indexOf(int col, char ch) const;
    bool sameText(int col, const GridCells &other) const
    {
        if (col < 0 || col >= size() || col >= other.size() || isPacked() != other.isPacked())
            return false;
        if (isPacked()) {
            // Cells are short: a loop costs less than a call.
            const QByteArrayView a = packedCell(col), b = other.packedCell(col);
            if (a.size() != b.size())
                return false;
            for (qsizetype i = 0; i < a.size(); ++i)
                if (a.data()[i] != b.data()[i])
                    return false;
            return true;
        }
        const QString &a = strings()->at(col), &b = other.strings()->at(col);
        return a.constData() == b.constData() && a.size() == b.size();
    }

    // A packed row's cells read in place, for passes over many rows (none: held as strings).
    struct Packed {
        const quint16 *ends = nullptr; // where each cell ends in the bytes
        const char *bytes = nullptr;
        int count = 0;
        QByteArrayView cell(int col) const
        {
            if (col >= count)
                return {};
            const int begin = col == 0 ? 0 : ends[col - 1];
            return QByteArrayView(bytes + begin, ends[col] - begin);
        }
    };
    Packed packed() const
    {
        if (!m_d || !isPacked())
            return {};
        const quint16 *h = block();
        return {h + 1, reinterpret_cast<const char *>(h + 1 + h[0]), int(h[0])};
    }

    void set(int col, const QString &text); // the row grows to hold the cell
    void resize(int cols);

private:
    bool isPacked() const { return m_d & 1; }
    QStringList *strings() const { return reinterpret_cast<QStringList *>(m_d); }
    const quint16 *block() const { return reinterpret_cast<const quint16 *>(m_d & ~quintptr(1)); }
    QByteArrayView packedCell(int col) const
    {
        const quint16 *h = block();
        const int count = h[0];
        const char *bytes = reinterpret_cast<const char *>(h + 1 + count);
        const int begin = col == 0 ? 0 : h[col];
        return QByteArrayView(bytes + begin, h[1 + col] - begin);
    }
    void unpack(); // to strings
    void release();

    quintptr m_d = 0; // 0: no cells; a QStringList*; or a packed block's address | 1
};

// A colour as a row keeps it, in half the room of a QColor; read and written as one.
class GridColor {
public:
    GridColor() = default;
    GridColor(const QColor &color) : m_rgba(color.isValid() ? color.rgba() : 0), m_valid(color.isValid()) {}
    operator QColor() const { return m_valid ? QColor::fromRgba(m_rgba) : QColor(); }
    bool isValid() const { return m_valid; }

private:
    QRgb m_rgba = 0;
    bool m_valid = false;
};

// The colours of a row's single cells: nothing allocated for the rows that have none.
class GridCellColors {
public:
    GridCellColors() = default;
    GridCellColors(const GridCellColors &other) : m_list(other.m_list ? new QList<QColor>(*other.m_list) : nullptr) {}
    GridCellColors(GridCellColors &&) noexcept = default;
    GridCellColors &operator=(const GridCellColors &other)
    {
        if (this != &other)
            m_list.reset(other.m_list ? new QList<QColor>(*other.m_list) : nullptr);
        return *this;
    }
    GridCellColors &operator=(GridCellColors &&) noexcept = default;
    qsizetype size() const { return m_list ? m_list->size() : 0; }
    const QColor &at(qsizetype i) const { return m_list->at(i); }
    QColor &operator[](qsizetype i) { return (*m_list)[i]; }
    void resize(qsizetype n)
    {
        if (!m_list)
            m_list = std::make_unique<QList<QColor>>();
        m_list->resize(n);
    }
    void clear() { m_list.reset(); }

private:
    std::unique_ptr<QList<QColor>> m_list;
};

struct GridRowData {
    GridCells cells;
    GridColor back, fore;
    GridCellColors cellBack, cellFore; // empty unless a cell colour was set
    qint64 key = 0;                    // the record the row shows; 0 none
    int totalGroupCol = kGridDataRow;  // -1 grand total, >= 0 the column grouped on
    bool bold = false;
    bool hidden = false;        // hidden by code
    bool collapsed = false;     // on a group total row: its rows are hidden
    bool outlineHidden = false; // inside a collapsed group

    bool isTotal() const { return totalGroupCol != kGridDataRow; }
    bool isHidden() const { return hidden || outlineHidden; }
    QString text(int col) const { return cells.at(col); }
};

struct GridColumnState {
    QString format;
    bool dateFormat = false;
    Qt::Alignment align = Qt::AlignCenter;
    Qt::Alignment fixedAlign = Qt::AlignCenter;
    bool hidden = false;
    bool editable = false;
    int width = -1; // -1: the view's default
};

bool isGridDatePattern(const QString &pattern);
// The text a cell shows under its column's format; text that does not read as a number (or a
// date, for a date format) shows as stored.
QString formatGridCell(const QString &raw, const GridColumnState &column);
// The +/- box of a group total row.
QPixmap gridOutlineBox(bool collapsed);

// The view sees the rows below the fixed rows that are not hidden: a hidden row (by code, or
// inside a collapsed group) is left out of the view's rows rather than hidden in its header,
// so a collapsed outline of a hundred thousand rows costs the view nothing. Storage rows keep
// their numbers; the view's rows map to them. Rows added one by one are told to the view in
// batches (at the next event-loop turn or before any view operation), so filling a long grid
// row by row costs one change, not one per row.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(QObject *parent) : QAbstractTableModel(parent) {}

    std::vector<GridRowData> rows;
    GridArena arena; // the packed texts of the rows
    QList<GridColumnState> columns;
    int fixedRows = 1;
    int announced = 0; // storage rows the view has been told about
    int bulkDepth = 0;
    bool flushQueued = false;
    bool outlineBar = false;
    int outlineCol = 0;
    QFont boldFont;
    std::function<void(int, int)> onUserEdit;
    std::function<void()> onRowsAnnounced;

    // While no announced row is hidden the view's rows are the storage rows below the fixed
    // ones; else `shown` lists the storage rows the view shows, in order.
    bool mapped = false;
    std::vector<int> shown;
    bool hiddenPending = false; // a row was hidden or shown; the view learns at the next flush

    int viewRows() const { return mapped ? int(shown.size()) : std::max(0, announced - fixedRows); }
    int storageRow(int viewRow) const { return mapped ? shown[size_t(viewRow)] : viewRow + fixedRows; }
    int viewRowOf(int row) const; // -1: a fixed, hidden or unannounced row
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : viewRows(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(columns.size()); }
    const GridRowData &at(const QModelIndex &index) const { return rows[size_t(storageRow(index.row()))]; }

    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The user's edits come through here (the delegate); code writes with setText().
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // Numbers as numbers, dates as dates, text without letter case; rows move with their
    // looks and keys.
    void sort(int column, Qt::SortOrder order) override;

    QColor backColor(const GridRowData &r, int col) const;
    QColor foreColor(const GridRowData &r, int col) const;

    void setText(int row, int col, const QString &text);
    // Tells the view that cells of a storage row changed.
    void changed(int row, int firstCol, int lastCol);
    void changedRow(int row);

    // Tells the view of the rows added since it last looked, and of rows hidden or shown.
    void flush();
    // Shows the view the rows that are not hidden, after rows' hidden flags changed.
    void showRows();
    // Within a change of layout: moves the view's indexes `from` to the rows now showing the
    // storage rows given for them (one each); those of rows now hidden are dropped.
    void movePersistentIndexes(const QModelIndexList &from, const std::vector<int> &storage);
    void queueFlush();
    void beginReset() { beginResetModel(); }
    void endReset();
    void insertAt(int row, GridRowData data);
    void removeAt(int row);
    GridRowData newRow(const QString &tabSeparated);
    GridRowData newRow(QStringList cells, qint64 key);
    // Adds a window's row at the end, its cells packed; the view learns of it at the next flush.
    void appendRow(GridRow &&row);
    // The same with the cells written as UTF-8 (the row's own cells are not looked at).
    void appendRow(const GridRowText &text, const GridRow &looks);
    void appendRow(const GridRowText &text, qint64 key); // with the grid's own looks

    // Outline subtotals (see Grid::subtotal); the caller resets the view around it.
    void subtotal(
        Grid::SubtotalKind kind, int groupOnCol, const QList<int> &totalOnCols, const Grid::SubtotalStyle &style, bool above);
    // The data rows that a group total row totals: the run of data rows next to it.
    std::pair<int, int> groupOf(int totalRow, bool above) const;
    void applyOutline(bool above);
};
