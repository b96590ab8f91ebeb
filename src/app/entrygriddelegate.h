#pragma once

#include <QStyledItemDelegate>

namespace glossmere {

class EntryGrid;

// Creates the grid's cell editor and leaves the rest to the grid: every
// keystroke goes into the table as it is typed, so there is nothing to
// commit when the editor closes, and the editor never closes by itself.
class EntryGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit EntryGridDelegate(EntryGrid &grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    EntryGrid &m_grid;
};

} // namespace glossmere
