/*
 * Draws and drives a flat table of the model's rows under the root index, where every row has the
 * same height, so a row's place is plain arithmetic (row times height, minus the vertical offset)
 * and no per-row geometry is stored. Columns belong to a horizontal QHeaderView, which keeps their
 * widths, order, hiding and horizontal offset; the vertical offset is kept here and copied from
 * the scroll bar by followVerticalScrollBar(). Row changes in the model and changes to the header
 * schedule a delayed layout, and updateGeometries() then places the header, sets both scroll
 * ranges and applies the offset again. Painting, hit testing, keyboard moves and accessibility
 * events all read that same header and offset.
 */
#include "fixedrowtableview.h"

#include "fixedrowtableaccessible.h"

#include <QAccessible>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>
#include <vector>

namespace glossmere {

namespace {

// How many rows a column's fit to its contents measures, a row header's
// default.
constexpr int rowsMeasured = 1000;

} // namespace

FixedRowTableView::FixedRowTableView(int rowHeight, QWidget *parent)
    : FixedRowTableView(rowHeight, nullptr, parent)
{
}

FixedRowTableView::FixedRowTableView(int rowHeight, QHeaderView *header, QWidget *parent)
    : QAbstractItemView(parent), m_rowHeight(rowHeight)
{
    FixedRowTableAccessible::installFactory();
    // When no header is passed in, the view builds a clickable, highlighting horizontal header as
    // its own child.
    if (!header) {
        header = new QHeaderView(Qt::Horizontal, this);
        header->setSectionsClickable(true);
        header->setHighlightSections(true);
    }
    setHorizontalHeader(header);
}

FixedRowTableView::~FixedRowTableView()
{
    // The header and the model outlive this part of the view: a window
    // closed as it goes hides the header, which tells its geometry changed,
    // and a slot of this class must not be called then.
    for (const QMetaObject::Connection &connection : std::as_const(m_headerConnections))
        disconnect(connection);
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
}

void FixedRowTableView::setHorizontalHeader(QHeaderView *header)
{
    // A null header, or the header already in place, is ignored, so after construction the view
    // always has exactly one header.
    if (!header || header == m_header)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_headerConnections))
        disconnect(connection);
    if (m_header) {
        m_header->viewport()->removeEventFilter(this);
        // The old header is deleted only if this view is still its parent.
        if (m_header->parent() == this)
            delete m_header;
    }
    m_header = header;
    m_header->setParent(this);
    m_header->setFirstSectionMovable(true);
    // A header that already has a model keeps it; otherwise it shares the view's model and
    // selection model.
    if (!m_header->model()) {
        m_header->setModel(model());
        if (selectionModel())
            m_header->setSelectionModel(selectionModel());
    }
    // The filter on the header's viewport follows the left button, so a column resize knows
    // whether the border is still being dragged.
    m_header->viewport()->installEventFilter(this);
    // The connections are kept so the destructor and the next header change can drop exactly
    // these.
    m_headerConnections = {
        connect(m_header, &QHeaderView::sectionResized, this,
                [this](int column) { columnResized(column); }),
        connect(m_header, &QHeaderView::sectionMoved, this, [this] { viewport()->update(); }),
        connect(m_header, &QHeaderView::sectionCountChanged, this,
                [this] { scheduleDelayedItemsLayout(); }),
        connect(m_header, &QHeaderView::sectionHandleDoubleClicked, this,
                &FixedRowTableView::resizeColumnToContents),
        connect(m_header, &QHeaderView::geometriesChanged, this,
                &FixedRowTableView::updateGeometries),
    };
}

void FixedRowTableView::setModel(QAbstractItemModel *newModel)
{
    if (newModel == model())
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    // Rows come and go: the scroll range and the offset follow, once the
    // view has taken the change (as a row header's count change lays the
    // view out again).
    if (newModel) {
        const auto relayout = [this] { scheduleDelayedItemsLayout(); };
        m_modelConnections = {
            connect(newModel, &QAbstractItemModel::rowsInserted, this, relayout),
            connect(newModel, &QAbstractItemModel::rowsRemoved, this, relayout),
            connect(newModel, &QAbstractItemModel::layoutChanged, this, relayout),
        };
    }
    m_header->setModel(newModel);
    QAbstractItemView::setModel(newModel);
}

