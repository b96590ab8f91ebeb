/*
 * Keeps the undo and redo steps in one vector with a count of the steps that are done. The record
 * calls either push a new step, which first cuts off the undone tail, or merge the change into the
 * top step while that step is open. The table applies toUndo() or toRedo() and then calls undone()
 * or redone(), which only move the count and close the top step.
 */
#include "edithistory.h"

namespace glossmere {

// Key maps to 0 and Text to 1, which is what isOpenEditOf compares against the grid's column.
// Insert and Remove give -1.
int EditHistory::Change::column() const
{
    switch (kind) {
    case Kind::Key:
        return 0;
    case Kind::Text:
        return 1;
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
    // Swapping with an empty vector frees the capacity, which clear() would keep; memoryUsage
    // counts that capacity.
    std::vector<Change>().swap(m_steps);
    m_done = 0;
    m_open = false;
}

EditHistory::Change *EditHistory::openTop()
{
    // Only a step at the very top takes further typing. Once anything is undone there is no open
    // step.
    return m_open && m_done > 0 && m_done == m_steps.size() ? &m_steps[m_done - 1] : nullptr;
}

void EditHistory::push(Change change, bool open)
{
    // A new change makes what was undone unreachable.
    m_steps.resize(m_done);
    m_steps.push_back(std::move(change));
    m_done = m_steps.size();
    m_open = open;
}

void EditHistory::recordEdit(Kind kind, qsizetype entry, QByteArrayView before, QByteArrayView after)
{
    if (!m_enabled)
        return;
    // A same-kind edit of the same entry overwrites the step's "after" bytes. If those bytes equal
    // the "before" bytes again, the step is dropped. An edit after an open Insert rewrites the
    // inserted key or text instead, so one undo removes the entry together with its typing.
    if (Change *top = openTop(); top && top->entry == entry) {
        if (top->kind == kind) {
            top->edited = after.toByteArray();
            const QByteArray &was = kind == Kind::Key ? top->key : top->text;
            if (was == top->edited) {
                m_steps.pop_back();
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
    // Checked only after merging fails, so a no-op keystroke inside an open step still updates
    // that step.
    if (before == after)
        return;
    Change change{kind, entry, {}, {}, after.toByteArray()};
    (kind == Kind::Key ? change.key : change.text) = before.toByteArray();
    push(std::move(change), true);
}

void EditHistory::recordInsert(qsizetype entry, QByteArrayView key, QByteArrayView text, bool implicit)
{
    if (!m_enabled)
        return;
    push({Kind::Insert, entry, key.toByteArray(), text.toByteArray(), {}}, implicit);
}

void EditHistory::recordRemove(qsizetype entry, QByteArrayView key, QByteArrayView text)
{
    if (!m_enabled)
        return;
    // A blank entry removed right after the top step inserted it at the same position cancels that
    // step, and nothing is recorded.
    if (key.isEmpty() && text.isEmpty() && m_done > 0 && m_done == m_steps.size()) {
        const Change &top = m_steps[m_done - 1];
        if (top.kind == Kind::Insert && top.entry == entry && top.key.isEmpty() && top.text.isEmpty()) {
            m_steps.pop_back();
            m_done = m_steps.size();
            m_open = false;
            return;
        }
    }
    push({Kind::Remove, entry, key.toByteArray(), text.toByteArray(), {}}, false);
}

void EditHistory::undone()
{
    // Neither call checks its bound; the caller must first see canUndo() or canRedo().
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
    return top.entry == entry && (top.kind == Kind::Insert || top.column() == column);
}

std::size_t EditHistory::memoryUsage() const
{
    // An estimate: the vector's capacity plus each byte array's capacity, without allocator
    // overhead.
    std::size_t bytes = m_steps.capacity() * sizeof(Change);
    for (const Change &change : m_steps)
        bytes += std::size_t(change.key.capacity() + change.text.capacity() + change.edited.capacity());
    return bytes;
}

} // namespace glossmere
