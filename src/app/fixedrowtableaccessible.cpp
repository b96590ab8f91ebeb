/*
 * Builds the accessible table for a FixedRowTableView. A factory gives Qt one such interface per
 * view, and child() turns a child number into a corner, title or cell interface only when asked,
 * registers it with QAccessible and keeps its id in m_children. indexOfChild and logicalIndex map
 * interfaces back to numbers, so they must follow the same numbering as child(). The selection
 * queries read the view's selection model, and selectLine carries out row and column selection
 * under the view's mode and behaviour. modelChange renumbers or drops the kept children as rows
 * and columns change, and forgetChildren deletes them all.
 */
#include "fixedrowtableaccessible.h"

#include "fixedrowtableaccessiblecell.h"
#include "fixedrowtableview.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace glossmere {

namespace {

// Answers only for an object whose class name is exactly FixedRowTableView's, so a subclass of the
// view gets nothing here; returning null lets Qt go on to other factories.
QAccessibleInterface *accessibleFixedRowTable(const QString &className, QObject *object)
{
    if (className != QLatin1String(FixedRowTableView::staticMetaObject.className()))
        return nullptr;
    auto *view = qobject_cast<FixedRowTableView *>(object);
    return view ? new FixedRowTableAccessible(view) : nullptr;
}

} // namespace

void FixedRowTableAccessible::installFactory()
{
    // The static local runs the lambda once per process, so calling installFactory again never
    // installs the factory a second time.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFixedRowTable);
        return true;
    }();
    Q_UNUSED(installed);
}

FixedRowTableAccessible::FixedRowTableAccessible(FixedRowTableView *view) : QAccessibleObject(view)
{
}

FixedRowTableAccessible::~FixedRowTableAccessible()
{
    // The children were registered with QAccessible and are not owned by this object, so they are
    // deleted here by id.
    forgetChildren();
}

FixedRowTableView *FixedRowTableAccessible::view() const
{
    return static_cast<FixedRowTableView *>(object());
}

void FixedRowTableAccessible::forgetChildren()
{
    for (const QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
    m_children.clear();
}

int FixedRowTableAccessible::logicalIndex(int row, int column) const
{
    // With 3 columns, cell (0, 0) is (0 + 1) * 4 + 0 + 1 = 5, after the corner 0, the column
    // titles 1 to 3 and row 0's title 4.
    return (row + 1) * (columnCount() + 1) + column + 1;
}

int FixedRowTableAccessible::logicalIndex(const QModelIndex &cell)
{
    // Takes the column count from the index's own model and parent rather than the view's root, so
    // it agrees with the member form only for indexes under the view's root.
    return (cell.row() + 1) * (cell.model()->columnCount(cell.parent()) + 1) + cell.column() + 1;
}

bool FixedRowTableAccessible::isValid() const
{
    return QAccessibleObject::isValid() && view();
}

QAccessible::Role FixedRowTableAccessible::role() const
{
    return QAccessible::Table;
}

QAccessible::State FixedRowTableAccessible::state() const
{
    return {};
}

QString FixedRowTableAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Description)
        return view()->accessibleDescription();
    return view()->accessibleName();
}

QRect FixedRowTableAccessible::rect() const
{
    if (!view()->isVisible())
        return {};
    // Screen coordinates of the whole view, frame and headers included; a hidden view gives an
    // empty rectangle.
    return {view()->mapToGlobal(QPoint(0, 0)), view()->size()};
}

QAccessibleInterface *FixedRowTableAccessible::childAt(int x, int y) const
{
    // Where the viewport's top-left sits inside the view; taking it off before mapping turns the
    // global point into viewport coordinates, which indexAt expects.
    const QPoint viewportOffset = view()->viewport()->mapTo(view(), QPoint(0, 0));
    const QPoint position = view()->mapFromGlobal(QPoint(x, y) - viewportOffset);
    const QModelIndex index = view()->indexAt(position);
    // A point over a header or outside the cells gives an invalid index and null, so titles are
    // never found by position.
    return index.isValid() ? child(logicalIndex(index.row(), index.column())) : nullptr;
}