void FixedRowTableView::setSelectionModel(QItemSelectionModel *newSelectionModel)
{
    // A null selection model breaks the precondition; only debug builds stop here.
    Q_ASSERT(newSelectionModel);
    // The submit link is cut from the outgoing selection model before the new one is set, so the
    // old one no longer submits to the model.
    if (selectionModel() && model()) {
        // A model that edits by rows takes each row when the current one
        // leaves it.
        disconnect(selectionModel(), &QItemSelectionModel::currentRowChanged, model(),
                   &QAbstractItemModel::submit);
    }
    m_header->setSelectionModel(newSelectionModel);
    QAbstractItemView::setSelectionModel(newSelectionModel);
    if (selectionModel() && model()) {
        connect(selectionModel(), &QItemSelectionModel::currentRowChanged, model(),
                &QAbstractItemModel::submit);
    }
}

// ---- rows and columns ---------------------------------------------------

int FixedRowTableView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int FixedRowTableView::contentHeight() const
{
    // Content height grows in a straight line with the row count: 1,000 rows of 20 pixels give
    // 20,000.
    return rowCount() * m_rowHeight;
}

int FixedRowTableView::visualRowAt(int y) const
{
    // Viewport y plus the scroll offset gives the content y. With height 20 and offset 45, y = 10
    // is content 55, which is row 2; anything above the first row or below the last gives -1.
    const int position = y + m_verticalOffset;
    if (position < 0 || position >= contentHeight())
        return -1;
    return position / m_rowHeight;
}

int FixedRowTableView::rowHeight(int row) const
{
    // Every row in range has the same height, and anything out of range has height 0.
    return row >= 0 && row < rowCount() ? m_rowHeight : 0;
}

int FixedRowTableView::columnWidth(int column) const
{
    return m_header->sectionSize(column);
}

void FixedRowTableView::setColumnWidth(int column, int width)
{
    m_header->resizeSection(column, width);
}

int FixedRowTableView::rowAt(int y) const
{
    return visualRowAt(y);
}

int FixedRowTableView::columnAt(int x) const
{
    // The header maps x to a logical column, taking its offset, moved columns and hidden ones into
    // account.
    return m_header->logicalIndexAt(x);
}

int FixedRowTableView::rowViewportPosition(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    // Row 3 at height 20 with offset 45 starts at 15.
    return row * m_rowHeight - m_verticalOffset;
}

int FixedRowTableView::columnViewportPosition(int column) const
{
    return m_header->sectionViewportPosition(column);
}

int FixedRowTableView::horizontalOffset() const
{
    return m_header->offset();
}

int FixedRowTableView::verticalOffset() const
{
    return m_verticalOffset;
}

bool FixedRowTableView::isIndexHidden(const QModelIndex &index) const
{
    // Only hidden columns hide a cell; this view never hides a row.
    return m_header->isSectionHidden(index.column());
}

QRect FixedRowTableView::visualRect(const QModelIndex &index) const
{
    // An index from another model or parent, or one in a hidden column, has no place in this view.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        isIndexHidden(index))
        return {};
    // Any pending layout is run first so that the offsets match the latest ranges; the const_cast
    // is needed because this is a const query.
    const_cast<FixedRowTableView *>(this)->executeDelayedItemsLayout();
    // The grid line takes the last pixel of each side.
    return {columnViewportPosition(index.column()), rowViewportPosition(index.row()),
            columnWidth(index.column()) - 1, m_rowHeight - 1};
}

QModelIndex FixedRowTableView::indexAt(const QPoint &point) const
{
    const_cast<FixedRowTableView *>(this)->executeDelayedItemsLayout();
    const int row = rowAt(point.y());
    const int column = columnAt(point.x());
    if (row < 0 || column < 0)
        return {};
    // Both helpers return -1 outside the content, so row and column are in range here.
    return model()->index(row, column, rootIndex());
}

// ---- scrolling ----------------------------------------------------------

// Per item, the scroll bar counts rows; at its end the last row lies on the
// viewport's bottom edge, the top one cut off where it does not fit.
void FixedRowTableView::followVerticalScrollBar()
{
    const QScrollBar *bar = verticalScrollBar();
    // With per-pixel scrolling, the bar value is the offset itself.
    if (verticalScrollMode() != ScrollPerItem) {
        m_verticalOffset = bar->value();
    } else if (bar->maximum() > 0 && bar->value() == bar->maximum()) {
        m_verticalOffset = contentHeight() - viewport()->height();
    } else if (bar->value() >= 0 && bar->value() < rowCount()) {
        m_verticalOffset = bar->value() * m_rowHeight;
    }
}

void FixedRowTableView::followHorizontalScrollBar()
{
    const QScrollBar *bar = horizontalScrollBar();
    // The same three cases as for rows, with the header holding the offset.
    if (horizontalScrollMode() != ScrollPerItem)
        m_header->setOffset(bar->value());
    else if (bar->maximum() > 0 && bar->value() == bar->maximum())
        m_header->setOffsetToLastSection();
    else
        m_header->setOffsetToSectionPosition(bar->value());
}

