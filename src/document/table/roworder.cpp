#include "roworder.h"

#include <algorithm>
#include <cassert>

namespace glossmere {

std::size_t RowOrder::memoryUsage() const
{
    std::size_t bytes = m_blocks.capacity() * sizeof(m_blocks[0]) +
                        m_starts.capacity() * sizeof(std::size_t);
    for (const auto &block : m_blocks)
        bytes += block.capacity() * sizeof(Id);
    return bytes;
}

RowOrder::Location RowOrder::locate(std::size_t position) const
{
    const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    const auto block = static_cast<std::size_t>(next - m_starts.begin()) - 1;
    return {block, position - m_starts[block]};
}

RowOrder::Id RowOrder::at(std::size_t position) const
{
    assert(position < m_size);
    const Location where = locate(position);
    return m_blocks[where.block][where.offset];
}

void RowOrder::pushBack(Id id)
{
    if (m_blocks.empty() || m_blocks.back().size() >= blockSize) {
        m_blocks.emplace_back().reserve(blockSize);
        m_starts.push_back(m_size);
    }
    m_blocks.back().push_back(id);
    ++m_size;
}

void RowOrder::insert(std::size_t position, Id id)
{
    assert(position <= m_size);
    if (position == m_size) {
        pushBack(id);
        return;
    }
    const Location where = locate(position);
    auto &block = m_blocks[where.block];
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(where.offset), id);
    ++m_size;
    shiftStarts(where.block + 1, 1);

    if (block.size() >= 2 * blockSize) {
        const auto half = block.begin() + static_cast<std::ptrdiff_t>(blockSize);
        std::vector<Id> tail(half, block.end());
        block.erase(half, block.end());
        const auto at = static_cast<std::ptrdiff_t>(where.block + 1);
        m_starts.insert(m_starts.begin() + at, m_starts[where.block] + blockSize);
        m_blocks.insert(m_blocks.begin() + at, std::move(tail));
    }
}

void RowOrder::erase(std::size_t position)
{
    assert(position < m_size);
    const Location where = locate(position);
    auto &block = m_blocks[where.block];
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(where.offset));
    --m_size;
    shiftStarts(where.block + 1, -1);

    if (block.empty()) {
        const auto at = static_cast<std::ptrdiff_t>(where.block);
        m_blocks.erase(m_blocks.begin() + at);
        m_starts.erase(m_starts.begin() + at);
    }
}

void RowOrder::clear()
{
    std::vector<std::vector<Id>>().swap(m_blocks);
    std::vector<std::size_t>().swap(m_starts);
    m_size = 0;
}

void RowOrder::shiftStarts(std::size_t fromBlock, std::ptrdiff_t delta)
{
    for (std::size_t i = fromBlock; i < m_starts.size(); ++i)
        m_starts[i] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(m_starts[i]) + delta);
}

} // namespace glossmere
