#include "keyindex.h"

#include "memoryadvice.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace glossmere {

namespace {

constexpr std::size_t smallestSlotCount = 16;

// A fresh index is filled to 0.6 at the most; it grows at 0.75, so that the
// first keys added after a file is read do not copy it, and probes stay
// short (a miss looks at 8.5 slots on average at 0.75, at 3.6 at 0.6).
std::size_t slotsFor(std::size_t keys)
{
    // An even count, so that the halves of insertInHalf() are whole.
    return std::max(smallestSlotCount, (keys + keys * 2 / 3 + 2) & ~std::size_t(1));
}

std::size_t limitOf(std::size_t slotCount)
{
    return slotCount * 3 / 4;
}

std::uint32_t maskOf(int bits)
{
    return bits >= 32 ? UINT32_MAX : (std::uint32_t(1) << bits) - 1;
}

} // namespace

// The bytes of a word folded by the page's table, in the order they have in
// memory from the lowest byte up. Not inline: the hash of a key of ASCII
// letters, which is short enough to be, never needs it.
std::uint64_t KeyIndex::foldedWord(std::uint64_t word)
{
    const std::array<unsigned char, 256> &fold = CodePage::foldTable();
    std::uint64_t folded = 0;
    for (int k = 0; k < 8; ++k)
        folded |= std::uint64_t(fold[(word >> (8 * k)) & 0xFF]) << (8 * k);
    return folded;
}

bool KeyIndex::keysEqual(QByteArrayView a, QByteArrayView b)
{
    return CodePage::equalsIgnoringCase(a, b);
}

void KeyIndex::clear()
{
    std::vector<std::uint32_t>().swap(m_slots);
    m_size = 0;
    m_limit = 0;
    m_idBits = 0;
    m_idMask = 0;
}

void KeyIndex::reserve(std::size_t count, const KeyOf &keyOf)
{
    const std::size_t wanted = slotsFor(count);
    if (wanted > m_slots.size())
        rehash(wanted, keyOf);
}

std::size_t KeyIndex::growthBytes() const
{
    if (m_size < m_limit)
        return 0;
    const std::size_t grown = std::max(smallestSlotCount, 2 * m_slots.size());
    return (m_slots.size() + grown) * sizeof(std::uint32_t);
}

void KeyIndex::insert(std::uint32_t hash, std::uint32_t id, const KeyOf &keyOf)
{
    if (needsRoomFor(id))
        makeRoomFor(id, keyOf);
    m_slots[placeOf(hash)] = tagOf(hash) | id;
    ++m_size;
}

void KeyIndex::remove(std::uint32_t hash, std::uint32_t id, const KeyOf &keyOf)
{
    if (m_size == 0)
        return;
    std::size_t i = home(hash);
    while (idOf(m_slots[i]) != id) {
        if (m_slots[i] == freeSlot)
            return;
        i = next(i);
    }
    // Backward shift: move later members of the probe run into the hole
    // when their home slot allows it, so lookups never need tombstones.
    // The slots keep no whole hash: each member's home is found from its key.
    const std::size_t count = m_slots.size();
    const auto distance = [count](std::size_t from, std::size_t to) {
        return to >= from ? to - from : to + count - from;
    };
    std::size_t hole = i;
    for (std::size_t j = next(hole); m_slots[j] != freeSlot; j = next(j)) {
        const std::size_t want = home(hashKey(keyOf(idOf(m_slots[j]))));
        if (distance(want, j) >= distance(hole, j)) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole] = freeSlot;
    --m_size;
}

void KeyIndex::makeRoomFor(std::uint32_t id, const KeyOf &keyOf)
{
    if (m_size >= m_limit)
        rehash(std::max(smallestSlotCount, 2 * m_slots.size()), keyOf);
    if (id >= m_idMask)
        widenIds(id);
}

// More bits for the ids, fewer for the tags: each slot keeps the low bits
// of its tag, which are the low bits of its key's hash, and its place.
void KeyIndex::widenIds(std::uint32_t id)
{
    const int bits = std::max(m_idBits, int(std::bit_width(std::uint64_t(id) + 1)));
    const std::uint32_t mask = maskOf(bits);
    for (std::uint32_t &slot : m_slots) {
        if (slot == freeSlot)
            continue;
        const std::uint32_t tag = m_idBits >= 32 ? 0 : slot >> m_idBits;
        slot = (bits >= 32 ? 0 : tag << bits) | (slot & m_idMask);
    }
    m_idBits = bits;
    m_idMask = mask;
}

std::size_t KeyIndex::placeOf(std::uint32_t hash) const
{
    std::size_t i = home(hash);
    while (m_slots[i] != freeSlot)
        i = next(i);
    return i;
}

void KeyIndex::rehash(std::size_t slotCount, const KeyOf &keyOf)
{
    assert(m_size == 0 || keyOf);
    std::vector<std::uint32_t> old;
    old.reserve(slotCount);
    MemoryAdvice::preferHugePages(old.data(), slotCount * sizeof(std::uint32_t));
    old.assign(slotCount, freeSlot);
    old.swap(m_slots);
    const std::uint32_t oldMask = m_idMask;
    // Ids below the slot count fit: a table of n entries has ids below n.
    m_idBits = std::max(m_idBits, int(std::bit_width(slotCount)));
    m_idMask = maskOf(m_idBits);
    m_limit = limitOf(slotCount);
    for (const std::uint32_t slot : old) {
        if (slot == freeSlot)
            continue;
        const std::uint32_t id = slot & oldMask;
        const std::uint32_t hash = hashKey(keyOf(id));
        m_slots[placeOf(hash)] = tagOf(hash) | id;
    }
}

} // namespace glossmere