void FixedRowTableView::scrollContentsBy(int dx, int dy)
{
    // In right-to-left layout a horizontal scroll moves the other way.
    dx = isRightToLeft() ? -dx : dx;
    if (dx) {
        const int oldOffset = m_header->offset();
        followHorizontalScrollBar();
        // Per-item scrolling works in columns or rows, so the pixel shift is taken from the offset
        // before and after the change.
        if (horizontalScrollMode() == ScrollPerItem) {
            const int newOffset = m_header->offset();
            dx = isRightToLeft() ? newOffset - oldOffset : oldOffset - newOffset;
        }
    }
    if (dy) {
        const int oldOffset = m_verticalOffset;
        followVerticalScrollBar();
        if (verticalScrollMode() == ScrollPerItem)
            dy = oldOffset - m_verticalOffset;
    }
    // Pending dirty areas move with the content before the viewport contents are shifted.
    scrollDirtyRegion(dx, dy);
    viewport()->scroll(dx, dy);
    // Where the style draws a grid line left of the first column, the line
    // scrolled in is drawn again.
    if (dx > 0)
        viewport()->update(dx, 0, dx, viewport()->height());
}

void FixedRowTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        isIndexHidden(index))
        return;

    const int viewportWidth = viewport()->width();
    // Horizontal placement comes first. Positions are in content coordinates, and the offset is
    // subtracted when testing what is in sight.
    const int horizontalPosition = m_header->sectionPosition(index.column());
    int horizontalIndex = m_header->visualIndex(index.column());
    const int cellWidth = m_header->sectionSize(index.column());
    if (horizontalScrollMode() == ScrollPerItem) {
        const int horizontalOffset = m_header->offset();
        const bool positionAtLeft = horizontalPosition - horizontalOffset < 0;
        const bool positionAtRight =
            horizontalPosition - horizontalOffset + cellWidth > viewportWidth;
        // Walks left from the target, adding the widths of the columns before it while they fit in
        // the viewport (or half of it, to center). With a width of 300, a cell of 100 and earlier
        // columns of 80, it steps back two columns and stops at 340.
        if (hint == PositionAtCenter || positionAtRight) {
            const int width = hint == PositionAtCenter ? viewportWidth / 2 : viewportWidth;
            int x = cellWidth;
            while (horizontalIndex > 0) {
                x += columnWidth(m_header->logicalIndex(horizontalIndex - 1));
                if (x > width)
                    break;
                --horizontalIndex;
            }
        }
        if (positionAtRight || hint == PositionAtCenter || positionAtLeft) {
            // The per-item bar counts only shown columns, so the hidden ones before that visual
            // index are subtracted.
            int hiddenSections = 0;
            for (int s = horizontalIndex - 1; s >= 0; --s) {
                if (m_header->isSectionHidden(m_header->logicalIndex(s)))
                    ++hiddenSections;
            }
            horizontalScrollBar()->setValue(horizontalIndex - hiddenSections);
        }
    } else {
        if (hint == PositionAtCenter) {
            // Centering puts the cell's middle at the viewport's middle.
            horizontalScrollBar()->setValue(horizontalPosition - ((viewportWidth - cellWidth) / 2));
        } else {
            const int horizontalOffset = m_header->offset();
            // A cell wider than the viewport is aligned at its left edge.
            if (horizontalPosition - horizontalOffset < 0 || cellWidth > viewportWidth)
                horizontalScrollBar()->setValue(horizontalPosition);
            else if (horizontalPosition - horizontalOffset + cellWidth > viewportWidth)
                horizontalScrollBar()->setValue(horizontalPosition - viewportWidth + cellWidth);
        }
    }

    const int viewportHeight = viewport()->height();
    const int verticalPosition = index.row() * m_rowHeight;
    // EnsureVisible becomes a concrete hint. A row above the top, or taller than the viewport,
    // goes to the top; a row below the bottom goes to the bottom; a row already in sight keeps
    // EnsureVisible and nothing scrolls.
    if (verticalPosition - m_verticalOffset < 0 || m_rowHeight > viewportHeight) {
        if (hint == EnsureVisible)
            hint = PositionAtTop;
    } else if (verticalPosition - m_verticalOffset + m_rowHeight > viewportHeight) {
        if (hint == EnsureVisible)
            hint = PositionAtBottom;
    }
    if (verticalScrollMode() == ScrollPerItem) {
        int verticalIndex = index.row();
        if (hint == PositionAtBottom || hint == PositionAtCenter) {
            // The rows above that fit in whole with this one.
            const int height = hint == PositionAtCenter ? viewportHeight / 2 : viewportHeight;
            // A 230-pixel viewport of 20-pixel rows fits 11 rows, so to put row 40 at the bottom
            // the bar is set to 30.
            const int above = std::max(0, height / m_rowHeight - 1);
            verticalIndex = std::max(0, verticalIndex - above);
        }
        if (hint == PositionAtBottom || hint == PositionAtCenter || hint == PositionAtTop)
            verticalScrollBar()->setValue(verticalIndex);
    } else {
        if (hint == PositionAtTop)
            verticalScrollBar()->setValue(verticalPosition);
        else if (hint == PositionAtBottom)
            verticalScrollBar()->setValue(verticalPosition - viewportHeight + m_rowHeight);
        else if (hint == PositionAtCenter)
            verticalScrollBar()->setValue(verticalPosition - ((viewportHeight - m_rowHeight) / 2));
    }
    // The target cell is repainted in every case.
    update(index);
}

