#pragma once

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

} // namespace glossmere
