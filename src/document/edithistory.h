#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <vector>

namespace glossmere {

// The changes made to the entry table, for undo and redo.
//
// A step holds only what its change changed: a cell's bytes before and
// after, or the one entry that was added or removed, with its position.
// Never a copy of the table: a table of a million entries undoes as fast
// as it edits, and a thousand steps of typing take some hundred kilobytes.
//
// Positions stay right because every change of the table is recorded while
// the history is on, and the history is emptied whenever the table is
// (New, Open). Steps are merged the way a user counts them:
// - the keystrokes of one visit to a cell are one step: an edit of the cell
//   the last step edited, while nothing sealed the history in between
//   (the grid seals it whenever its cell editor moves to another cell),
//   updates that step; an edit that brings the cell back to what it held
//   removes the step;
// - the entry that typing into the blank row of an empty table makes takes
//   the typing of that visit into its own step;
// - a blank entry removed right after the step that added it (the grid
//   drops a blank entry that the current cell leaves) takes that step away:
//   Down and Up again change nothing.
class EditHistory
{
public:
    enum class Kind : unsigned char {
        Key,    // a key was edited
        Text,   // a text was edited
        Insert, // an entry was added
        Remove  // an entry was removed
    };

    struct Change
    {
        Kind kind;
        qsizetype entry;   // the entry's position
        QByteArray key;    // Insert, Remove: the entry's key; Key: the key before
        QByteArray text;   // Insert, Remove: the entry's text; Text: the text before
        QByteArray edited; // Key, Text: the cell after the change
        // The column the change shows in (Key, Text), or -1 for a whole entry.
        int column() const;
    };

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    void clear();

    // The next change starts a step of its own.
    void seal() { m_open = false; }

    void recordEdit(Kind kind, qsizetype entry, QByteArrayView before, QByteArrayView after);
    // implicit: the entry was made by typing into the blank row of an
    // empty table, and the typing of the visit joins its step.
    void recordInsert(qsizetype entry, QByteArrayView key, QByteArrayView text, bool implicit = false);
    void recordRemove(qsizetype entry, QByteArrayView key, QByteArrayView text);

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    // The step undo reverts and the one redo makes again.
    const Change &toUndo() const { return m_steps[m_done - 1]; }
    const Change &toRedo() const { return m_steps[m_done]; }
    // The table has reverted or made again that step.
    void undone();
    void redone();
    // Whether undo would revert the edit of this visit to cell (entry,
    // column) that is still being typed.
    bool isOpenEditOf(qsizetype entry, int column) const;

    std::size_t stepCount() const { return m_steps.size(); }
    std::size_t memoryUsage() const;

private:
    void push(Change change, bool open);
    Change *openTop();

    std::vector<Change> m_steps; // [0, m_done) done, the rest undone
    std::size_t m_done = 0;
    bool m_open = false;         // the top step takes the next edit of its cell
    bool m_enabled = false;
};

} // namespace glossmere
