#pragma once
// The grid of every window: rows of text cells numbered as the windows count them (with one
// fixed row, row 0 is the header and the data rows are 1..rows()-1), shown through a table view.

#include "platform/core/Money.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPageLayout>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTableView>
#include <QUtf8StringView>
#include <QVarLengthArray>

#include <cstring>
#include <memory>
#include <optional>

class QPagedPaintDevice;
class GridModel;

// How the total rows of one Grid::subtotal() call look. The caption goes into the group column
// ("%1" stands for the group's value); empty means the group's value itself ("Total" for a
// grand total, in column 0). The format applies to the totals written (empty: plain decimal).
struct GridSubtotalStyle {
    QString format;
    QColor backColor;
    QColor foreColor;
    bool bold = false;
    QString caption;
};

// One column of a grid as a window fills it: its header text and how its cells show.
// Window grids are a table of these and a query, handed to fillGrid():
//     static const QList<GridColumn> kColumns = {
//         {.caption = "Order"}, {.caption = "Total", .format = "$#,###.##"},
//         {.caption = "ID", .hidden = true}};
//     fillGrid(vsfgOrders, kColumns, rows);   // rows: cells plus each row's record key
struct GridColumn {
    QString caption;
    QString format;                        // as Grid::setColFormat; empty: as stored
    Qt::Alignment align = Qt::AlignCenter; // the cells
    Qt::Alignment headerAlign = Qt::AlignCenter;
    bool hidden = false;
    bool editable = false;
    int width = -1; // fixed width in pixels; -1: fitted to the texts
};

// One data row: its cells (in column order; missing cells are empty), the record it shows
// and its looks.
struct GridRow {
    QStringList cells;
    qint64 key = 0;
    QColor foreColor, backColor; // invalid: the grid's own
    bool bold = false;
    // A total row made by the caller: the column its group is grouped on (-1: a grand
    // total). It shows, prints and collapses as the rows of Grid::subtotal do.
    std::optional<int> totalOf;
};
Q_DECLARE_TYPEINFO(GridRow, Q_RELOCATABLE_TYPE);

// The bytes of a row text (below): room for a long row in place, more on the heap past it.
class GridRowBytes {
public:
    GridRowBytes() = default;
    GridRowBytes(const GridRowBytes &other) { append(other.m_data, other.m_size); }
    GridRowBytes(GridRowBytes &&other) noexcept { take(other); }
    GridRowBytes &operator=(const GridRowBytes &other)
    {
        if (this != &other) {
            m_size = 0;
            append(other.m_data, other.m_size);
        }
        return *this;
    }
    GridRowBytes &operator=(GridRowBytes &&other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~GridRowBytes() { release(); }

    qsizetype size() const { return m_size; }
    char *data() { return m_data; }
    const char *constData() const { return m_data; }
    void clear() { m_size = 0; }
    // The next n bytes, for the caller to write.
    char *extend(qsizetype n)
    {
        if (m_size + n > m_capacity)
            grow(m_size + n);
        char *at = m_data + m_size;
        m_size += n;
        return at;
    }
    void truncate(qsizetype size) { m_size = size; }
    void append(char c) { *extend(1) = c; }
    void append(const char *bytes, qsizetype n)
    {
        if (n > 0)
            std::memcpy(extend(n), bytes, size_t(n));
    }

private:
    void grow(qsizetype needed);
    void release();
    void take(GridRowBytes &other);
    char m_inline[1024];
    char *m_data = m_inline;
    qsizetype m_size = 0;
    qsizetype m_capacity = sizeof m_inline;
};

// One row's cell texts written one after another as UTF-8, for long fills (GridFill::add): the
// grid keeps them packed and makes a QString of a cell only when it is painted or read. Every
// call but append() adds a cell. Free texts become cells as cellText() makes them (tabs and
// line breaks as blanks).
class GridRowText {
public:
    void clear()
    {
        m_bytes.clear();
        m_ends.clear();
    }
    int count() const { return int(m_ends.size()); }
    GridRowText &text(QUtf8StringView utf8);
    GridRowText &text(QStringView text);
    GridRowText &number(qint64 n);
    GridRowText &amount(const std::optional<Money> &m);   // plain decimal ("1234.5"); empty when not stored
    GridRowText &measure(const std::optional<double> &v); // plain decimal; empty when not stored
    // A stored date (ISO text, or a free text in a free-text date column): the short date
    // ("12/1/2026") when it reads as a date, else the text as stored (storedDateText()).
    GridRowText &storedDate(QUtf8StringView stored);
    // A stored date as its ISO text ("2026-12-01"); empty when it does not read as a date.
    GridRowText &isoDate(QUtf8StringView stored);
    GridRowText &empty();
    // A cell put together from pieces: begin() opens it empty, append() adds to it.
    GridRowText &begin();
    GridRowText &append(QUtf8StringView utf8);
    // Every cell of another row text, as cells of this one (texts that rows share, made once).
    GridRowText &cells(const GridRowText &other);
    // One cell of another row text (a figure the row before showed too), as a cell of this one.
    GridRowText &cellOf(const GridRowText &other, int index);

private:
    friend class GridCells;
    void appendVerbatim(QStringView text);
    void endCell() { m_ends.push_back(quint32(m_bytes.size())); }
    GridRowBytes m_bytes;
    QVarLengthArray<quint32, 32> m_ends; // where each cell ends in m_bytes
};

// The texts of the figures of one fill, each made once and shared by every cell that shows
// it: long grids repeat the same few quantities, prices and weights.
class GridTexts {
public:
    QString number(qint64 n);
    QString amount(const std::optional<Money> &m);   // plain decimal; empty when not stored
    QString measure(const std::optional<double> &v); // plain decimal; empty when not stored

private:
    QList<QString> m_small; // 0 .. 1023
    QHash<qint64, QString> m_amounts;
    QHash<quint64, QString> m_measures;
};

class Grid : public QTableView {
    Q_OBJECT
public:
    // Cell: one cell is current and selected. ByRow: whole rows, one at a time.
    // ByRowRange: whole rows, one contiguous range. ListBox: whole rows, Ctrl/Shift add rows.
    enum class Selection { Cell, ByRow, ByRowRange, ListBox };
    enum class SubtotalKind { Clear, Sum, Average, Count, Max, Min };
    enum class SubtotalPosition { Above, Below };

