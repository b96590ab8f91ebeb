#include "keyindex.h"

#include "codepage.h"
#include "memoryadvice.h"

#include <bit>

namespace glossmere {

std::uint32_t KeyIndex::hashKey(QByteArrayView key)
{
    // 64-bit FNV-1a over the folded bytes, then a final mix so that the low
    // bits, which pick the slot, depend on every byte.
    const std::array<unsigned char, 256> &fold = CodePage::foldTable();
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : key) {
        h ^= fold[static_cast<unsigned char>(c)];
        h *= 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

bool KeyIndex::keysEqual(QByteArrayView a, QByteArrayView b)
{
    return CodePage::equalsIgnoringCase(a, b);
}

void KeyIndex::clear()
{
    std::vector<Slot>().swap(m_slots);
    m_size = 0;
}

void KeyIndex::reserve(std::size_t count)
{
    // Keep the load at 5/8 at the most: probes stay short.
    const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, count + count / 2 + count / 8));
    if (wanted > m_slots.size())
        rehash(wanted);
}

void KeyIndex::insert(std::uint32_t hash, std::uint32_t id)
{
    if ((m_size + 1) * 8 > m_slots.size() * 5)
        rehash(std::max<std::size_t>(16, m_slots.size() * 2));
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = home(hash);
    while (m_slots[i].id != noId)
        i = (i + 1) & mask;
    m_slots[i] = {hash, id};
    ++m_size;
}

void KeyIndex::remove(std::uint32_t hash, std::uint32_t id)
{
    if (m_size == 0)
        return;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = home(hash);
    while (m_slots[i].id != id) {
        if (m_slots[i].id == noId)
            return;
        i = (i + 1) & mask;
    }
    // Backward shift: move later members of the probe run into the hole
    // when their home slot allows it, so lookups never need tombstones.
    std::size_t hole = i;
    for (std::size_t j = (hole + 1) & mask; m_slots[j].id != noId; j = (j + 1) & mask) {
        const std::size_t want = home(m_slots[j].hash);
        const bool canMove = ((j - want) & mask) >= ((j - hole) & mask);
        if (canMove) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole] = {0, noId};
    --m_size;
}

void KeyIndex::rehash(std::size_t slotCount)
{
    std::vector<Slot> old;
    old.reserve(slotCount);
    MemoryAdvice::preferHugePages(old.data(), slotCount * sizeof(Slot));
    old.assign(slotCount, Slot{0, noId});
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.id == noId)
            continue;
        std::size_t i = home(slot.hash);
        while (m_slots[i].id != noId)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

} // namespace glossmere
