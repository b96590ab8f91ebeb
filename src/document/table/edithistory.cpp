/*
 * Keeps the undo stack: m_done counts the applied steps, and the steps above it are the undone
 * ones, which the next push drops. The top step may stay open, so that further typing in the same
 * cell updates it rather than pushing new steps. Undo, redo and any later push close it. Bulk cell
 * edits are packed into a byte stream of variable-length numbers and spliced bytes. Memory is the
 * sum kept for the steps below the top, plus the top measured afresh, since an open top keeps
 * changing.
 */
#include "edithistory.h"

#include "keptends.h"

#include <algorithm>

namespace glossmere {

void EditHistory::CellEdits::pack(QByteArray &packed, std::uint64_t value)
{
    // Seven bits per byte, low bits first, with the high bit set while more bytes follow: 300
    // packs as 0xAC 0x02.
    while (value >= 0x80) {
        packed.append(char(0x80 | (value & 0x7F)));
        value >>= 7;
    }
    packed.append(char(value));
}

std::uint64_t EditHistory::CellEdits::unpack(const char *&at)
{
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        // Reads bytes until one is below 0x80 and leaves at just past the number.
        const auto byte = static_cast<unsigned char>(*at++);
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (byte < 0x80)
            return value;
    }
}

void EditHistory::CellEdits::add(qsizetype entry, int column, QByteArrayView before,
                                 QByteArrayView after)
{
    // Only the bytes between the longest start and end that the cell kept.
    const auto [start, end] = KeptEnds::of(before, after);
    const Splice splice{entry, column, start, before.size() - start - end,
                        after.size() - start - end};
    // Entry is stored as its distance from the previous splice's entry, doubled, plus the column.
    // Entries 10 then 13 in column 1 pack 21 then 7. This round-trips only for a column of 0 or 1
    // and an entry no smaller than the last.
    pack(m_packed,
         std::uint64_t(entry - (m_count > 0 ? m_last.entry : 0)) * 2 + std::uint64_t(column));
    pack(m_packed, std::uint64_t(splice.at));
    pack(m_packed, std::uint64_t(splice.removed));
    pack(m_packed, std::uint64_t(splice.inserted));
    // The removed bytes, then the inserted ones, follow the four numbers.
    m_packed.append(before.sliced(start, splice.removed))
        .append(after.sliced(start, splice.inserted));
    if (m_count++ == 0)
        m_first = splice;
    m_last = splice;
}

std::vector<EditHistory::CellEdits::Unpacked> EditHistory::CellEdits::unpacked() const
{
    std::vector<Unpacked> splices;
    splices.reserve(std::size_t(m_count));
    const char *at = m_packed.constData();
    qsizetype entry = 0;
    for (qsizetype i = 0; i < m_count; ++i) {
        const std::uint64_t step = unpack(at);
        entry += qsizetype(step / 2);
        Splice splice{entry, int(step % 2), 0, 0, 0};
        splice.at = qsizetype(unpack(at));
        splice.removed = qsizetype(unpack(at));
        splice.inserted = qsizetype(unpack(at));
        // Records where this splice's removed bytes start in m_packed, so they can be read without
        // copying.
        splices.push_back({splice, at - m_packed.constData()});
        // Skips the removed and inserted bytes to reach the next splice's numbers.
        at += splice.removed + splice.inserted;
    }
    return splices;
}

QByteArray EditHistory::CellEdits::spliced(QByteArrayView cell, const Splice &splice,
                                           QByteArrayView out, QByteArrayView in)
{
    QByteArray result;
    result.reserve(cell.size() - out.size() + in.size());
    // Keeps what precedes at, puts in in place of out, and keeps the rest. "color" with at 4, out
    // empty and in "u" gives "colour".
    result.append(cell.first(splice.at)).append(in).append(cell.sliced(splice.at + out.size()));
    return result;
}

int EditHistory::Change::column() const
{
    switch (kind) {
    case Kind::Key:
        return EntryColumns::KeyColumn;
    case Kind::Text:
        return EntryColumns::TextColumn;
    default:
        return -1;
    }
}

void EditHistory::setEnabled(bool enabled)
{
    m_enabled = enabled;
    clear();
}

void EditHistory::clear()
{
    // Swapping with an empty vector frees the capacity, which clear() would keep.
    std::vector<Change>().swap(m_steps);
    m_bytesBelowTop = 0;
    m_done = 0;
    m_open = false;
}

