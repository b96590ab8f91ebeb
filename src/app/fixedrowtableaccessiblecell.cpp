/*
 * Answers accessibility queries for one child of a FixedRowTableView's accessible table: a data
 * cell held by a persistent model index, or a column title, row title or corner held by a section
 * number. Each query first asks isValid(), which reads the view's current model, so a stale object
 * reports empty text, an empty rect and no state rather than another row's data. Geometry comes
 * from the view's visualRect() and its horizontal header. Selection goes through the view's
 * selection model, or through the table interface's row and column calls when the view selects
 * whole rows or columns. Only cells expose the table-cell and action interfaces.
 */
#include "fixedrowtableaccessiblecell.h"

#include "fixedrowtableview.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace glossmere {

FixedRowTableAccessibleCell::FixedRowTableAccessibleCell(FixedRowTableView *view,
                                                         const QModelIndex &index)
    : m_view(view), m_index(index), m_kind(Cell)
{
}

FixedRowTableAccessibleCell::FixedRowTableAccessibleCell(FixedRowTableView *view, Kind kind,
                                                         int section)
    : m_view(view), m_kind(kind), m_section(section)
{
}

bool FixedRowTableAccessibleCell::isValid() const
{
    // A view destroyed since construction (the QPointer then reads null) or a view with no model
    // makes every kind invalid, the corner included.
    if (!m_view || !m_view->model())
        return false;
    switch (m_kind) {
    case Cell:
        return m_index.isValid();
    case ColumnHeader:
        // A title stays valid only while its number is inside the model's current count under the
        // view's root; with 5 columns, sections 0 to 4 are valid.
        return m_section >= 0 && m_section < m_view->model()->columnCount(m_view->rootIndex());
    case RowHeader:
        return m_section >= 0 && m_section < m_view->model()->rowCount(m_view->rootIndex());
    case Corner:
        return true;
    }
    return false;
}

// None: the cache of interfaces keeps one for each object, the view's.
QObject *FixedRowTableAccessibleCell::object() const
{
    return nullptr;
}

QAccessibleInterface *FixedRowTableAccessibleCell::childAt(int, int) const
{
    return nullptr;
}

QAccessibleInterface *FixedRowTableAccessibleCell::parent() const
{
    // Cells and titles hang directly under the view's interface, and none of them has children of
    // its own.
    return QAccessible::queryAccessibleInterface(m_view);
}

QAccessibleInterface *FixedRowTableAccessibleCell::child(int) const
{
    return nullptr;
}

int FixedRowTableAccessibleCell::childCount() const
{
    return 0;
}

int FixedRowTableAccessibleCell::indexOfChild(const QAccessibleInterface *) const
{
    return -1;
}

// A cell's name is what the grid shows of it; a title's, the title.
QString FixedRowTableAccessibleCell::text(QAccessible::Text t) const
{
    // The corner never has text of its own.
    if (!isValid() || m_kind == Corner)
        return {};
    const QAbstractItemModel *model = m_view->model();
    // Only titles use this: column titles read horizontal header data, row titles vertical.
    const Qt::Orientation orientation = m_kind == ColumnHeader ? Qt::Horizontal : Qt::Vertical;
    const auto data = [&](int role) {
        return m_kind == Cell ? model->data(m_index, role)
                              : model->headerData(m_section, orientation, role);
    };
    switch (t) {
    case QAccessible::Name: {
        // The model's accessible text wins, and an empty one falls back to the displayed text; a
        // cell showing 42 with no accessible text is named "42".
        const QString name = data(Qt::AccessibleTextRole).toString();
        return name.isEmpty() ? data(Qt::DisplayRole).toString() : name;
    }
    case QAccessible::Description:
        return data(Qt::AccessibleDescriptionRole).toString();
    default:
        return {};
    }
}