    using SubtotalStyle = GridSubtotalStyle;

    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    // ---- Shape. Column settings survive setRows(0); rows carry their colours with them.
    int rows() const;
    void setRows(int rows); // 0 removes everything, the header included
    int cols() const;
    void setCols(int cols);
    int fixedRows() const;
    void setFixedRows(int fixedRows); // 0 or 1; 1 shows row 0 as the column header
    // Adds a row from tab-separated text (fields past cols() are dropped) at the end, or
    // before `atRow`. After setRows(0) the first one is the header row when fixedRows() is 1.
    // rows() and textMatrix() see the row at once; the view (and model()) learns of rows
    // added at the end in one batch, at the next event-loop turn or Grid view operation.
    void addItem(const QString &tabSeparated, int atRow = -1);
    void addItems(const QStringList &tabSeparatedRows);
    // The same from rows already split into cells (long grids: no joining and splitting).
    void addRows(const QList<QStringList> &rows);
    // The same with each row's key and looks (long grids: built once, added in one batch).
    void addRows(const QList<GridRow> &rows);
    void addRows(QList<GridRow> &&rows);
    // One such row, its cells moved in (long fills row by row: see GridFill).
    void addRow(GridRow &&row);
    // Room for this many rows in all, before a long fill.
    void reserveRows(int rows);
    void removeItem(int row);
    // A batch of addItem calls between these shows as one change (the view is told once).
    void beginBulk();
    void endBulk();

    // ---- Cells. textMatrix is the stored text; displayText applies the column's format.
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text); // raises no edit events
    QString displayText(int row, int col) const;

    // ---- Row keys: the record a row shows (an item, an order line), kept beside its cells so
    // that a window never reads a record number back from what a cell shows. 0: none. Keys
    // move with their rows when sorted; a total row takes the key its rows share.
    void setRowKey(int row, qint64 key);
    qint64 rowKey(int row) const;                          // 0 outside the rows
    int findRowByKey(qint64 key, int startRow = -1) const; // -1 when no row has it