EditHistory::Change *EditHistory::openTop()
{
    // Only when nothing is undone can the top still be extended.
    return m_open && m_done > 0 && m_done == m_steps.size() ? &m_steps[m_done - 1] : nullptr;
}

void EditHistory::push(Change change, bool open)
{
    // A new change makes what was undone unreachable.
    while (m_steps.size() > m_done)
        popStep();
    if (!m_steps.empty())
        m_bytesBelowTop += bytesOf(m_steps.back());
    m_steps.push_back(std::move(change));
    m_done = m_steps.size();
    m_open = open;
}

void EditHistory::recordEdit(Kind kind, qsizetype entry, QByteArrayView before,
                             QByteArrayView after)
{
    if (!m_enabled)
        return;
    if (Change *top = openTop(); top && top->entry == entry) {
        if (top->kind == kind) {
            // The before-value in key or text is kept; only the after-value follows the typing.
            top->edited = after.toByteArray();
            const QByteArray &was = kind == Kind::Key ? top->key : top->text;
            // An edit typed back to where it started is no change, so its step is dropped.
            if (was == top->edited) {
                popStep();
                m_done = m_steps.size();
                // Typing on in the same cell starts over from here.
                m_open = false;
            }
            return;
        }
        if (top->kind == Kind::Insert) {
            (kind == Kind::Key ? top->key : top->text) = after.toByteArray();
            return;
        }
    }
    // A change that leaves the cell as it was records nothing.
    if (before == after)
        return;
    Change change{kind, entry, {}, {}, after.toByteArray()};
    (kind == Kind::Key ? change.key : change.text) = before.toByteArray();
    push(std::move(change), true);
}

void EditHistory::recordInsert(qsizetype entry, QByteArrayView key, QByteArrayView text,
                               bool implicit)
{
    if (!m_enabled)
        return;
    // An implicit insert stays open, so typing into the new entry merges into it.
    push({Kind::Insert, entry, key.toByteArray(), text.toByteArray(), {}}, implicit);
}

void EditHistory::recordRemove(qsizetype entry, QByteArrayView key, QByteArrayView text)
{
    if (!m_enabled)
        return;
    // Removing an empty entry that was just inserted cancels the insert rather than adding a step.
    if (key.isEmpty() && text.isEmpty() && m_done > 0 && m_done == m_steps.size()) {
        const Change &top = m_steps[m_done - 1];
        if (top.kind == Kind::Insert && top.entry == entry && top.key.isEmpty() &&
            top.text.isEmpty()) {
            popStep();
            m_done = m_steps.size();
            m_open = false;
            return;
        }
    }
    push({Kind::Remove, entry, key.toByteArray(), text.toByteArray(), {}}, false);
}

void EditHistory::recordCells(CellEdits cells)
{
    if (!m_enabled || cells.isEmpty())
        return;
    cells.squeeze();
    const qsizetype entry = cells.first().entry;
    Change change{Kind::Cells, entry, {}, {}, {}};
    // Held as shared const, so copies of the change share one packed buffer.
    change.cells = std::make_shared<const CellEdits>(std::move(cells));
    push(std::move(change), false);
}

void EditHistory::undone()
{
    // Only the index moves; the change itself is applied by the caller.
    --m_done;
    m_open = false;
}

void EditHistory::redone()
{
    ++m_done;
    m_open = false;
}

bool EditHistory::isOpenEditOf(qsizetype entry, int column) const
{
    if (!m_open || m_done == 0 || m_done != m_steps.size())
        return false;
    const Change &top = m_steps[m_done - 1];
    // An open insert counts as open in either column.
    return top.entry == entry && (top.kind == Kind::Insert || top.column() == column);
}

void EditHistory::popStep()
{
    m_steps.pop_back();
    // The new top is measured afresh, so its bytes leave the sum below it.
    if (!m_steps.empty())
        m_bytesBelowTop -= bytesOf(m_steps.back());
}

std::size_t EditHistory::bytesOf(const Change &change)
{
    // Capacities rather than sizes, since those are what the buffers hold.
    return std::size_t(change.key.capacity() + change.text.capacity() + change.edited.capacity()) +
           (change.cells ? change.cells->memoryUsage() : 0);
}

std::size_t EditHistory::memoryUsage() const
{
    return m_steps.capacity() * sizeof(Change) + m_bytesBelowTop +
           (m_steps.empty() ? 0 : bytesOf(m_steps.back()));
}

} // namespace glossmere
