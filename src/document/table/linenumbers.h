#pragma once

#include "unsetallocator.h"

#include <cstdint>
#include <vector>

namespace glossmere {

// A line number for each id of the entry table, 0 for none.
//
// The ids of a table read from a file are in the order of its lines, so
// the lines of a block of ids lie close together: each block keeps its
// first line and a byte an id, the distance from it, which takes a
// quarter of a line number an entry. A block whose lines do not fit (more
// than 254 lines of comments among 128 entries, an order changed by
// edits that a save then numbered) keeps whole numbers instead.
//
// Most blocks need not even the bytes: in a file of an entry a line, and
// after every save of a table in the order of its ids, the lines of a
// block run on one by one from its first. Such a block keeps how many of
// its ids have their lines so, and its bytes, though taken, are never
// written, so that they never become memory of the process; they are
// written once a line breaks the run.
class LineNumbers
{
public:
    static constexpr std::size_t blockSize = 128;

    std::uint32_t at(std::uint32_t id) const;
    // Grows to take id when it does not.
    void set(std::uint32_t id, std::uint32_t line);
    // Sets the line of id, which it takes, when that needs no whole numbers
    // of its block, and returns whether it did; never allocates, so that
    // threads can set lines of ids of different blocks at once.
    bool setInPlace(std::uint32_t id, std::uint32_t line);
    // Adds delta to the lines of the ids from first (a multiple of
    // blockSize) to last - 1, those that have one.
    void shift(std::uint32_t first, std::uint32_t last, std::uint32_t delta);
    // The lines of count ids, all 0.
    void assign(std::size_t count);
    void reserve(std::size_t count);
    void clear();
    std::size_t size() const { return m_size; }
    std::size_t memoryUsage() const;
    // The bytes the next set() past the end may take besides what is held.
    std::size_t growthBytes() const;

private:
    static constexpr std::uint8_t none = 255;
    // The run of a block whose bytes are written.
    static constexpr std::uint8_t bytesWritten = 255;
    static_assert(blockSize < bytesWritten);

    void grow(std::size_t count);
    void widen(std::size_t block);
    void writeBytes(std::size_t block);

    std::vector<std::uint32_t> m_first;  // by block: its first line, 0 for none yet
    std::vector<std::uint32_t> m_wideOf; // by block: 1 + its place in m_wide, or 0
    // By block: its first ids that have the lines m_first, m_first + 1, ...
    // (the others have none), or bytesWritten.
    std::vector<std::uint8_t> m_run;
    // By id: line - m_first, or none; only of blocks whose bytes are written.
    std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>> m_offsets;
    std::vector<std::uint32_t> m_wide; // blocks of whole lines
    std::size_t m_size = 0;            // ids
};

// Inline, as a file's reading calls them for every entry.
inline std::uint32_t LineNumbers::at(std::uint32_t id) const
{
    if (id >= m_size)
        return 0;
    const std::size_t block = id / blockSize;
    if (m_wideOf[block] != 0)
        return m_wide[(m_wideOf[block] - 1) * blockSize + id % blockSize];
    const std::uint8_t run = m_run[block];
    if (run != bytesWritten)
        return id % blockSize < run ? m_first[block] + id % blockSize : 0;
    const std::uint8_t offset = m_offsets[id];
    return offset == none ? 0 : m_first[block] + offset;
}

inline bool LineNumbers::setInPlace(std::uint32_t id, std::uint32_t line)
{
    const std::size_t block = id / blockSize;
    if (m_wideOf[block] != 0) {
        m_wide[(m_wideOf[block] - 1) * blockSize + id % blockSize] = line;
        return true;
    }
    std::uint8_t &run = m_run[block];
    if (run != bytesWritten) {
        const std::uint32_t at = id % blockSize;
        if (line != 0 && at == run && (run == 0 || line == m_first[block] + at)) {
            if (run == 0)
                m_first[block] = line;
            ++run;
            return true;
        }
        if (line == 0 ? at >= run : at < run && line == m_first[block] + at)
            return true;
        writeBytes(block);
    }
    if (line == 0) {
        m_offsets[id] = none;
        return true;
    }
    std::uint32_t &first = m_first[block];
    if (first == 0)
        first = line;
    if (line < first || line - first >= none)
        return false;
    m_offsets[id] = std::uint8_t(line - first);
    return true;
}

inline void LineNumbers::set(std::uint32_t id, std::uint32_t line)
{
    if (id >= m_size)
        grow(std::size_t(id) + 1);
    if (!setInPlace(id, line)) {
        widen(id / blockSize);
        setInPlace(id, line);
    }
}

} // namespace glossmere
