/*
 * Keeps the entry table's cell bytes in two buffers: the adopted file content, and appended text
 * addressed just past its end. Offsets and lengths are 32-bit, so every path that grows the store
 * first checks that the combined size stays below UINT32_MAX. Rewritten added cells leave dead
 * bytes, counted in m_garbage, until compact() drops them.
 */
#include "cellstore.h"

#include "documenterror.h"
#include "memoryadvice.h"

#include <cassert>

namespace glossmere {

void CellStore::clear()
{
    m_adopted = QByteArray();
    m_added = QByteArray();
    m_garbage = 0;
}

void CellStore::adopt(QByteArray content)
{
    assert(m_adopted.isEmpty() && m_added.isEmpty());
    // Offsets are uint32_t, so the whole store must stay below UINT32_MAX bytes.
    if (content.size() >= qsizetype(UINT32_MAX))
        throw DocumentError(QStringLiteral("The document is too large"));
    m_adopted = std::move(content);
}

void CellStore::reserveAdded(qsizetype bytes)
{
    checkRoom(bytes);
    const bool fresh = m_added.capacity() == 0;
    m_added.reserve(m_added.size() + bytes);
    // Advised only on the buffer's first allocation; a later reserve may reallocate without the
    // advice.
    if (fresh)
        MemoryAdvice::preferHugePages(m_added.data(), std::size_t(m_added.capacity()));
}

void CellStore::checkRoom(qsizetype extra) const
{
    const qsizetype total = m_adopted.size() + m_added.size() + extra;
    if (total >= qsizetype(UINT32_MAX))
        throw DocumentError(QStringLiteral("The document is too large to take more text"));
}

CellStore::Cell CellStore::add(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    checkRoom(bytes.size());
    // Added cells start past the adopted bytes: with 100 adopted and 20 added, this cell's offset
    // is 120.
    const auto offset = static_cast<std::uint32_t>(m_adopted.size() + m_added.size());
    m_added.append(bytes);
    return {offset, static_cast<std::uint32_t>(bytes.size())};
}

CellStore::Cell CellStore::replace(Cell old, QByteArrayView bytes)
{
    // The old cell ends exactly at the store's end, so nothing follows it in m_added.
    const bool isLast = old.length > 0 && isAdded(old) &&
                        old.offset + old.length == m_adopted.size() + m_added.size();
    if (isLast) {
        // The cell being typed into: rewrite it where it is.
        checkRoom(bytes.size());
        // Cuts m_added back to the old cell's start, so add() puts the new bytes at the same
        // offset and no garbage is left.
        m_added.truncate(old.offset - m_adopted.size());
        return add(bytes);
    }
    const Cell cell = add(bytes);
    release(old);
    return cell;
}

void CellStore::release(Cell cell)
{
    // Adopted bytes are never freed or compacted, so only added cells count as garbage.
    if (cell.length > 0 && isAdded(cell))
        m_garbage += cell.length;
}

bool CellStore::wantsCompaction() const
{
    // Compacts only past 16 MiB of added text and once more than half of it is dead.
    return m_added.size() > (16 << 20) && m_garbage * 2 > m_added.size();
}

} // namespace glossmere
