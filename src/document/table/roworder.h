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
//
// A block of ids that follow each other (first, first + 1, ...), as all of
// them do in a table just read from a file, is kept as its first id and
// its length, and takes the list of its ids only once an insert or a
// removal breaks the run: an order read from a file takes no memory of its
// own until it is edited, and then a block at a time.
class RowOrder
{
public:
    using Id = std::uint32_t;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t memoryUsage() const;
    // The bytes the next insert or removal may take besides what is held.
    std::size_t growthBytes() const;

    Id at(std::size_t position) const;
    void pushBack(Id id);
    // Appends the ids first, first + 1, ... first + count - 1.
    void pushRun(Id first, std::size_t count);
    void insert(std::size_t position, Id id);
    void erase(std::size_t position);
    void clear();

    template <typename Function> void forEach(Function &&function) const
    {
        for (const Block &block : m_blocks) {
            if (block.isRun()) {
                for (Id id = block.first; id != block.first + block.runLength; ++id)
                    function(id);
            } else {
                for (Id id : block.ids)
                    function(id);
            }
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

    // Its ids, or when that list is empty the run first, first + 1, ... of
    // runLength ids. No block is empty.
    struct Block
    {
        std::vector<Id> ids;
        Id first = 0;
        std::uint32_t runLength = 0;

        bool isRun() const { return ids.empty(); }
        std::size_t size() const { return isRun() ? runLength : ids.size(); }
        Id operator[](std::size_t i) const { return isRun() ? first + Id(i) : ids[i]; }
    };

    struct Location
    {
        std::size_t block;
        std::size_t offset;
    };
    Location locate(std::size_t position) const;
    void shiftStarts(std::size_t fromBlock, std::ptrdiff_t delta);
    void addBlock(Id id);
    static void takeIds(Block &block);

    std::vector<Block> m_blocks;
    std::vector<std::size_t> m_starts; // position of the first id of each block
    std::size_t m_size = 0;
};

// Inline, as a file's reading calls it for every entry.
inline void RowOrder::pushBack(Id id)
{
    if (!m_blocks.empty() && m_blocks.back().size() < blockSize) {
        Block &last = m_blocks.back();
        if (last.isRun() && id == last.first + last.runLength) {
            ++last.runLength;
        } else {
            takeIds(last);
            last.ids.push_back(id);
        }
        ++m_size;
        return;
    }
    addBlock(id);
}

template <typename Visit>
bool RowOrder::visitForward(std::size_t first, std::size_t last, Visit &&visit) const
{
    last = std::min(last, m_size);
    if (first >= last)
        return true;
    const Location where = locate(first);
    std::size_t position = first;
    for (std::size_t b = where.block; b < m_blocks.size() && position < last; ++b) {
        const Block &block = m_blocks[b];
        for (std::size_t i = b == where.block ? where.offset : 0;
             i < block.size() && position < last; ++i, ++position) {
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
        const Block &block = m_blocks[b];
        for (std::size_t i = b == where.block ? where.offset + 1 : block.size();
             i-- > 0 && position > first;) {
            --position;
            if (!visit(position, block[i]))
                return false;
        }
    }
    return true;
}

} // namespace glossmere
