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
#include <utility>
#include <vector>

inline const QColor kGridEditableShade(238, 238, 238);
inline constexpr int kGridDataRow = INT_MIN;    // totalGroupCol of a row that is not a total row
inline constexpr int kGridOutlineBoxWidth = 20; // the +/- box at the left of a group total's cell

struct GridRowData {
    QStringList cells;
    QColor back, fore;
    QList<QColor> cellBack, cellFore; // empty unless a cell colour was set
    qint64 key = 0;                   // the record the row shows; 0 none
    int totalGroupCol = kGridDataRow; // -1 grand total, >= 0 the column grouped on
    bool bold = false;
    bool hidden = false;        // hidden by code
    bool collapsed = false;     // on a group total row: its rows are hidden
    bool outlineHidden = false; // inside a collapsed group

    bool isTotal() const { return totalGroupCol != kGridDataRow; }
    QString text(int col) const { return col < cells.size() ? cells.at(col) : QString(); }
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

// The view sees the rows below the fixed rows. Rows added one by one are told to the view in
// batches (at the next event-loop turn or before any view operation), so filling a long grid
// row by row costs one change, not one per row.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(QObject *parent) : QAbstractTableModel(parent) {}

    std::vector<GridRowData> rows;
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

    int viewRows() const { return std::max(0, announced - fixedRows); }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : viewRows(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(columns.size()); }
    const GridRowData &at(const QModelIndex &index) const { return rows[size_t(index.row() + fixedRows)]; }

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

    // Tells the view of the rows added since it last looked.
    void flush();
    void queueFlush();
    void beginReset() { beginResetModel(); }
    void endReset();
    void insertAt(int row, GridRowData data);
    void removeAt(int row);
    GridRowData newRow(const QString &tabSeparated) const;
    GridRowData newRow(QStringList cells, qint64 key) const;
    // Adds a window's row at the end, its cells moved in; the view learns of it at the next flush.
    void appendRow(GridRow &&row);

    // Outline subtotals (see Grid::subtotal); the caller resets the view around it.
    void subtotal(
        Grid::SubtotalKind kind, int groupOnCol, const QList<int> &totalOnCols, const Grid::SubtotalStyle &style, bool above);
    // The data rows that a group total row totals: the run of data rows next to it.
    std::pair<int, int> groupOf(int totalRow, bool above) const;
    void applyOutline(bool above);
};