// ---- layout -------------------------------------------------------------

void FixedRowTableView::updateGeometries()
{
    // Setting the header geometry makes the header emit geometriesChanged, which is connected back
    // here; the flag stops that re-entry.
    if (m_geometryRecursionBlock)
        return;
    m_geometryRecursionBlock = true;

    int height = 0;
    if (!m_header->isHidden()) {
        // The header's height is its size hint held within its minimum and maximum; a hidden
        // header takes no room.
        height = std::max(m_header->minimumHeight(), m_header->sizeHint().height());
        height = std::min(height, m_header->maximumHeight());
    }
    setViewportMargins(0, height, 0, 0);
    const QRect placed = viewport()->geometry();
    // The header sits in the top margin, directly above the viewport and exactly as wide.
    m_header->setGeometry(placed.left(), placed.top() - height, placed.width(), height);
    // A hidden header gets its own layout updated by calling its updateGeometries slot by name.
    if (m_header->isHidden())
        QMetaObject::invokeMethod(m_header, "updateGeometries");

    // The scroll bars leave room for themselves only when needed.
    QSize size = viewport()->size();
    const QSize max = maximumViewportSize();
    const int horizontalLength = m_header->length();
    const int verticalLength = contentHeight();
    // When all the content fits in the largest viewport possible, that size is used, so no scroll
    // bar appears to take room.
    if (max.width() >= horizontalLength && max.height() >= verticalLength)
        size = max;

    const int columnCount = m_header->count();
    int columnsInViewport = 0;
    // Counts the shown columns that fit whole, going backward from the last visual one, which is
    // how many the final scroll position shows. At least one always counts, even when it is wider
    // than the viewport.
    for (int width = 0, column = columnCount - 1; column >= 0; --column) {
        const int logical = m_header->logicalIndex(column);
        if (m_header->isSectionHidden(logical))
            continue;
        width += m_header->sectionSize(logical);
        if (width > size.width())
            break;
        ++columnsInViewport;
    }
    columnsInViewport = std::max(columnsInViewport, 1);
    if (horizontalScrollMode() == ScrollPerItem) {
        const int visibleColumns = columnCount - m_header->hiddenSectionCount();
        // Per item, the range runs over shown columns: 12 shown with 4 fitting at the end gives 0
        // to 8, with a page of 4.
        horizontalScrollBar()->setRange(0, visibleColumns - columnsInViewport);
        horizontalScrollBar()->setPageStep(columnsInViewport);
        // When every shown column fits, the offset goes back to the start.
        if (columnsInViewport >= visibleColumns)
            m_header->setOffset(0);
        horizontalScrollBar()->setSingleStep(1);
    } else {
        horizontalScrollBar()->setPageStep(size.width());
        horizontalScrollBar()->setRange(0, horizontalLength - size.width());
        // Per pixel, a single step is a share of the viewport width, but never less than 2 pixels.
        horizontalScrollBar()->setSingleStep(std::max(size.width() / (columnsInViewport + 1), 2));
    }

    const int rows = rowCount();
    // Rows in sight, at least 1 and at most the row count: 50 rows of 20 in 230 pixels give 11,
    // and the range runs from 0 to 39.
    const int rowsInViewport = std::max(std::min(rows, size.height() / m_rowHeight), 1);
    if (verticalScrollMode() == ScrollPerItem) {
        verticalScrollBar()->setRange(0, rows - rowsInViewport);
        verticalScrollBar()->setPageStep(rowsInViewport);
        if (rowsInViewport >= rows)
            m_verticalOffset = 0;
        verticalScrollBar()->setSingleStep(1);
    } else {
        verticalScrollBar()->setPageStep(size.height());
        verticalScrollBar()->setRange(0, verticalLength - size.height());
        verticalScrollBar()->setSingleStep(std::max(size.height() / (rowsInViewport + 1), 2));
    }
    // The offset is taken from the bar again, since the new range may have clamped its value.
    followVerticalScrollBar();

    m_geometryRecursionBlock = false;
    QAbstractItemView::updateGeometries();
}