int FixedRowTableAccessible::childCount() const
{
    if (!view()->model())
        return 0;
    // Includes the title row and title column: 2 rows and 3 columns give 3 * 4 = 12 children.
    return (rowCount() + 1) * (columnCount() + 1);
}

int FixedRowTableAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Only cells made for this same view are numbered; anything else, or a cell whose model index
    // went invalid, gives -1.
    const auto *cell = dynamic_cast<const FixedRowTableAccessibleCell *>(child);
    if (!cell || !view()->model() || cell->view() != view())
        return -1;
    switch (cell->kind()) {
    case FixedRowTableAccessibleCell::Cell:
        return cell->index().isValid() ? logicalIndex(cell->index().row(), cell->index().column())
                                       : -1;
    case FixedRowTableAccessibleCell::ColumnHeader:
        return cell->section() + 1;
    case FixedRowTableAccessibleCell::RowHeader:
        // A row title starts its line: with 3 columns, row 0's title is 1 * 4 = 4.
        return (cell->section() + 1) * (columnCount() + 1);
    case FixedRowTableAccessibleCell::Corner:
        return 0;
    }
    return -1;
}

QAccessibleInterface *FixedRowTableAccessible::parent() const
{
    if (view()->parent())
        return QAccessible::queryAccessibleInterface(view()->parent());
    return QAccessible::queryAccessibleInterface(qApp);
}

QAccessibleInterface *FixedRowTableAccessible::child(int index) const
{
    if (!view()->model() || index < 0 || index >= childCount())
        return nullptr;
    // A child made before comes back from the registry by its kept id, so repeated asks return the
    // same interface.
    if (const auto kept = m_children.constFind(index); kept != m_children.constEnd())
        return QAccessible::accessibleInterface(kept.value());

    const int columns = columnCount() + 1;
    // Inverts logicalIndex: with 3 columns, index 6 gives row 6 / 4 - 1 = 0 and column 6 % 4 - 1 =
    // 1, and index 0 gives -1, -1, the corner.
    const int row = index / columns - 1;
    const int column = index % columns - 1;
    QAccessibleInterface *made = nullptr;
    if (row < 0 && column < 0) {
        made = new FixedRowTableAccessibleCell(view(), FixedRowTableAccessibleCell::Corner, 0);
    } else if (row < 0) {
        made = new FixedRowTableAccessibleCell(view(), FixedRowTableAccessibleCell::ColumnHeader,
                                               column);
    } else if (column < 0) {
        made = new FixedRowTableAccessibleCell(view(), FixedRowTableAccessibleCell::RowHeader, row);
    } else {
        const QModelIndex cell = view()->model()->index(row, column, view()->rootIndex());
        // A position the model has no index for is neither made nor kept.
        if (!cell.isValid())
            return nullptr;
        made = new FixedRowTableAccessibleCell(view(), cell);
    }
    // Registering gives the interface to QAccessible's registry; the id kept here is what
    // forgetChildren and modelChange delete later, and m_children is mutable so this const lookup
    // can fill it.
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(made);
    m_children.insert(index, id);
    return made;
}

void *FixedRowTableAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return nullptr;
}

// ---- the table ----------------------------------------------------------

QAccessibleInterface *FixedRowTableAccessible::caption() const
{
    return nullptr;
}

QAccessibleInterface *FixedRowTableAccessible::summary() const
{
    return nullptr;
}

QAccessibleInterface *FixedRowTableAccessible::cellAt(int row, int column) const
{
    // hasIndex keeps out-of-range positions from being numbered into a title's or another cell's
    // slot.
    if (!view()->model() || !view()->model()->hasIndex(row, column, view()->rootIndex()))
        return nullptr;
    return child(logicalIndex(row, column));
}

int FixedRowTableAccessible::columnCount() const
{
    return view()->model() ? view()->model()->columnCount(view()->rootIndex()) : 0;
}

int FixedRowTableAccessible::rowCount() const
{
    return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
}

QString FixedRowTableAccessible::columnDescription(int column) const
{
    return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString()
                           : QString();
}

