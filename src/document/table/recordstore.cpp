/*
 * Keeps each record as one 64-bit word by id: either the packed record, or a word with the top bit
 * set whose low 32 bits index a whole record in a second list. Slots of that list freed by set()
 * or truncate() go to a free list, which addWide() takes from before the list grows. reserveEdit()
 * and growthBytes() follow what set() and push() may allocate, so that a caller can reserve or
 * budget first.
 */
#include "recordstore.h"

#include <algorithm>

namespace glossmere {

void RecordStore::reserve(std::size_t count)
{
    m_packed.reserve(count);
}

void RecordStore::clear()
{
    // Swapping with an empty list gives the memory back, which clear() alone would keep as
    // capacity.
    decltype(m_packed)().swap(m_packed);
    std::vector<Record>().swap(m_wide);
    std::vector<std::uint32_t>().swap(m_freeWide);
}

std::size_t RecordStore::memoryUsage() const
{
    return m_packed.capacity() * sizeof(std::uint64_t) + m_wide.capacity() * sizeof(Record) +
           m_freeWide.capacity() * sizeof(std::uint32_t);
}

std::size_t RecordStore::growthBytes() const
{
    const auto growth = [](std::size_t size, std::size_t capacity, std::size_t item) {
        // A full list grows by copying, old and new held at once; the estimate is three times its
        // capacity, at least 16 items: a full list of 100 records counts 300 records' bytes.
        return size + 1 > capacity ? 3 * std::max<std::size_t>(capacity, 16) * item : 0;
    };
    // A record set by an edit may take a wide one, and freeing it a slot
    // in the list of free ones.
    return growth(m_packed.size(), m_packed.capacity(), sizeof(std::uint64_t)) +
           (m_freeWide.empty() ? growth(m_wide.size(), m_wide.capacity(), sizeof(Record)) : 0) +
           growth(m_freeWide.size(), m_freeWide.capacity(), sizeof(std::uint32_t));
}

void RecordStore::reserveEdit()
{
    const auto room = [](auto &list, std::size_t wanted) {
        if (wanted > list.capacity())
            list.reserve(std::max<std::size_t>({16, wanted, 2 * list.capacity()}));
    };
    // With a free slot at hand, addWide() reuses it and the wide list does not grow.
    if (m_freeWide.empty())
        room(m_wide, m_wide.size() + 1);
    // Every wide record may be freed.
    room(m_freeWide, m_wide.capacity());
}

void RecordStore::set(Id id, const Record &record)
{
    std::uint64_t &packed = m_packed[id];
    std::uint64_t made;
    if (pack(record, made)) {
        // A record that now packs gives its wide slot back for reuse.
        if (isWide(packed))
            m_freeWide.push_back(std::uint32_t(wideIndex(packed)));
        packed = made;
    } else if (isWide(packed)) {
        m_wide[wideIndex(packed)] = record;
    } else {
        packed = addWide(record);
    }
}

std::uint64_t RecordStore::addWide(const Record &record)
{
    if (!m_freeWide.empty()) {
        const std::uint32_t index = m_freeWide.back();
        m_freeWide.pop_back();
        m_wide[index] = record;
        return wideFlag | index;
    }
    m_wide.push_back(record);
    return wideFlag | (m_wide.size() - 1);
}

void RecordStore::pushWide(const Record &record)
{
    // Room first, before the wide one is taken: the growth may throw.
    if (m_packed.size() == m_packed.capacity())
        m_packed.reserve(std::max<std::size_t>(16, 2 * m_packed.capacity()));
    m_packed.push_back(addWide(record));
}

void RecordStore::resizeForFill(std::size_t count)
{
    m_packed.resize(count);
}

void RecordStore::truncate(std::size_t count)
{
    // The wide slots of the removed records go to the free list; a count at or past the size
    // removes nothing.
    for (std::size_t id = count; id < m_packed.size(); ++id) {
        if (isWide(m_packed[id]))
            m_freeWide.push_back(std::uint32_t(wideIndex(m_packed[id])));
    }
    m_packed.resize(std::min(count, m_packed.size()));
}

} // namespace glossmere
