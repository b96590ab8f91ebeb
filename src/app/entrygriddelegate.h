#pragma once

#include <QStyledItemDelegate>

namespace glossmere {

class EntryTable;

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
    // The key cell of an entry that holds a text but no key is marked: a
    // save leaves such an entry out, and an empty cell alone does not say
    // so.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // What the marked cell says, drawn and as its tool tip.
    static QString keylessMark();
    static QString keylessTip();
    // Whether index is the key cell of an entry with a text but no key.
    static bool isKeylessText(const EntryTable &table, const QModelIndex &index);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:

    EntryGrid &m_grid;
};

} // namespace glossmere