void FixedRowTableAccessibleCell::setText(QAccessible::Text, const QString &text)
{
    // Whatever text kind is asked for, this writes the cell's edit role, and only for an editable
    // cell; titles and the corner ignore it.
    if (m_kind == Cell && isValid() && (m_index.flags() & Qt::ItemIsEditable))
        m_view->model()->setData(m_index, text);
}

// A column's title is its part of the header as the header shows it,
// scrolled; the view has no row header, so a row's title has no place.
QRect FixedRowTableAccessibleCell::rect() const
{
    if (!isValid())
        return {};
    if (m_kind == Cell) {
        // visualRect() is in viewport coordinates and is null for a hidden column or an index
        // outside the root, so only a real rect is moved to screen coordinates.
        QRect rect = m_view->visualRect(m_index);
        if (!rect.isNull())
            rect.translate(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
        return rect;
    }
    if (m_kind == ColumnHeader) {
        const QHeaderView *header = m_view->horizontalHeader();
        const QPoint zero = header->mapToGlobal(QPoint(0, 0));
        // A section scrolled past the header's start gets an x left of the header, so the rect can
        // lie partly outside it.
        return {zero.x() + header->sectionViewportPosition(m_section), zero.y(),
                header->sectionSize(m_section), header->height()};
    }
    return {};
}

QAccessible::Role FixedRowTableAccessibleCell::role() const
{
    switch (m_kind) {
    case Cell:
        return QAccessible::Cell;
    case ColumnHeader:
        return QAccessible::ColumnHeader;
    case RowHeader:
        return QAccessible::RowHeader;
    case Corner:
        // The corner has no table role of its own and reports itself as a pane.
        return QAccessible::Pane;
    }
    return QAccessible::NoRole;
}

QAccessible::State FixedRowTableAccessibleCell::state() const
{
    QAccessible::State state;
    if (!isValid())
        return state;
    if (m_kind == ColumnHeader) {
        const QHeaderView *header = m_view->horizontalHeader();
        // WA_WState_Visible tells whether the header is actually shown on screen, not merely set
        // visible.
        state.invisible = !header->testAttribute(Qt::WA_WState_Visible);
        state.disabled = !header->isEnabled();
        return state;
    }
    if (m_kind == RowHeader) {
        // The view draws no row titles, so these always report invisible while following the
        // view's enabled state.
        state.invisible = true;
        state.disabled = !m_view->isEnabled();
        return state;
    }
    if (m_kind == Corner)
        return state;

    // The view's frame in screen coordinates. A cell whose rect misses it is invisible; this
    // includes a cell in a hidden column, whose rect is empty.
    const QRect shown(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
    if (!shown.intersects(rect()))
        state.invisible = true;
    const QItemSelectionModel *selection = m_view->selectionModel();
    if (selection && selection->isSelected(m_index))
        state.selected = true;
    if (selection && selection->currentIndex() == m_index)
        state.focused = true;
    // A missing check state reads as 0, which is Unchecked. The cell is checkable only when its
    // flags allow checking and the model gives a state.
    const QVariant checkState = m_index.data(Qt::CheckStateRole);
    if (checkState.toInt() == Qt::Checked)
        state.checked = true;
    const Qt::ItemFlags flags = m_index.flags();
    if ((flags & Qt::ItemIsUserCheckable) && checkState.isValid())
        state.checkable = true;
    // Selectable cells are focusable too, and the multi and extended flags copy the view's
    // selection mode.
    if (flags & Qt::ItemIsSelectable) {
        state.selectable = true;
        state.focusable = true;
        if (m_view->selectionMode() == QAbstractItemView::MultiSelection)
            state.multiSelectable = true;
        if (m_view->selectionMode() == QAbstractItemView::ExtendedSelection)
            state.extSelectable = true;
    }
    return state;
}

void *FixedRowTableAccessibleCell::interface_cast(QAccessible::InterfaceType t)
{
    // Titles and the corner expose only the base interface.
    if (m_kind != Cell)
        return nullptr;
    if (t == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    if (t == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

// ---- the cell -----------------------------------------------------------

bool FixedRowTableAccessibleCell::isSelected() const
{
    // False for a stale cell or for a view without a selection model.
    return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
}

// The table's own title children, so that a tool meets the same ones by
// either way.
QList<QAccessibleInterface *> FixedRowTableAccessibleCell::columnHeaderCells() const
{
    QAccessibleInterface *table = this->table();
    if (!isValid() || !table)
        return {};
    // Column titles come after one leading child in the table's numbering, so column 3's title is
    // child 4.
    return {table->child(m_index.column() + 1)};
}

QList<QAccessibleInterface *> FixedRowTableAccessibleCell::rowHeaderCells() const
{
    QAccessibleInterface *table = this->table();
    if (!isValid() || !table || !table->tableInterface())
        return {};
    // Children are read as rows of columnCount()+1, each row starting with its row title and one
    // row of titles coming first; for row 2 of a 4-column table that is child (2+1)*5 = 15.
    return {table->child((m_index.row() + 1) * (table->tableInterface()->columnCount() + 1))};
}

int FixedRowTableAccessibleCell::columnIndex() const
{
    // Read from the persistent index, so the value follows the cell when rows above it are
    // inserted or removed; it becomes -1 once the index is invalid.
    return m_index.column();
}

int FixedRowTableAccessibleCell::rowIndex() const
{
    return m_index.row();
}

int FixedRowTableAccessibleCell::columnExtent() const
{
    return 1;
}

int FixedRowTableAccessibleCell::rowExtent() const
{
    return 1;
}

QAccessibleInterface *FixedRowTableAccessibleCell::table() const
{
    return QAccessible::queryAccessibleInterface(m_view);
}

QStringList FixedRowTableAccessibleCell::actionNames() const
{
    // The single action offered is the standard toggle.
    return {toggleAction()};
}

void FixedRowTableAccessibleCell::doAction(const QString &actionName)
{
    if (actionName != toggleAction() || !isValid())
        return;
    // The toggle flips the selection state as it stands at the moment of the call.
    setCellSelected(!isSelected());
}

QStringList FixedRowTableAccessibleCell::keyBindingsForAction(const QString &) const
{
    return {};
}

// A cell of a view that selects whole rows or columns takes its row or
// column; the one cell selected where one must be stays so.
void FixedRowTableAccessibleCell::setCellSelected(bool select)
{
    const QAbstractItemView::SelectionMode mode = m_view->selectionMode();
    if (mode == QAbstractItemView::NoSelection)
        return;
    // Fetched once. Without a table interface, the row and column cases change nothing but still
    // return before the per-cell code.
    QAccessibleTableInterface *cells = table() ? table()->tableInterface() : nullptr;
    switch (m_view->selectionBehavior()) {
    case QAbstractItemView::SelectItems:
        break;
    case QAbstractItemView::SelectColumns:
        if (cells) {
            if (select)
                cells->selectColumn(m_index.column());
            else
                cells->unselectColumn(m_index.column());
        }
        return;
    case QAbstractItemView::SelectRows:
        if (cells) {
            if (select)
                cells->selectRow(m_index.row());
            else
                cells->unselectRow(m_index.row());
        }
        return;
    }
    // In single selection the old selection is cleared first, so this cell ends up the only one
    // selected.
    if (select) {
        if (mode == QAbstractItemView::SingleSelection)
            m_view->clearSelection();
        m_view->selectionModel()->select(m_index, QItemSelectionModel::Select);
        return;
    }
    // In single or contiguous mode, deselecting is refused while at most one cell is selected;
    // with two or more selected the cell is deselected.
    if (mode != QAbstractItemView::MultiSelection && mode != QAbstractItemView::ExtendedSelection &&
        m_view->selectionModel()->selectedIndexes().size() <= 1)
        return;
    m_view->selectionModel()->select(m_index, QItemSelectionModel::Deselect);
}

} // namespace glossmere