QSize FixedRowTableView::viewportSizeHint() const
{
    // The full content size plus the header, so the view can ask for room to show every row and
    // column.
    return {m_header->length(), (m_header->isHidden() ? 0 : m_header->height()) + contentHeight()};
}

// A column resized is laid out once the resize is done; while the border
// is dragged, only the cell editors follow it.
void FixedRowTableView::columnResized(int column)
{
    // Resizes are collected and handled together on a zero timer, at the next pass of the event
    // loop.
    m_columnsToUpdate.append(column);
    if (!m_columnResizeTimer.isActive())
        m_columnResizeTimer.start(0, this);
}

void FixedRowTableView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_columnResizeTimer.timerId()) {
        const int oldScrollMax = horizontalScrollBar()->maximum();
        // While the header border is held (tracked by eventFilter), the timer keeps firing and
        // only the editors move; the layout waits for the release.
        if (!m_headerPressed) {
            updateGeometries();
            m_columnResizeTimer.stop();
        } else {
            updateEditorGeometries();
        }
        QRect rect;
        const int viewportHeight = viewport()->height();
        const int viewportWidth = viewport()->width();
        // At the right end of the scroll range every column can shift, so the whole viewport is
        // repainted. Otherwise the repaint runs from each resized column's left edge to the right
        // side, or from its right edge leftward in right-to-left layout.
        if (horizontalScrollBar()->value() == oldScrollMax) {
            rect = QRect(0, 0, viewportWidth, viewportHeight);
        } else {
            for (qsizetype i = m_columnsToUpdate.size() - 1; i >= 0; --i) {
                const int column = m_columnsToUpdate.at(i);
                const int x = columnViewportPosition(column);
                if (isRightToLeft())
                    rect |= QRect(0, 0, x + columnWidth(column), viewportHeight);
                else
                    rect |= QRect(x, 0, viewportWidth - x, viewportHeight);
            }
        }
        // normalized() makes the united rect drawable even if it was built with a negative width.
        viewport()->update(rect.normalized());
        m_columnsToUpdate.clear();
    }
    QAbstractItemView::timerEvent(event);
}

bool FixedRowTableView::eventFilter(QObject *object, QEvent *event)
{
    // Only left-button presses and releases on the header's viewport are followed, and the event
    // is always passed on.
    if (m_header && object == m_header->viewport()) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_headerPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_headerPressed = false;
    }
    return QAbstractItemView::eventFilter(object, event);
}

int FixedRowTableView::sizeHintForColumn(int column) const
{
    if (!model())
        return -1;
    ensurePolished();
    // The rows in sight are measured first, top to bottom. A hidden view, or one whose content
    // ends above the viewport's bottom, measures from the top row to the last row.
    const int top = std::max(0, rowAt(0));
    int bottom = rowAt(viewport()->height());
    if (!isVisible() || bottom == -1)
        bottom = rowCount() - 1;

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int hint = 0;
    const auto measure = [&](int row) {
        const QModelIndex index = model()->index(row, column, rootIndex());
        // A persistent editor's own width counts too, kept within its minimum and maximum,
        // alongside the delegate's hint.
        if (QWidget *editor = indexWidget(index); editor && isPersistentEditorOpen(index)) {
            hint = std::max(hint, editor->sizeHint().width());
            hint = std::clamp(hint, editor->minimumSize().width(), editor->maximumSize().width());
        }
        hint = std::max(hint, itemDelegateForIndex(index)->sizeHint(option, index).width());
    };
    int measured = 0;
    // At most 1,000 rows are measured in all, so the cost stays flat for a huge model.
    for (int row = top; row <= bottom && measured < rowsMeasured; ++row, ++measured)
        measure(row);
    // Then the rows around those in sight, one above and one below in turn.
    const int last = rowCount() - 1;
    int above = top;
    int below = bottom;
    while (measured < rowsMeasured && (above > 0 || below < last)) {
        // On odd counts it takes one row above, otherwise one below; once one side runs out, the
        // other side takes every turn.
        if (((measured % 2) && above > 0) || below == last)
            measure(--above);
        else
            measure(++below);
        ++measured;
    }
    return hint + 1; // the grid line
}

