#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>

#include "entrytable.h"
#include "fixedrowtableview.h"

#include <cstddef>
#include <optional>

namespace glossmere {

class EntryGridModel;
class ErrorReport;
class GameMarks;

// The grid that shows and edits the entry table: a title row "GXT-Name" /
// "Text", one row an entry, and a cell editor that is always open on the
// current cell. Every keystroke goes into the table at once, except a key
// that another entry already has, which is held back until the user leaves
// the cell and is refused then.
//
// Rows are the table's, counted from 0 (EntryTable); the table's current
// row is the grid's. The grid's own numbering, in which its title row is
// row 0, is gridRow()'s alone.
class EntryGrid : public FixedRowTableView
{
    Q_OBJECT

public:
    static constexpr int defaultKeyColumnWidth = 109;
    static constexpr int defaultRowHeight = 18;
    // What the grid's views take for each row (nothing: a row's place
    // follows from its number, see FixedRowTableView), and what must stay
    // free for the window to go on drawing and taking keys after a step: the
    // toolkit crashes or ends the program where an allocation of its own
    // fails, and its painter waits for ever on helper threads it could not
    // start, so the table's steps check for this room first.
    static constexpr std::size_t viewBytesPerRow = 0;
    static constexpr std::size_t headroomBytes = std::size_t(48) << 20;

    EntryGrid(EntryTable &table, ErrorReport &errors, QWidget *parent = nullptr);

    EntryTable &table() const { return m_table; }
    // The game's marks of the table's entries, which the grid draws and the
    // cell editor shows while it is typed into; none until set.
    void setMarks(GameMarks *marks);
    GameMarks *marks() const { return m_marks; }
    // The mark the cell editor shows for the entry being typed (see
    // GameMarks): its glyph beside the text of a key cell, and in either
    // cell its reason as the editor's tool tip (empty: no mark).
    QLabel *editorMark() const { return m_editorMark; }
    QString editorMarkReason() const;
    int currentColumn() const { return m_column; }
    QLineEdit *cellEditor() const { return m_editor; }
    // Whether the cell editor shows only the beginning of a cell too long
    // to edit (see EntryGridDelegate::longestEditable), read-only; the note
    // beside it says so.
    bool editorShowsPart() const { return m_editor && m_partial; }
    QLabel *partNote() const { return m_partNote; }
    // The grid's index of the cell at row and column.
    QModelIndex cellIndex(int row, int column) const;
    // The numbers the grid gives the table's rows, whose title row is row
    // 0, and back: the one place where the two numberings meet.
    static constexpr int gridRow(int row) { return row + 1; }
    static constexpr int tableRow(int gridRow) { return gridRow - 1; }

    // Deletes the current row, as Ctrl+Delete does.
    void deleteCurrentRow();
    // Ctrl+Z and Ctrl+Y: undo and redo the table's last step, the current
    // cell put where the change was. In a cell being typed into, undo first
    // gives the cell back what it held when it was entered, as Escape does.
    void undo();
    void redo();
    // Makes (row, column) the current cell and selects length characters
    // of it from offset, for a find: a move that is no click, so it raises
    // no click notification, and the keyboard stays where it is. Returns
    // whether the cell is current now (a key held back keeps the cell).
    bool showMatch(int row, int column, qsizetype offset, qsizetype length);

    // Called by the delegate.
    void prepareEditor(QLineEdit *editor, const QModelIndex &index);
    void releaseEditor(QWidget *editor);

signals:
    // The click notification: a left press on a data cell (not on the
    // current one, whose editor takes it), a keyboard move that changes the
    // cell, and the table's own moves of the current row.
    void clicked();
    // The user changed a key or a text, or removed an entry that was not
    // blank.
    void userEdited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyboardSearch(const QString &search) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    static bool typesText(const QKeyEvent *event);
    struct KeyBinding;
    static const KeyBinding keyBindings[];
    bool handleKey(QKeyEvent *event);
    void keyUp();
    void keyFirstRow();
    void keyLastRow();
    void keyPageUp();
    void keyPageDown();
    void keyEnter();
    void keyKeyColumn();
    void keyTextColumn();
    bool caretAtLeftEdge() const;
    bool caretAtRightEdge() const;
    bool moveTo(int row, int column);
    void moveByKeyboard(int row, int column);
    void keyDown();
    void keyInsert();
    void keyEscape();
    void restoreCell();
    void placeAfter(const std::optional<EntryTable::ChangedCell> &place);
    void checkHeldBack() const;
    void editorTextEdited(const QString &text);
    void storeInCurrentCell(const QString &text);
    void fillEditor(const QModelIndex &index);
    void placePartNote();
    void showEditorMark();
    void showCurrentCell();
    void tableMovedCurrentRow(int row, int previous);
    void tableRowsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void fitTextColumn();
    int visibleRows() const;

    EntryTable &m_table;
    GameMarks *m_marks = nullptr;
    QPointer<QLabel> m_editorMark;
    EntryGridModel *m_model = nullptr;
    ErrorReport &m_errors;
    int m_column = 1; // the text column at creation
    QPointer<QLineEdit> m_editor;
    QPersistentModelIndex m_editorIndex;
    QString m_originalText; // the cell's content when it became current
    QString m_editorText;   // the editor's text as last accepted
    QPointer<QLabel> m_partNote;
    bool m_heldBack = false; // the editor holds a duplicate key
    bool m_partial = false;  // the editor shows the beginning of a long cell
    bool m_storing = false;
    bool m_forwarding = false;       // a key is on its way to the editor
    bool m_movingCurrentRow = false; // the grid itself moves the table's current row
    bool m_resetting = false;        // the table is being reset
    bool m_finding = false;          // a find moves the current cell
};

} // namespace glossmere
