#include "entrygriddelegate.h"

#include "entrygrid.h"
#include "fxtformat.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>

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

QString EntryGridDelegate::keylessMark()
{
    return QStringLiteral("no key");
}

QString EntryGridDelegate::keylessTip()
{
    return QStringLiteral("This entry has a text but no key: a save leaves it out.");
}

bool EntryGridDelegate::isKeylessText(const EntryTable &table, const QModelIndex &index)
{
    if (index.column() != EntryTable::KeyColumn || index.row() >= table.entryCount())
        return false;
    return FxtFormat::isDropped(table.keyOf(index.row()), table.textOf(index.row()));
}

void EntryGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!isKeylessText(m_grid.table(), index))
        return;
    // Hatched, and words in it: not a colour alone.
    painter->save();
    painter->fillRect(option.rect, QBrush(option.palette.color(QPalette::Mid), Qt::BDiagPattern));
    QFont italic = option.font;
    italic.setItalic(true);
    painter->setFont(italic);
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    painter->drawText(option.rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, keylessMark());
    painter->restore();
}

bool EntryGridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                  const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && isKeylessText(m_grid.table(), index)) {
        QToolTip::showText(event->globalPos(), keylessTip(), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool EntryGridDelegate::eventFilter(QObject *, QEvent *)
{
    // No commit or close on Enter, Tab, Escape or focus loss: the grid
    // handles those keys itself.
    return false;
}

} // namespace glossmere
