#include "keyindex.h"

#include "codepage.h"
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
    return std::max(smallestSlotCount, keys + keys * 2 / 3 + 1);
}

std::size_t limitOf(std::size_t slotCount)
{
    return slotCount * 3 / 4;
}

std::uint32_t maskOf(int bits)
{
    return bits >= 32 ? UINT32_MAX : (std::uint32_t(1) << bits) - 1;
}

std::uint64_t foldedWord(const std::array<unsigned char, 256> &fold, const unsigned char *bytes,
                         std::size_t count)
{
    std::uint64_t word = 0;
    for (std::size_t k = 0; k < count; ++k)
        word |= std::uint64_t(fold[bytes[k]]) << (8 * k);
    return word;
}

std::uint64_t mixWord(std::uint64_t h, std::uint64_t word)
{
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
}

} // namespace

std::uint32_t KeyIndex::hashKey(QByteArrayView key)
{
    // The folded bytes eight at a time, each word mixed in by a multiply,
    // then the whole avalanched (MurmurHash3's finaliser), so that both the
    // home slot (the high bits) and the tag (the low bits) depend on every
    // byte. A word a step, not a byte: the chain of multiplies is what a
    // hash of a short key waits for.
    const std::array<unsigned char, 256> &fold = CodePage::foldTable();
    const auto *bytes = reinterpret_cast<const unsigned char *>(key.data());
    const auto length = static_cast<std::size_t>(key.size());
    std::uint64_t h = 0xcbf29ce484222325ull ^ length;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8)
        h = mixWord(h, foldedWord(fold, bytes + i, 8));
    if (i < length)
        h = mixWord(h, foldedWord(fold, bytes + i, length - i));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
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
