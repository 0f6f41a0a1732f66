// Grid's current cell, selection and scrolling, its editing, and the mouse and keys that move
// them; the rest of the grid is in Grid.cpp.
#include "platform/Grid.h"
#include "platform/GridModel.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>

// ---- current cell, selection, scrolling -----------------------------------------------------

QModelIndex Grid::modelIndexAt(int row, int col) const
{
    m_model->flush();
    // viewRowOf gives -1 for a fixed, hidden or unannounced row, which turns into an invalid
    // index. The flush above makes rows appended since the last event-loop turn map to a view row.
    const int r = m_model->viewRowOf(row);
    return r < 0 ? QModelIndex() : m_model->index(r, col);
}

int Grid::gridRow(const QModelIndex &index) const
{
    // The mapping from view row to storage row goes through `shown` when rows are hidden; an
    // invalid index gives -1.
    return index.isValid() ? m_model->storageRow(index.row()) : -1;
}

int Grid::row() const
{
    m_model->flush();
    // In ListBox mode, m_cursor stays on the row last chosen while Shift or a drag moves the
    // current index. row() therefore reports that row, not the moving end.
    if (m_selection == Selection::ListBox && m_cursor.isValid())
        return gridRow(m_cursor);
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
    // With no current cell, the first visible column is used; max(0, c) covers a grid with none
    // visible.
    const int c = cur.isValid() ? cur.column() : firstVisibleCol();
    const QModelIndex idx = modelIndexAt(row, std::max(0, c));
    if (!idx.isValid()) {
        // A row the view does not show (fixed, hidden or out of range) clears the current cell
        // rather than leaving the old one current.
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
    // The move stays on the same view row; a column out of range gives an invalid index and
    // nothing changes.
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
    m_model->flush();
    return gridRow(currentIndex());
}

bool Grid::isSelected(int row) const
{
    m_model->flush();
    const int r = m_model->viewRowOf(row);
    if (r < 0)
        return false;
    // Row modes test the whole row. Cell mode counts the row as selected if any one of its cells
    // is.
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
    // selectedIndexes gives one index per cell, so a selected row of 5 columns appears 5 times.
    // Sorting and unique leave it once.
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
    return r < 0 ? -1 : m_model->storageRow(r);
}

int Grid::topRow() const
{
    m_model->flush();
    const int r = rowAt(0);
    return r < 0 ? -1 : m_model->storageRow(r);
}

void Grid::setTopRow(int row)
{
    m_model->flush();
    if (m_model->viewRows() == 0 || cols() == 0)
        return;
    // A row past either end scrolls to that end; a hidden row does not scroll.
    int r = 0;
    // Rows past the end scroll to the last view row, and a fixed row (below fixedRows) scrolls to
    // view row 0. A hidden row maps to -1 and returns below without scrolling.
    if (row >= rows())
        r = m_model->viewRows() - 1;
    else if (row >= m_model->fixedRows)
        r = m_model->viewRowOf(row);
    if (r < 0)
        return;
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
    // scrollTo may also scroll sideways to reveal column c; restoring the saved value keeps the
    // horizontal position.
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

// ---- editing and the mouse and keys ---------------------------------------------------------

bool Grid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // beforeEdit is raised only when an editor would open: the cell is editable, the trigger is
    // enabled, and an editor is not already open on the current cell.
    const bool opens = index.isValid() && (m_model->flags(index) & Qt::ItemIsEditable)
                       && (trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger))
                       && !(state() == QAbstractItemView::EditingState && index == currentIndex());
    if (opens) {
        bool cancel = false;
        emit beforeEdit(gridRow(index), index.column(), cancel);
        // A cancel skips the base call entirely, so no editor opens.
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
    // True only when an editor is actually open afterwards.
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
    // The list is emptied before emitting. An afterEdit handler that starts another edit then
    // queues into a fresh list, and the entries taken here are never emitted twice.
    const auto pending = std::exchange(m_pendingAfterEdit, {});
    for (const auto &p : pending)
        emit afterEdit(p.first, p.second);
}

void Grid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Moves made by the grid itself (see focusInEvent) report nothing.
    if (m_resetting)
        return;
    if (m_selection == Selection::ListBox) {
        // While extending, the current index is the moving end. m_cursor keeps the earlier row, so
        // the next plain move reports its change from that row.
        if (m_extending && m_cursor.isValid())
            return; // only the moving end moved
        const int from = m_cursor.isValid() ? gridRow(m_cursor) : gridRow(previous);
        m_cursor = current;
        const int to = gridRow(current);
        if (from != to || previous.column() != current.column())
            emit rowColChanged(from, previous.isValid() ? previous.column() : -1, to, current.isValid() ? current.column() : -1);
        return;
    }
    const int oldRow = gridRow(previous), newRow = gridRow(current);
    const int oldCol = previous.isValid() ? previous.column() : -1;
    const int newCol = current.isValid() ? current.column() : -1;
    if (oldRow != newRow || oldCol != newCol)
        emit rowColChanged(oldRow, oldCol, newRow, newCol);
}

void Grid::focusInEvent(QFocusEvent *event)
{
    // A view that takes the focus without a current cell (after a rebuild) makes its first cell
    // current. That is the grid's doing, not the user choosing a row: it stays without a current
    // cell and reports nothing; a click or an arrow key chooses the row.
    const bool hadCurrent = currentIndex().isValid();
    // The earlier flag is kept and restored below, so a nested reset stays in force.
    const bool resetting = std::exchange(m_resetting, true);
    QTableView::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    m_resetting = resetting;
}

void Grid::mousePressEvent(QMouseEvent *event)
{
    if (m_outlineBar && event->button() == Qt::LeftButton) {
        const QModelIndex idx = QTableView::indexAt(event->position().toPoint());
        if (idx.isValid() && idx.column() == m_model->outlineCol) {
            const int r = gridRow(idx);
            const QRect cell = visualRect(idx);
            // Only a group total row (totalGroupCol >= 0; the grand total is -1) has the box, and
            // only the leftmost kGridOutlineBoxWidth pixels of the outline column toggle it.
            if (m_model->rows[size_t(r)].totalGroupCol >= 0
                && event->position().toPoint().x() - cell.left() < kGridOutlineBoxWidth) {
                setGroupCollapsed(r, !isGroupCollapsed(r));
                event->accept();
                return;
            }
        }
    }
    // m_extending holds only while the base handler runs. This is the window in which
    // currentChanged leaves m_cursor in place for a Shift+click.
    m_extending = m_selection == Selection::ListBox && (event->modifiers() & Qt::ShiftModifier);
    QTableView::mousePressEvent(event);
    m_extending = false;
}

void Grid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex idx = QTableView::indexAt(event->position().toPoint());
    // A double-click outside any cell reports row -1 and column -1.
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
            // Plus expands and Minus collapses. On data rows and the grand total the keys fall
            // through to the view's own handling.
            setGroupCollapsed(r, event->key() == Qt::Key_Plus ? false : true);
            event->accept();
            return;
        }
    }
    // As in mousePressEvent, Shift with an arrow key extends the selection while m_cursor stays on
    // the row last chosen.
    m_extending = m_selection == Selection::ListBox && (event->modifiers() & Qt::ShiftModifier);
    QTableView::keyPressEvent(event);
    m_extending = false;
}

void Grid::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging with the button held extends the selection as a Shift+click does.
    m_extending = m_selection == Selection::ListBox && (event->buttons() & Qt::LeftButton);
    QTableView::mouseMoveEvent(event);
    m_extending = false;
}