QString FixedRowTableAccessible::rowDescription(int row) const
{
    return view()->model() ? view()->model()->headerData(row, Qt::Vertical).toString() : QString();
}

int FixedRowTableAccessible::selectedCellCount() const
{
    // Counts every selected index, while the row and column counts take only fully selected lines.
    return view()->selectionModel() ? int(view()->selectionModel()->selectedIndexes().size()) : 0;
}

int FixedRowTableAccessible::selectedColumnCount() const
{
    return view()->selectionModel() ? int(view()->selectionModel()->selectedColumns().size()) : 0;
}

int FixedRowTableAccessible::selectedRowCount() const
{
    return view()->selectionModel() ? int(view()->selectionModel()->selectedRows().size()) : 0;
}

QList<QAccessibleInterface *> FixedRowTableAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    if (!view()->selectionModel())
        return cells;
    for (const QModelIndex &index : view()->selectionModel()->selectedIndexes())
        cells.append(child(logicalIndex(index.row(), index.column())));
    return cells;
}

QList<int> FixedRowTableAccessible::selectedColumns() const
{
    QList<int> columns;
    if (view()->selectionModel()) {
        for (const QModelIndex &index : view()->selectionModel()->selectedColumns())
            columns.append(index.column());
    }
    return columns;
}

QList<int> FixedRowTableAccessible::selectedRows() const
{
    QList<int> rows;
    if (view()->selectionModel()) {
        for (const QModelIndex &index : view()->selectionModel()->selectedRows())
            rows.append(index.row());
    }
    return rows;
}

bool FixedRowTableAccessible::isColumnSelected(int column) const
{
    return view()->selectionModel() &&
           view()->selectionModel()->isColumnSelected(column, view()->rootIndex());
}

bool FixedRowTableAccessible::isRowSelected(int row) const
{
    return view()->selectionModel() &&
           view()->selectionModel()->isRowSelected(row, view()->rootIndex());
}

bool FixedRowTableAccessible::selectRow(int row)
{
    return selectLine(Qt::Horizontal, row, true);
}

bool FixedRowTableAccessible::selectColumn(int column)
{
    return selectLine(Qt::Vertical, column, true);
}

bool FixedRowTableAccessible::unselectRow(int row)
{
    return selectLine(Qt::Horizontal, row, false);
}

bool FixedRowTableAccessible::unselectColumn(int column)
{
    return selectLine(Qt::Vertical, column, false);
}

// Selecting and unselecting a whole row (the line along the horizontal) or
// column follow the view's selection mode and behaviour as a table view's
// do: a single selection of cells takes no row of more than one cell, and
// the one row or column selected of a single or contiguous selection stays
// so; a contiguous selection starts again away from what is selected, and
// loses all past a line taken out of its middle.
bool FixedRowTableAccessible::selectLine(Qt::Orientation along, int at, bool select)
{
    QItemSelectionModel *selection = view()->selectionModel();
    const QAbstractItemModel *model = view()->model();
    if (!model || !selection)
        return false;
    const bool row = along == Qt::Horizontal;
    const QModelIndex root = view()->rootIndex();
    const QModelIndex first = row ? model->index(at, 0, root) : model->index(0, at, root);
    // A row or column past the model's end is refused.
    if (!first.isValid())
        return false;
    const auto isSelected = [&](int line) {
        return row ? selection->isRowSelected(line, root) : selection->isColumnSelected(line, root);
    };
    const QItemSelectionModel::SelectionFlags whole =
        row ? QItemSelectionModel::Rows : QItemSelectionModel::Columns;
    const QAbstractItemView::SelectionMode mode = view()->selectionMode();
    if (!select) {
        // Only the line's first index; the Rows or Columns flag widens it to the whole line.
        QItemSelection lines(first, first);
        if (mode == QAbstractItemView::SingleSelection ||
            mode == QAbstractItemView::ContiguousSelection) {
            // In single or contiguous mode the one line left selected cannot be taken out this
            // way.
            if ((row ? selectedRowCount() : selectedColumnCount()) == 1)
                return false;
            // Taking out a line with selected lines on both sides deselects from it to the last
            // line: rows 2 to 5 selected, unselecting 3 leaves row 2 alone.
            if (mode == QAbstractItemView::ContiguousSelection && (!at || isSelected(at - 1)) &&
                isSelected(at + 1)) {
                lines = QItemSelection(first, row ? model->index(rowCount() - 1, 0, root)
                                                  : model->index(0, columnCount() - 1, root));
            }
        }
        selection->select(lines, QItemSelectionModel::Deselect | whole);
        return true;
    }
    // A row cannot be selected while the view selects whole columns, nor a column while it selects
    // rows.
    if (view()->selectionBehavior() ==
        (row ? QAbstractItemView::SelectColumns : QAbstractItemView::SelectRows))
        return false;
    switch (mode) {
    case QAbstractItemView::NoSelection:
        return false;
    case QAbstractItemView::SingleSelection:
        // A single selection takes a row only when the view selects rows or each row is one cell;
        // the old selection is cleared so one line stays.
        if (view()->selectionBehavior() !=
                (row ? QAbstractItemView::SelectRows : QAbstractItemView::SelectColumns) &&
            (row ? columnCount() : rowCount()) > 1)
            return false;
        view()->clearSelection();
        break;
    case QAbstractItemView::ContiguousSelection:
        // A line next to no selected one would break the contiguous block, so the selection starts
        // over; row 4 beside selected row 3 joins it.
        if ((!at || !isSelected(at - 1)) && !isSelected(at + 1))
            view()->clearSelection();
        break;
    default:
        break;
    }
    selection->select(first, QItemSelectionModel::Select | whole);
    return true;
}