void FixedRowTableView::resizeColumnToContents(int column)
{
    const int content = sizeHintForColumn(column);
    // The column never shrinks below the width its title needs.
    const int title = m_header->sectionSizeHint(column);
    m_header->resizeSection(column, std::max(content, title));
}

// A change of more rows than are in sight (a Replace all) draws the whole
// viewport again: the item view would ask for the place of every cell of
// the range to find what to draw, a million for a million rows. It skips
// that while a layout is pending, and does the rest (the cell editors in
// the range take the change); the layout done then draws the viewport.
void FixedRowTableView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                    const QList<int> &roles)
{
    // A change counts as large when it spans at least a viewport's worth of rows, for instance
    // rows 0 to 30 or more in a 600-pixel viewport of 20-pixel rows.
    const bool many = topLeft.isValid() && bottomRight.isValid() &&
                      bottomRight.row() - topLeft.row() >= viewport()->height() / m_rowHeight;
    if (many)
        scheduleDelayedItemsLayout();
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (many)
        executeDelayedItemsLayout();
}

// ---- selection and moves ------------------------------------------------

void FixedRowTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Accessibility tools learn of the new current cell by its number among the accessible table's
    // children.
    if (QAccessible::isActive() && current.isValid()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(FixedRowTableAccessible::logicalIndex(current));
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

// The first cell of each change, as a table view tells them.
void FixedRowTableView::selectionChanged(const QItemSelection &selected,
                                         const QItemSelection &deselected)
{
    if (QAccessible::isActive()) {
        for (const auto &[cells, type] : {std::pair(&selected, QAccessible::SelectionAdd),
                                          std::pair(&deselected, QAccessible::SelectionRemove)}) {
            // Only the first index of each set is announced, and an empty set sends nothing.
            const QModelIndex first = cells->indexes().value(0);
            if (!first.isValid())
                continue;
            QAccessibleEvent event(this, type);
            event.setChild(FixedRowTableAccessible::logicalIndex(first));
            QAccessible::updateAccessibility(&event);
        }
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

void FixedRowTableView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    // The rubber band can come with any corner first, so it is normalized; in right-to-left layout
    // its right edge maps to the first column.
    const int left = std::min(rect.left(), rect.right());
    const int right = std::max(rect.left(), rect.right());
    const QModelIndex topLeft =
        indexAt(QPoint(isRightToLeft() ? right : left, std::min(rect.top(), rect.bottom())));
    const QModelIndex bottomRight =
        indexAt(QPoint(isRightToLeft() ? left : right, std::max(rect.top(), rect.bottom())));
    // Both corners must hit an enabled cell, so a band reaching past the last row or column
    // selects nothing.
    if (!selectionModel() || !topLeft.isValid() || !bottomRight.isValid() ||
        !(topLeft.flags() & Qt::ItemIsEnabled) || !(bottomRight.flags() & Qt::ItemIsEnabled))
        return;
    const int top = std::min(topLeft.row(), bottomRight.row());
    const int bottom = std::max(topLeft.row(), bottomRight.row());
    const int first = std::min(topLeft.column(), bottomRight.column());
    const int lastColumn = std::max(topLeft.column(), bottomRight.column());
    QItemSelection selection;
    // Whole rows span every column and whole columns span every row, between the rows or columns
    // of the two corners.
    if (selectionBehavior() == SelectRows) {
        selection.select(model()->index(top, 0, rootIndex()),
                         model()->index(bottom, m_header->count() - 1, rootIndex()));
    } else if (selectionBehavior() == SelectColumns) {
        selection.select(model()->index(0, first, rootIndex()),
                         model()->index(rowCount() - 1, lastColumn, rootIndex()));
    } else {
        selection.select(model()->index(top, first, rootIndex()),
                         model()->index(bottom, lastColumn, rootIndex()));
    }
    selectionModel()->select(selection, command);
}

QRegion FixedRowTableView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (range.parent() != rootIndex() || !range.isValid())
            continue;
        const int top = rowViewportPosition(range.top());
        const int bottom = rowViewportPosition(range.bottom()) + m_rowHeight;
        int left = 0;
        int right = 0;
        if (isLeftToRight()) {
            left = columnViewportPosition(range.left());
            right = columnViewportPosition(range.right()) + columnWidth(range.right());
        } else {
            left = columnViewportPosition(range.right());
            right = columnViewportPosition(range.left()) + columnWidth(range.left());
        }
        // Each range becomes one rect whose right and bottom are pulled in by 2 pixels: one for
        // the grid line and one because QRect's corner point is inclusive.
        region += QRect(QPoint(left, top), QPoint(right - 2, bottom - 2));
    }
    return region;
}

