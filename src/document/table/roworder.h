#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace glossmere {

// The order of the entries: a sequence of entry ids with positional insert
// and erase.
//
// Kept as a list of blocks of about a thousand ids, so that inserting or
// removing a row in the middle of a million rows moves a few kilobytes
// instead of the whole sequence. Lookup by position is a binary search over
// the block starts.
class RowOrder
{
public:
    using Id = std::uint32_t;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t memoryUsage() const;

    Id at(std::size_t position) const;
    void pushBack(Id id);
    void insert(std::size_t position, Id id);
    void erase(std::size_t position);
    void clear();

    template <typename Function>
    void forEach(Function &&function) const
    {
        for (const auto &block : m_blocks) {
            for (Id id : block)
                function(id);
        }
    }

    // Calls visit(position, id) for the positions first, first + 1, ... up
    // to last - 1, or backwards from last - 1 down to first, until visit
    // returns false; returns whether it never did. One search for the first
    // block, then block by block: a walk over a million rows costs what
    // forEach() does, not a million lookups.
    template <typename Visit>
    bool visitForward(std::size_t first, std::size_t last, Visit &&visit) const;
    template <typename Visit>
    bool visitBackward(std::size_t first, std::size_t last, Visit &&visit) const;

private:
    static constexpr std::size_t blockSize = 1024;

    struct Location
    {
        std::size_t block;
        std::size_t offset;
    };
    Location locate(std::size_t position) const;
    void shiftStarts(std::size_t fromBlock, std::ptrdiff_t delta);

    std::vector<std::vector<Id>> m_blocks;
    std::vector<std::size_t> m_starts; // position of the first id of each block
    std::size_t m_size = 0;
};

template <typename Visit>
bool RowOrder::visitForward(std::size_t first, std::size_t last, Visit &&visit) const
{
    last = std::min(last, m_size);
    if (first >= last)
        return true;
    const Location where = locate(first);
    std::size_t position = first;
    for (std::size_t b = where.block; b < m_blocks.size() && position < last; ++b) {
        const std::vector<Id> &block = m_blocks[b];
        for (std::size_t i = b == where.block ? where.offset : 0; i < block.size() && position < last;
             ++i, ++position) {
            if (!visit(position, block[i]))
                return false;
        }
    }
    return true;
}

template <typename Visit>
bool RowOrder::visitBackward(std::size_t first, std::size_t last, Visit &&visit) const
{
    last = std::min(last, m_size);
    if (first >= last)
        return true;
    const Location where = locate(last - 1);
    std::size_t position = last;
    for (std::size_t b = where.block + 1; b-- > 0 && position > first;) {
        const std::vector<Id> &block = m_blocks[b];
        for (std::size_t i = b == where.block ? where.offset + 1 : block.size(); i-- > 0 && position > first;) {
            --position;
            if (!visit(position, block[i]))
                return false;
        }
    }
    return true;
}

} // namespace glossmere