    // ---- Current cell, selection and scrolling (rows as above; -1 when there is none).
    int row() const;
    int col() const;
    void setRow(int row); // a row below the data rows, or a hidden one, clears the current cell
    void setCol(int col);
    // The moving end of the selection. In a ListBox grid a Shift+click or Shift+arrow moves
    // only this end: row() stays where the selection started and no rowColChanged comes.
    int rowSel() const;
    bool isSelected(int row) const;
    QList<int> selectedRows() const; // ascending
    int mouseRow() const;            // the row under the mouse pointer, -1 outside rows
    int topRow() const;
    void setTopRow(int row); // scrolls; never moves the current cell
    using QAbstractItemView::setSelectionMode;
    void setSelectionMode(Selection mode);

    // ---- Columns (0-based). Cells and header are centred unless told otherwise.
    void setColAlignment(int col, Qt::Alignment alignment);
    Qt::Alignment colAlignment(int col) const;
    void setFixedAlignment(int col, Qt::Alignment alignment); // the header cell
    // Display format: a number pattern ("$#,###.##", "#,###.##", "0") or a date pattern
    // ("mm/dd/yyyy"). Cells that do not read as a number (or date) show as stored.
    void setColFormat(int col, const QString &pattern);
    QString colFormat(int col) const;
    void setColHidden(int col, bool hidden);
    bool isColHidden(int col) const;
    void setColWidth(int col, int width);
    int colWidth(int col) const;
    // Fits the widths to header and cell texts. Grids of more than 300 rows are measured on
    // their widest candidates (by text length), not cell by cell. Hidden columns keep their
    // widths.
    void autoSize(int firstCol = 0, int lastCol = -1);
    // Only editable columns take an edit; they are shaded RGB(238, 238, 238).
    void setColEditable(int col, bool editable);
    bool isColEditable(int col) const;
    // Click on a header sorts by that column (again: the other way): numbers as numbers, dates
    // as dates, text without letter case; the rows themselves move, so textMatrix reads them in
    // their new order. Columns can be dragged; textMatrix still counts the columns as built.
    // Both last until setRows(0). Not for grids with total rows.
    void setHeaderSorting(bool enabled);
    void setColumnsMovable(bool movable);
    void sortByCol(int col, Qt::SortOrder order = Qt::AscendingOrder);

    // ---- Rows and cell looks. A cell colour wins over its row's; setting a row's colour
    // drops the cell colours of that row. Invalid colours clear.
    void setCellBackColor(int row, int col, const QColor &color);
    void setCellForeColor(int row, int col, const QColor &color);
    void setRowBackColor(int row, const QColor &color);
    void setRowForeColor(int row, const QColor &color);
    void setRowBackColor(int row, int firstCol, int lastCol, const QColor &color);
    void setRowForeColor(int row, int firstCol, int lastCol, const QColor &color);
    QColor cellBackColor(int row, int col) const; // the colour shown, shading included
    QColor cellForeColor(int row, int col) const;
    void setRowBold(int row, bool bold);
    bool isRowBold(int row) const;
    void setRowHiddenAt(int row, bool hidden);
    bool isRowHiddenAt(int row) const; // hidden by code or inside a collapsed group
    // The view's index of a cell; invalid for a fixed or hidden row (the view leaves those out).
    QModelIndex modelIndexAt(int row, int col) const;

    // ---- Editing as a user does it: makes the cell current and opens its editor (beforeEdit
    // first); false when the cell takes no edit or the edit was cancelled.
    bool editCell(int row, int col);
    bool isEditing() const;
    using QTableView::edit;

    // ---- Search. Partial: the cell begins with the text.
    int findRow(const QString &text, int col, bool partial = true, bool caseSensitive = false,
        int startRow = -1) const; // startRow -1: the first data row
    // The quick search box rule: empty text scrolls back to the first row; otherwise the first
    // shown row whose cell begins with the text (any letter case) becomes the top row; no match
    // changes nothing. Never moves the current cell or the selection. Returns the row or -1.
    int quickSearch(const QString &text, int col);