QModelIndex FixedRowTableView::moveCursor(CursorAction cursorAction,
                                          Qt::KeyboardModifiers modifiers)
{
    const int rows = rowCount();
    const int columns = m_header->count();
    // With no rows or no columns there is nowhere to move.
    if (rows <= 0 || columns <= 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, m_header->logicalIndex(0), rootIndex());
    int row = current.row();
    // Columns are stepped through in visual order, so moved columns are crossed in the order they
    // are shown.
    int column = m_header->visualIndex(current.column());
    const bool forward = isLeftToRight();
    switch (cursorAction) {
    case MoveUp:
        row = std::max(0, row - 1);
        break;
    case MoveDown:
        row = std::min(rows - 1, row + 1);
        break;
    case MoveLeft:
        column = forward ? std::max(0, column - 1) : std::min(columns - 1, column + 1);
        break;
    case MoveRight:
        column = forward ? std::min(columns - 1, column + 1) : std::max(0, column - 1);
        break;
    case MoveNext:
        // Next wraps to the first column of the next row, and from the last row back to row 0;
        // Previous does the reverse.
        if (++column >= columns) {
            column = 0;
            row = row + 1 < rows ? row + 1 : 0;
        }
        break;
    case MovePrevious:
        if (--column < 0) {
            column = columns - 1;
            row = row > 0 ? row - 1 : rows - 1;
        }
        break;
    case MoveHome:
        column = 0;
        if (modifiers & Qt::ControlModifier)
            row = 0;
        break;
    case MoveEnd:
        column = columns - 1;
        if (modifiers & Qt::ControlModifier)
            row = rows - 1;
        break;
    case MovePageUp: {
        // Page up takes the row one viewport height above the current cell's bottom; going past
        // the top lands on row 0.
        const int above = rowAt(visualRect(current).bottom() - viewport()->height());
        row = above == -1 ? 0 : above;
        break;
    }
    case MovePageDown: {
        const int below = rowAt(visualRect(current).top() + viewport()->height());
        row = below == -1 ? rows - 1 : below;
        break;
    }
    }
    // The visual column is mapped back to the model's logical column.
    return model()->index(row, m_header->logicalIndex(column), rootIndex());
}

// ---- painting -----------------------------------------------------------

void FixedRowTableView::initViewItemOption(QStyleOptionViewItem *option) const
{
    QAbstractItemView::initViewItemOption(option);
    // The selection highlight covers the cell's decoration too.
    option->showDecorationSelected = true;
}

bool FixedRowTableView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // The hovered cell is remembered for drawCell's mouse-over state, and leaving the viewport
        // clears it.
        m_hover = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        m_hover = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

void FixedRowTableView::drawCell(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    // Selection, hover, enabled state and focus are worked out for each cell on a copy of the
    // shared option.
    if (selectionModel() && selectionModel()->isSelected(index))
        cell.state |= QStyle::State_Selected;
    if (index == m_hover)
        cell.state |= QStyle::State_MouseOver;
    if (option.state & QStyle::State_Enabled) {
        QPalette::ColorGroup group = QPalette::Normal;
        // A disabled item in an enabled view is drawn with the disabled palette.
        if (!(model()->flags(index) & Qt::ItemIsEnabled)) {
            cell.state &= ~QStyle::State_Enabled;
            group = QPalette::Disabled;
        }
        cell.palette.setCurrentColorGroup(group);
    }
    if (index == currentIndex() && (hasFocus() || viewport()->hasFocus()))
        cell.state |= QStyle::State_HasFocus;
    // The style draws the row panel, including the selection background, before the delegate
    // paints the content.
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, painter, this);
    itemDelegateForIndex(index)->paint(painter, cell, index);
}