// The children kept move to their new numbers: a cell by its model index
// (those of rows removed went invalid and go), a row's title by its row
// moved past the rows inserted or removed. Nothing is kept before a tool
// asks, so nothing is done for a table no tool read.
void FixedRowTableAccessible::modelChange(QAccessibleTableModelChangeEvent *event)
{
    if (m_children.isEmpty())
        return;
    using Change = QAccessibleTableModelChangeEvent;
    const Change::ModelChangeType type = event->modelChangeType();
    // Changed data moves no child.
    if (type == Change::DataChanged)
        return;
    if (type == Change::ModelReset) {
        forgetChildren();
        return;
    }
    const bool rows = type == Change::RowsInserted || type == Change::RowsRemoved;
    const bool inserted = type == Change::RowsInserted || type == Change::ColumnsInserted;
    const int first = rows ? event->firstRow() : event->firstColumn();
    const int last = rows ? event->lastRow() : event->lastColumn();
    // Rows 2 to 4 inserted or removed give count 3.
    const int count = last - first + 1;
    const FixedRowTableAccessibleCell::Kind moved =
        rows ? FixedRowTableAccessibleCell::RowHeader : FixedRowTableAccessibleCell::ColumnHeader;

    QHash<int, QAccessible::Id> kept;
    for (const QAccessible::Id id : std::as_const(m_children)) {
        // Every kept id was made by child() as a FixedRowTableAccessibleCell, which is what the
        // cast relies on.
        auto *cell =
            static_cast<FixedRowTableAccessibleCell *>(QAccessible::accessibleInterface(id));
        bool keep = true;
        if (cell->kind() == FixedRowTableAccessibleCell::Cell) {
            // A cell is kept while its model index stays valid; its new number comes from
            // indexOfChild below.
            keep = cell->index().isValid();
        } else if (cell->kind() == moved && cell->section() >= first) {
            if (inserted)
                cell->setSection(cell->section() + count);
            else if (cell->section() > last)
                cell->setSection(cell->section() - count);
            else
                keep = false;
        }
        // Recomputed with the current counts, so a cell's number also follows a new column count
        // after columns change.
        const int index = keep ? indexOfChild(cell) : -1;
        if (index >= 0)
            kept.insert(index, id);
        else
            QAccessible::deleteAccessibleInterface(id);
    }
    // Ids not kept were deleted in the loop, so the old map can be replaced whole.
    m_children = kept;
}

} // namespace glossmere
