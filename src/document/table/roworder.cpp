/*
 * Finds a position's block through the list of starts, which every push, insert and erase keeps in
 * step with the blocks. A run block turns into a list of ids only when an edit lands inside it;
 * removing the first or last id of a run keeps it a run. An insert splits a block that reaches
 * twice the block size, and a removal drops a block it leaves empty.
 */
#include "roworder.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace glossmere {

std::size_t RowOrder::memoryUsage() const
{
    // A run block has no list, so its ids add nothing.
    std::size_t bytes =
        m_blocks.capacity() * sizeof(Block) + m_starts.capacity() * sizeof(std::size_t);
    for (const Block &block : m_blocks)
        bytes += block.ids.capacity() * sizeof(Id);
    return bytes;
}

std::size_t RowOrder::growthBytes() const
{
    // A run taking its ids, or a block splitting: a block's list, and the
    // list of blocks copied when it grows.
    std::size_t bytes = 2 * blockSize * sizeof(Id);
    // The list of blocks is counted as copied only when full: three times its capacity, at least
    // 16, of a block and a start each.
    if (m_blocks.size() == m_blocks.capacity())
        bytes += 3 * std::max<std::size_t>(m_blocks.capacity(), 16) *
                 (sizeof(Block) + sizeof(std::size_t));
    return bytes;
}

RowOrder::Location RowOrder::locate(std::size_t position) const
{
    // The current row of a table that grows at its end is its first.
    if (!m_blocks.empty() && position < m_blocks.front().size())
        return {0, position};
    // The last block whose start is not past position: starts 0, 1024, 2048 and position 1500 give
    // block 1, offset 476.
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

void RowOrder::addBlock(Id id)
{
    // Both lists take their room first: a failure leaves them as they were.
    if (m_blocks.size() == m_blocks.capacity())
        m_blocks.reserve(std::max<std::size_t>(16, 2 * m_blocks.capacity()));
    if (m_starts.size() == m_starts.capacity())
        m_starts.reserve(std::max<std::size_t>(16, 2 * m_starts.capacity()));
    // A new block is a run of one id, which pushBack() can extend.
    m_blocks.push_back({{}, id, 1});
    m_starts.push_back(m_size);
    ++m_size;
}

void RowOrder::pushRun(Id first, std::size_t count)
{
    // Id by id until a block of its own starts, then whole blocks.
    for (; count > 0 && !(m_blocks.empty() || m_blocks.back().size() == blockSize); --count)
        pushBack(first++);
    for (; count > 0;) {
        // Each new block takes up to blockSize ids as a run: 2500 ids after a full block make runs
        // of 1024, 1024 and 452.
        const auto length = std::uint32_t(std::min(count, blockSize));
        addBlock(first);
        m_blocks.back().runLength = length;
        // addBlock() has already counted the first id.
        m_size += length - 1;
        first += length;
        count -= length;
    }
}

void RowOrder::takeIds(Block &block)
{
    if (!block.isRun())
        return;
    std::vector<Id> ids(block.runLength);
    std::iota(ids.begin(), ids.end(), block.first);
    block.ids = std::move(ids);
    block.runLength = 0;
}

void RowOrder::insert(std::size_t position, Id id)
{
    assert(position <= m_size);
    if (position == m_size) {
        pushBack(id);
        return;
    }
    const Location where = locate(position);
    Block &block = m_blocks[where.block];
    // A run must become a list before an id can go between its ids.
    takeIds(block);
    block.ids.insert(block.ids.begin() + static_cast<std::ptrdiff_t>(where.offset), id);
    ++m_size;
    shiftStarts(where.block + 1, 1);

    // A block of 2048 ids splits into two of 1024, the second starting 1024 positions after the
    // first.
    if (block.ids.size() >= 2 * blockSize) {
        const auto half = block.ids.begin() + static_cast<std::ptrdiff_t>(blockSize);
        Block tail{std::vector<Id>(half, block.ids.end())};
        block.ids.erase(half, block.ids.end());
        const auto at = static_cast<std::ptrdiff_t>(where.block + 1);
        m_starts.insert(m_starts.begin() + at, m_starts[where.block] + blockSize);
        m_blocks.insert(m_blocks.begin() + at, std::move(tail));
    }
}

void RowOrder::erase(std::size_t position)
{
    assert(position < m_size);
    const Location where = locate(position);
    Block &block = m_blocks[where.block];
    if (block.isRun() && (where.offset == 0 || where.offset + 1 == block.runLength)) {
        // The run's first or last id: still a run.
        block.first += where.offset == 0 ? 1 : 0;
        --block.runLength;
    } else {
        // Any other id of a run breaks the run into a list first.
        takeIds(block);
        block.ids.erase(block.ids.begin() + static_cast<std::ptrdiff_t>(where.offset));
    }
    --m_size;
    shiftStarts(where.block + 1, -1);

    // Dropping the block and its start keeps the rule that no block is empty.
    if (block.size() == 0) {
        const auto at = static_cast<std::ptrdiff_t>(where.block);
        m_blocks.erase(m_blocks.begin() + at);
        m_starts.erase(m_starts.begin() + at);
    }
}

void RowOrder::clear()
{
    std::vector<Block>().swap(m_blocks);
    std::vector<std::size_t>().swap(m_starts);
    m_size = 0;
}

void RowOrder::shiftStarts(std::size_t fromBlock, std::ptrdiff_t delta)
{
    // Every block after the edited one moves by delta positions.
    for (std::size_t i = fromBlock; i < m_starts.size(); ++i)
        m_starts[i] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(m_starts[i]) + delta);
}

} // namespace glossmere
