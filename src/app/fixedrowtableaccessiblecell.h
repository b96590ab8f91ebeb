#pragma once

#include <QAccessibleInterface>
#include <QPersistentModelIndex>
#include <QPointer>

namespace glossmere {

class FixedRowTableView;

// A child of a FixedRowTableAccessible: a cell, a column's or row's title,
// or the corner where the titles meet, as a table view's are. A cell holds
// its model index, so it goes invalid when its row is removed and never
// answers for the row that took its place; a title holds its number.
class FixedRowTableAccessibleCell : public QAccessibleInterface,
                                    public QAccessibleTableCellInterface,
                                    public QAccessibleActionInterface
{
public:
    enum Kind
    {
        Cell,
        ColumnHeader,
        RowHeader,
        Corner
    };

    FixedRowTableAccessibleCell(FixedRowTableView *view, const QModelIndex &index);
    FixedRowTableAccessibleCell(FixedRowTableView *view, Kind kind, int section);

    FixedRowTableView *view() const { return m_view; }
    Kind kind() const { return m_kind; }
    QModelIndex index() const { return m_index; }
    // The title's column or row.
    int section() const { return m_section; }
    void setSection(int section) { m_section = section; }

    // QAccessibleInterface
    bool isValid() const override;
    QObject *object() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableCellInterface
    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override;
    int rowExtent() const override;
    QAccessibleInterface *table() const override;

    // QAccessibleActionInterface: a cell's selection toggled.
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    // What the toggle action does.
    void setCellSelected(bool select);

    QPointer<FixedRowTableView> m_view;
    QPersistentModelIndex m_index;
    Kind m_kind;
    int m_section = -1;
};

} // namespace glossmere
