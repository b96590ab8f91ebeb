#pragma once

#include <QAbstractItemView>
#include <QBasicTimer>
#include <QList>
#include <QPersistentModelIndex>

class QHeaderView;

namespace glossmere {

// A table view whose rows all have one height and no header: where a row
// is follows from its number alone, so the view keeps nothing for each row
// (a table view's row header keeps a section for every row, even hidden,
// megabytes for a file of millions of entries). It draws, scrolls and
// hit-tests as a table view does with its row header hidden and every row
// of that height: its cells through the delegate with the same states,
// the grid lines of the style's colour at the bottom and right of every
// cell, scrolling per item or per pixel as the style says. Columns are a
// horizontal header's, as there. Rows are never hidden, spanned or moved.
// Assistive tools (screen readers) get the table of cells a table view
// offers them, from FixedRowTableAccessible: Qt gives its own views alone
// theirs.
class FixedRowTableView : public QAbstractItemView
{
    Q_OBJECT

public:
    explicit FixedRowTableView(int rowHeight, QWidget *parent = nullptr);
    // With header for its column titles from the start, where a header set
    // later takes the place of one made and dropped.
    FixedRowTableView(int rowHeight, QHeaderView *header, QWidget *parent);
    ~FixedRowTableView() override;

    void setModel(QAbstractItemModel *model) override;
    void setSelectionModel(QItemSelectionModel *selectionModel) override;

    // The column titles; a header set here is the view's child, and the one
    // before it goes.
    QHeaderView *horizontalHeader() const { return m_header; }
    void setHorizontalHeader(QHeaderView *header);

    int rowHeight(int row) const;
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    // -1 where no row or column is.
    int rowAt(int y) const;
    int columnAt(int x) const;
    int rowViewportPosition(int row) const;
    int columnViewportPosition(int column) const;
    // Widens the column to what its cells and title need, measured on the
    // rows in sight and around them (a double-click on the title's border
    // does this).
    void resizeColumnToContents(int column);

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    int sizeHintForColumn(int column) const override;

protected slots:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

protected:
    // Tell assistive tools of the cell made current and of the cells
    // selected, as a table view does, whether or not the view has the
    // keyboard (a cell editor in it may).
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;
    QSize viewportSizeHint() const override;

private:
    int rowCount() const;
    int contentHeight() const;
    // The row at y in the viewport, or -1: the row header's visualIndexAt.
    int visualRowAt(int y) const;
    void followVerticalScrollBar();
    void followHorizontalScrollBar();
    void columnResized(int column);
    void drawCell(QPainter *painter, const QStyleOptionViewItem &option,
                  const QModelIndex &index) const;

    QHeaderView *m_header = nullptr;
    QList<QMetaObject::Connection> m_headerConnections;
    QList<QMetaObject::Connection> m_modelConnections;
    const int m_rowHeight;
    int m_verticalOffset = 0; // in pixels, as a row header's offset
    QPersistentModelIndex m_hover;
    QBasicTimer m_columnResizeTimer;
    QList<int> m_columnsToUpdate;
    bool m_headerPressed = false; // a press on the titles, a border drag perhaps
    bool m_geometryRecursionBlock = false;
};

} // namespace glossmere
