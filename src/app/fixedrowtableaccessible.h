#pragma once

#include <QAccessibleObject>
#include <QHash>
#include <QModelIndex>

namespace glossmere {

class FixedRowTableView;

// What assistive tools (screen readers) see of a FixedRowTableView: a table
// of cells as Qt's own table view offers them, child for child. Children
// are numbered as there, a row of column titles above the rows and a column
// of row titles left of the columns, a corner first: with C columns, child
// (row + 1) * (C + 1) + column + 1 is a cell, child column + 1 the column's
// title. The row titles and the corner are there though the view shows no
// row header, as a table view whose row header is hidden still has them.
// Children are made when asked for and kept by number, so a file of
// millions of rows costs nothing until a tool reads its cells; the kept
// ones move with the rows inserted and removed, and go with a reset.
class FixedRowTableAccessible : public QAccessibleTableInterface, public QAccessibleObject
{
public:
    explicit FixedRowTableAccessible(FixedRowTableView *view);
    ~FixedRowTableAccessible() override;

    // Makes Qt ask this class for every FixedRowTableView; once is enough.
    static void installFactory();

    FixedRowTableView *view() const;
    // The child number of a cell.
    int logicalIndex(int row, int column) const;
    static int logicalIndex(const QModelIndex &cell);

    // QAccessibleInterface
    bool isValid() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override;
    QAccessibleInterface *summary() const override;
    QAccessibleInterface *cellAt(int row, int column) const override;
    int columnCount() const override;
    int rowCount() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedCellCount() const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

private:
    void forgetChildren();
    // Selects or unselects the row at (along the horizontal) or column.
    bool selectLine(Qt::Orientation along, int at, bool select);

    // Child number to the id of the interface made for it.
    mutable QHash<int, QAccessible::Id> m_children;
};

} // namespace glossmere
