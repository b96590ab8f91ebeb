#include "entrygriddelegate.h"

#include "entrygrid.h"

#include <QLineEdit>

namespace glossmere {

EntryGridDelegate::EntryGridDelegate(EntryGrid &grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

QWidget *EntryGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    // A file dropped on the cell is a file to open, not text for the cell:
    // the window takes it.
    editor->setAcceptDrops(false);
    m_grid.prepareEditor(editor, index);
    return editor;
}

void EntryGridDelegate::setEditorData(QWidget *, const QModelIndex &) const
{
    // The grid fills the editor itself. The view calls this after every
    // change of the cell, keystrokes included; setting the text again there
    // would put the caret at the end and empty the editor's undo history.
}

void EntryGridDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // The grid has stored every keystroke already.
}

void EntryGridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    m_grid.releaseEditor(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool EntryGridDelegate::eventFilter(QObject *, QEvent *)
{
    // No commit or close on Enter, Tab, Escape or focus loss: the grid
    // handles those keys itself.
    return false;
}

} // namespace glossmere
