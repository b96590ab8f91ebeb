#pragma once

#include "entrycolumns.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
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
// A change of many cells at once (Replace all) is one step of its own, which
// holds of each cell only the part that changed.
class EditHistory
{
public:
    enum class Kind : unsigned char
    {
        Key,    // a key was edited
        Text,   // a text was edited
        Insert, // an entry was added
        Remove, // an entry was removed
        Cells   // many cells were edited at once
    };

    // The cells of a Cells step. Of each cell only what lies between the
    // start and the end it kept is held, before and after: replacing a word
    // in a hundred thousand texts holds the words, not the texts. Where and
    // how much are packed as a few bytes beside them (the entry as the
    // distance from the one before), so that even a short word's step stays
    // near the size of what it changed. The splices are in table order, and
    // undo reverts them from the last.
    class CellEdits
    {
    public:
        struct Splice
        {
            qsizetype entry = 0;
            int column = 0;
            qsizetype at = 0;       // where the bytes that changed start
            qsizetype removed = 0;  // how many the cell held before
            qsizetype inserted = 0; // how many it holds after
        };

        // Adds the change of the cell from before to after (which differ),
        // after the cells added so far in table order.
        void add(qsizetype entry, int column, QByteArrayView before, QByteArrayView after);
        bool isEmpty() const { return m_count == 0; }
        qsizetype size() const { return m_count; }
        const Splice &first() const { return m_first; }
        const Splice &last() const { return m_last; }
        // Calls visit(splice, removed, inserted) for each splice with the
        // bytes it took out and put in, in order or from the last.
        template <typename Visit> void visit(bool backward, Visit &&visit) const;
        // The cell that splice makes of cell, the bytes out taken out and in
        // put in (swapped, the splice is reverted).
        static QByteArray spliced(QByteArrayView cell, const Splice &splice, QByteArrayView out,
                                  QByteArrayView in);
        void squeeze() { m_packed.squeeze(); }
        std::size_t memoryUsage() const { return sizeof(*this) + std::size_t(m_packed.capacity()); }

    private:
        struct Unpacked
        {
            Splice splice;
            qsizetype bytes; // where its removed bytes start in m_packed
        };
        static void pack(QByteArray &packed, std::uint64_t value);
        static std::uint64_t unpack(const char *&at);
        std::vector<Unpacked> unpacked() const;

        // Of each splice: the distance from the entry before (times two,
        // plus the column), at, removed and inserted, seven bits a byte;
        // then the bytes removed and the bytes inserted.
        QByteArray m_packed;
        qsizetype m_count = 0;
        Splice m_first;
        Splice m_last;
    };

    struct Change
    {
        Kind kind;
        qsizetype entry;   // the entry's position
        QByteArray key;    // Insert, Remove: the entry's key; Key: the key before
        QByteArray text;   // Insert, Remove: the entry's text; Text: the text before
        QByteArray edited; // Key, Text: the cell after the change
        std::shared_ptr<const CellEdits> cells = {}; // Cells: what changed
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
    void recordInsert(qsizetype entry, QByteArrayView key, QByteArrayView text,
                      bool implicit = false);
    void recordRemove(qsizetype entry, QByteArrayView key, QByteArrayView text);
    // A step of its own; the cells' entry is the first one's.
    void recordCells(CellEdits cells);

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
    void popStep();
    Change *openTop();
    static std::size_t bytesOf(const Change &change);

    std::vector<Change> m_steps; // [0, m_done) done, the rest undone
    // The bytes of every step but the top one, which alone still changes:
    // the memory is asked for before every keystroke, and a long session's
    // steps are not counted again each time.
    std::size_t m_bytesBelowTop = 0;
    std::size_t m_done = 0;
    bool m_open = false; // the top step takes the next edit of its cell
    bool m_enabled = false;
};

template <typename Visit> void EditHistory::CellEdits::visit(bool backward, Visit &&visit) const
{
    // Packed to be read forward: going back reads them all first.
    const std::vector<Unpacked> splices = unpacked();
    const auto one = [&](const Unpacked &u) {
        const char *bytes = m_packed.constData() + u.bytes;
        visit(u.splice, QByteArrayView(bytes, u.splice.removed),
              QByteArrayView(bytes + u.splice.removed, u.splice.inserted));
    };
    if (backward)
        std::for_each(splices.rbegin(), splices.rend(), one);
    else
        std::for_each(splices.begin(), splices.end(), one);
}

} // namespace glossmere