    // ---- Outline subtotals. Groups are runs of consecutive data rows with the same text in
    // groupOnCol (-1: one grand total over all data rows). A later call with the same group
    // column fills the same total rows (sum some columns, then average another).
    void subtotal(SubtotalKind kind, int groupOnCol = -1, const QList<int> &totalOnCols = {}, const SubtotalStyle &style = {});
    void setSubtotalPosition(SubtotalPosition position);
    bool isSubtotal(int row) const;
    // The outline bar: a +/- box on group total rows (click it, or press + / -).
    void setOutlineBar(bool shown);
    bool outlineBar() const { return m_outlineBar; }
    void setOutlineCollapsed(bool collapsed); // every group at once
    void setGroupCollapsed(int totalRow, bool collapsed);
    bool isGroupCollapsed(int totalRow) const;

    // ---- Printing: the shown rows and columns as shown (header on every page, formats,
    // colours, hidden rows and columns left out). Returns the printed text, a list of lines
    // per page, cells tab-separated.
    QList<QStringList> printGrid(QPagedPaintDevice *device) const;

signals:
    void rowColChanged(int oldRow, int oldCol, int newRow, int newCol);
    void beforeEdit(int row, int col, bool &cancel); // connect directly; set cancel to refuse
    void afterEdit(int row, int col);                // a user's edit was committed to the cell
    void dblClick(int row, int col);                 // under the mouse; -1 outside the cells

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int gridRow(const QModelIndex &index) const;
    void applyColumnState();
    void applyHeaderVisibility();
    void onUserEdited(int row, int col);
    int firstVisibleCol() const;

    friend class GridFill;
    GridModel *m_model;
    Selection m_selection = Selection::Cell;
    SubtotalPosition m_subtotalPosition = SubtotalPosition::Above;
    bool m_outlineBar = false;
    bool m_headerSorting = false;
    bool m_resetting = false;
    bool m_extending = false;       // a Shift key or click is extending the selection
    QPersistentModelIndex m_cursor; // ListBox: the row the selection started from
    QList<QPair<int, int>> m_pendingAfterEdit;
};

enum class GridFit { AutoSize, KeepWidths };

// Rebuilds the grid as every window fill does: rows cleared, the columns set up, the header
// row and the data rows added in one batch, then the widths fitted to the texts (unless told
// to keep them, for a caller that adds total rows first). Sorting and selection settings of
// the grid stay as they are.
void fillGrid(Grid *grid, const QList<GridColumn> &columns, QList<GridRow> rows, GridFit fit = GridFit::AutoSize);

// The same fill row by row, each row moved straight into the grid: long fills build no list
// of rows first, and the rows of the previous fill are freed before the new ones are made.
// The grid is cleared and its header row added at once; finish() sets up the columns and fits
// the widths as fillGrid does. A fill left unfinished (a failed read) leaves the grid empty.
//
// A fill that holds on to the grid's rows (Hold::CurrentRows) can put any of them back as it
// stands (addKept, by the row's key), for a search that reads again only what changed since
// the grid was filled; the rows not put back are dropped at finish().
class GridFill {
public:
    enum class Hold { Nothing, CurrentRows };
    GridFill(Grid *grid, const QList<GridColumn> &columns, GridFit fit = GridFit::AutoSize, Hold hold = Hold::Nothing);
    ~GridFill();
    GridFill(const GridFill &) = delete;
    GridFill &operator=(const GridFill &) = delete;

    void reserve(qsizetype rows); // data rows to come, when known
    void add(GridRow &&row);
    // A row written as UTF-8, with its key (and its looks: the cells of `looks` are not used).
    void add(const GridRowText &text, qint64 key = 0);
    void add(const GridRowText &text, GridRow &&looks);
    // Rows are held by their keys, which must then be unique.
    // The held row of that key, as it stood; false when none has it (or nothing is held).
    bool addKept(qint64 key);
    // Puts a new row among the held ones, in place of a held row of the same key, for
    // addKept() to take (a record read again because it changed).
    void hold(const GridRowText &text, qint64 key);
    void finish();

private:
    struct Held;
    Grid *m_grid;
    GridModel *m_model;
    const QList<GridColumn> &m_columns;
    GridFit m_fit;
    bool m_open = true;
    std::unique_ptr<Held> m_held;
};

// Shows the print dialog (through PrintService) and prints the grid; false when cancelled.
bool printGridWithDialog(Grid *grid, const QString &documentName, QPageLayout::Orientation orientation = QPageLayout::Portrait);
