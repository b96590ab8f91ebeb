#pragma once

#include "gamemarks.h"

#include <QByteArrayView>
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

    // A cell longer than this many bytes is too long for the cell editor
    // (a line editor lays out its whole text at every change, and gives up
    // past this length): it is shown in part, read-only, and marked.
    static constexpr qsizetype longestEditable = 32767;
    // The bytes of the cell at index.
    static QByteArrayView cellBytes(const EntryTable &table, const QModelIndex &index);
    static bool isLongCell(const EntryTable &table, const QModelIndex &index);
    // What the mark of a long cell says, and its tool tip, for a cell of
    // bytes bytes.
    static QString longCellMark(qsizetype bytes);
    static QString longCellTip(qsizetype bytes);
    // Whether index is the text cell of an entry whose line the game
    // cannot read whole (see GameReading::longestLine).
    static bool isPastGameLine(const EntryTable &table, const QModelIndex &index);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // The game's mark of the entry of index (GameMarks), drawn in its key
    // cell, its reason the tool tip of both its cells.
    GameMarks::Mark gameMark(const QModelIndex &index) const;
    // Draws mark at the right end of the cell, over what is there.
    static void paintMark(QPainter *painter, const QStyleOptionViewItem &option,
                          const QString &mark);

    EntryGrid &m_grid;
};

} // namespace glossmere
