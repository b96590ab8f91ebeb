#include "entrygriddelegate.h"

#include "entrygrid.h"
#include "fxtformat.h"
#include "gamemarkglyph.h"
#include "gamemarks.h"
#include "gamereading.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace glossmere {

EntryGridDelegate::EntryGridDelegate(EntryGrid &grid) : QStyledItemDelegate(&grid), m_grid(grid)
{
}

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

QByteArrayView EntryGridDelegate::cellBytes(const EntryTable &table, const QModelIndex &index)
{
    if (!index.isValid() || index.row() >= table.entryCount())
        return {};
    return index.column() == EntryTable::KeyColumn ? table.keyOf(index.row())
                                                   : table.textOf(index.row());
}

bool EntryGridDelegate::isLongCell(const EntryTable &table, const QModelIndex &index)
{
    return cellBytes(table, index).size() > longestEditable;
}

QString EntryGridDelegate::longCellMark(qsizetype bytes)
{
    return QStringLiteral("%1, read-only")
        .arg(QLocale::system().formattedDataSize(bytes, 0, QLocale::DataSizeSIFormat));
}

QString EntryGridDelegate::longCellTip(qsizetype bytes)
{
    return QStringLiteral(
               "This text is %1 long, too long to edit here: the cell shows its beginning, "
               "read-only, and a save keeps the whole text as it is. Edit it in parts in a text "
               "editor.")
        .arg(QLocale::system().formattedDataSize(bytes, 0, QLocale::DataSizeSIFormat));
}

bool EntryGridDelegate::isPastGameLine(const EntryTable &table, const QModelIndex &index)
{
    if (index.column() != EntryTable::TextColumn || index.row() >= table.entryCount())
        return false;
    const QByteArrayView key = table.keyOf(index.row());
    return FxtFormat::hasLine(key) && GameReading::stopsReading(GameReading::writtenLineLength(
                                          key, table.textOf(index.row())));
}

GameMarks::Mark EntryGridDelegate::gameMark(const QModelIndex &index) const
{
    GameMarks *marks = m_grid.marks();
    if (!marks || !index.isValid() || index.row() >= m_grid.table().entryCount())
        return GameMarks::Mark::None;
    return marks->markOf(index.row());
}

void EntryGridDelegate::paintMark(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QString &mark)
{
    painter->save();
    QFont italic = option.font;
    italic.setItalic(true);
    painter->setFont(italic);
    const int width = QFontMetrics(italic).horizontalAdvance(mark) + 6;
    QRect place = option.rect;
    place.setLeft(std::max(place.left(), place.right() - width));
    painter->fillRect(place, option.palette.base());
    painter->fillRect(place, QBrush(option.palette.color(QPalette::Mid), Qt::BDiagPattern));
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    painter->drawText(place.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, mark);
    painter->restore();
}

void EntryGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const EntryTable &table = m_grid.table();
    // The text drawn is the beginning the grid's model gives (see
    // EntryGridModel); the mark says there is more.
    if (isLongCell(table, index))
        paintMark(painter, option, longCellMark(cellBytes(table, index).size()));
    else if (isPastGameLine(table, index))
        paintMark(painter, option, QStringLiteral("past %1").arg(GameReading::longestLine));
    // What the game makes of the entry's line: in its key cell, where the
    // eye looks for an entry.
    if (index.column() == EntryTable::KeyColumn)
        GameMarkGlyph::paintInCell(painter, option.rect, gameMark(index));
    if (!isKeylessText(table, index))
        return;
    // Hatched, and words in it: not a colour alone.
    painter->save();
    painter->fillRect(option.rect, QBrush(option.palette.color(QPalette::Mid), Qt::BDiagPattern));
    QFont italic = option.font;
    italic.setItalic(true);
    painter->setFont(italic);
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    painter->drawText(option.rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      keylessMark());
    painter->restore();
}

bool EntryGridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                  const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const EntryTable &table = m_grid.table();
    if (event->type() == QEvent::ToolTip) {
        QString tip;
        if (isKeylessText(table, index))
            tip = keylessTip();
        else if (isLongCell(table, index))
            tip = longCellTip(cellBytes(table, index).size());
        else if (gameMark(index) != GameMarks::Mark::None)
            tip = m_grid.marks()->findingOf(index.row()).reason;
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), tip, view);
            return true;
        }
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