// Each cell once, then the grid: a line along the bottom and the right of
// every cell, in each rectangle of the region painted, up to the last row
// and column.
void FixedRowTableView::paintEvent(QPaintEvent *event)
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The style gives the grid color as an RGBA value.
    const QColor gridColor = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const QPen gridPen(gridColor, 1, Qt::SolidLine);
    const bool rightToLeft = isRightToLeft();

    QPainter painter(viewport());
    const int rows = rowCount();
    if (m_header->count() == 0 || rows == 0 || !itemDelegate())
        return;

    // x and y are the last content pixels in viewport coordinates. Each dirty rect is clipped to
    // them, so the grid stops after the last column and row.
    const int x = m_header->length() - m_header->offset() - (rightToLeft ? 0 : 1);
    const int y = contentHeight() - m_verticalOffset - 1;

    // The visible grid's bounds index a bitmap of cells already drawn in this paint, so a cell
    // covered by several dirty rects is drawn only once.
    const int firstVisualRow = std::max(visualRowAt(0), 0);
    int lastVisualRow = visualRowAt(viewport()->height());
    if (lastVisualRow == -1)
        lastVisualRow = rows - 1;
    int firstVisualColumn = m_header->visualIndexAt(0);
    int lastVisualColumn = m_header->visualIndexAt(m_header->width());
    if (rightToLeft)
        std::swap(firstVisualColumn, lastVisualColumn);
    if (firstVisualColumn == -1)
        firstVisualColumn = 0;
    if (lastVisualColumn == -1)
        lastVisualColumn = m_header->count() - 1;
    const int columnsDrawn = lastVisualColumn - firstVisualColumn + 1;
    std::vector<bool> drawn(
        std::size_t(std::max(0, (lastVisualRow - firstVisualRow + 1) * columnsDrawn)));

    for (QRect dirtyArea : event->region()) {
        // The rect is clipped to the content's last row and its last column on the trailing side.
        dirtyArea.setBottom(std::min(dirtyArea.bottom(), y));
        if (rightToLeft)
            dirtyArea.setLeft(std::max(dirtyArea.left(), viewport()->width() - x));
        else
            dirtyArea.setRight(std::min(dirtyArea.right(), x));
        if (!dirtyArea.isValid())
            continue;

        int left = m_header->visualIndexAt(dirtyArea.left());
        int right = m_header->visualIndexAt(dirtyArea.right());
        if (rightToLeft)
            std::swap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = m_header->count() - 1;
        // A rect reaching past the last row is drawn down to the last row.
        int bottom = visualRowAt(dirtyArea.bottom());
        if (bottom == -1)
            bottom = rows - 1;
        const int top = visualRowAt(dirtyArea.top());
        // A rect that starts below the content draws nothing.
        if (top == -1 || top > bottom)
            continue;

        for (int row = top; row <= bottom; ++row) {
            const int rowY = rowViewportPosition(row);
            for (int visualColumn = left; visualColumn <= right; ++visualColumn) {
                // The cell's slot in the bitmap, counted from the first visible row and column;
                // cells outside the bitmap are skipped.
                const int bit =
                    (row - firstVisualRow) * columnsDrawn + visualColumn - firstVisualColumn;
                if (bit < 0 || std::size_t(bit) >= drawn.size() || drawn[std::size_t(bit)])
                    continue;
                drawn[std::size_t(bit)] = true;
                const int column = m_header->logicalIndex(visualColumn);
                if (m_header->isSectionHidden(column))
                    continue;
                const QModelIndex index = model()->index(row, column, rootIndex());
                if (!index.isValid())
                    continue;
                // In right-to-left layout the grid line is on the cell's left, so the cell starts
                // one pixel further right.
                option.rect = QRect(columnViewportPosition(column) + (rightToLeft ? 1 : 0), rowY,
                                    columnWidth(column) - 1, m_rowHeight - 1);
                drawCell(&painter, option, index);
            }
        }

        const QPen old = painter.pen();
        painter.setPen(gridPen);
        // Horizontal lines sit on each row's last pixel and span only the clipped rect.
        for (int row = top; row <= bottom; ++row) {
            const int lineY = rowViewportPosition(row) + m_rowHeight - 1;
            painter.drawLine(dirtyArea.left(), lineY, dirtyArea.right(), lineY);
        }
        for (int visualColumn = left; visualColumn <= right; ++visualColumn) {
            const int column = m_header->logicalIndex(visualColumn);
            if (m_header->isSectionHidden(column))
                continue;
            // In left-to-right layout the vertical line is the column's last pixel; in
            // right-to-left layout it is the column's first pixel.
            int lineX = columnViewportPosition(column);
            if (!rightToLeft)
                lineX += columnWidth(column) - 1;
            painter.drawLine(lineX, dirtyArea.top(), lineX, dirtyArea.bottom());
        }
        // With no row header, some styles draw the line left of the first
        // column too.
        if (style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this)) {
            const int column = m_header->logicalIndex(left);
            if (!m_header->isSectionHidden(column)) {
                int lineX = columnViewportPosition(column);
                if (rightToLeft)
                    lineX += columnWidth(left) - 1;
                // The line is drawn only when the dirty rect's outer edge falls exactly on it.
                if ((!rightToLeft && lineX == dirtyArea.left()) ||
                    (rightToLeft && lineX == dirtyArea.right()))
                    painter.drawLine(lineX, dirtyArea.top(), lineX, dirtyArea.bottom());
            }
        }
        painter.setPen(old);
    }
}

} // namespace glossmere
