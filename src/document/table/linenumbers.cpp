/*
 * Sizes, frees and edits the per-block lists that LineNumbers reads inline. A block starts
 * compact, with m_first and a run count, its m_offsets bytes taken but unwritten; writeBytes()
 * turns the run into bytes once a line breaks it, and widen() moves the block into m_wide when its
 * lines do not fit a byte. at() checks m_wideOf before m_run, so a widened block's bytes are
 * ignored.
 */
#include "linenumbers.h"

#include <algorithm>

namespace glossmere {

void LineNumbers::assign(std::size_t count)
{
    // Blocks round up: 300 ids take 3 blocks, the last with 84 slots beyond count.
    const std::size_t blocks = (count + blockSize - 1) / blockSize;
    m_first.assign(blocks, 0);
    m_wideOf.assign(blocks, 0);
    m_run.assign(blocks, 0);
    m_offsets.clear();
    m_offsets.resize(blocks * blockSize);
    // Every m_wideOf is 0 again, so no block refers to m_wide and its memory can go.
    std::vector<std::uint32_t>().swap(m_wide);
    m_size = count;
}

void LineNumbers::reserve(std::size_t count)
{
    const std::size_t blocks = (count + blockSize - 1) / blockSize;
    m_first.reserve(blocks);
    m_wideOf.reserve(blocks);
    m_run.reserve(blocks);
    m_offsets.reserve(blocks * blockSize);
}

void LineNumbers::clear()
{
    std::vector<std::uint32_t>().swap(m_first);
    std::vector<std::uint32_t>().swap(m_wideOf);
    std::vector<std::uint8_t>().swap(m_run);
    decltype(m_offsets)().swap(m_offsets);
    std::vector<std::uint32_t>().swap(m_wide);
    m_size = 0;
}

std::size_t LineNumbers::memoryUsage() const
{
    return (m_first.capacity() + m_wideOf.capacity() + m_wide.capacity()) * sizeof(std::uint32_t) +
           m_run.capacity() + m_offsets.capacity();
}

std::size_t LineNumbers::growthBytes() const
{
    // Room for one more block means the next set() past the end reserves nothing.
    if (m_offsets.size() + blockSize <= m_offsets.capacity())
        return 0;
    return 3 * std::max(m_offsets.capacity(), blockSize) *
           (1 + 2 * sizeof(std::uint32_t) / blockSize);
}

void LineNumbers::grow(std::size_t count)
{
    const std::size_t blocks = (count + blockSize - 1) / blockSize;
    // Within the last block only m_size moves; its slots already exist.
    if (blocks > m_first.size()) {
        // Each list takes its room before any grows: a failure leaves all
        // four as they were. The bytes of the new blocks stay unwritten.
        const auto room = [](auto &list, std::size_t wanted) {
            if (wanted > list.capacity())
                list.reserve(std::max(wanted, 2 * list.capacity()));
        };
        room(m_first, blocks);
        room(m_wideOf, blocks);
        room(m_run, blocks);
        room(m_offsets, blocks * blockSize);
        m_first.resize(blocks, 0);
        m_wideOf.resize(blocks, 0);
        m_run.resize(blocks, 0);
        m_offsets.resize(blocks * blockSize);
    }
    m_size = count;
}

void LineNumbers::shift(std::uint32_t first, std::uint32_t last, std::uint32_t delta)
{
    for (std::size_t block = first / blockSize; block * blockSize < last && block < m_first.size();
         ++block) {
        // A compact block moves all its lines by moving m_first, unless it has no line yet; a wide
        // block moves each nonzero line.
        if (m_wideOf[block] == 0) {
            if (m_first[block] != 0)
                m_first[block] += delta;
            continue;
        }
        for (std::size_t i = 0; i < blockSize; ++i) {
            std::uint32_t &line = m_wide[(m_wideOf[block] - 1) * blockSize + i];
            if (line != 0)
                line += delta;
        }
    }
}

void LineNumbers::widen(std::size_t block)
{
    const std::size_t at = m_wide.size();
    m_wide.resize(at + blockSize);
    // Copies through at() while m_wideOf is still 0, so the block's compact lines are read;
    // setting m_wideOf first would read the new zeroed slots.
    for (std::size_t i = 0; i < blockSize; ++i)
        m_wide[at + i] = this->at(std::uint32_t(block * blockSize + i));
    m_wideOf[block] = std::uint32_t(at / blockSize + 1);
}

void LineNumbers::writeBytes(std::size_t block)
{
    // The lines of the run are m_first + i; the rest have none.
    const std::size_t run = m_run[block];
    std::uint8_t *bytes = m_offsets.data() + block * blockSize;
    for (std::size_t i = 0; i < blockSize; ++i)
        bytes[i] = i < run ? std::uint8_t(i) : none;
    // A run of 3 writes 0, 1, 2 and then none; from here at() reads m_offsets.
    m_run[block] = bytesWritten;
}

} // namespace glossmere
