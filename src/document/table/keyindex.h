#pragma once

#include "codepage.h"

#include <QByteArrayView>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace glossmere {

// Index of the non-empty keys of the entry table, ignoring letter case.
//
// An open-addressing hash table (linear probing, deletion by backward shift)
// of 4-byte slots. A slot holds an id in its low bits and, in the bits the
// ids leave free, a tag of the key's hash: a probe compares a key only where
// the tag matches, which at a million keys is one slot in two thousand, and
// a slot costs half of what a (hash, id) pair would. The slot count is no
// power of two: a key's home slot is its hash scaled to the count, so that
// an index reserved for n keys takes n / 0.6 slots, not the next power of
// two of that.
//
// Two threads can fill an index at once: one takes the keys whose home slot
// is in the first half of the slots (the hashes with their top bit clear,
// halfOf()), the other the rest, and neither probes beyond its half.
//
// Case is folded while hashing, so no folded copy of a key is ever made;
// the keys themselves stay with their owner, which lends them to the index
// through a callback keyOf(id). Growing and removing need the hash of keys
// the slots hold no whole hash of: they ask keyOf too.
class KeyIndex
{
public:
    static constexpr std::uint32_t noId = UINT32_MAX;
    using KeyOf = std::function<QByteArrayView(std::uint32_t id)>;

    static std::uint32_t hashKey(QByteArrayView key);
    // The half of the slots the home slot of the keys with hash is in.
    static int halfOf(std::uint32_t hash) { return int(hash >> 31); }

    void clear();
    // Room for count keys at the load of a fresh index; no key may be in it
    // yet, or keyOf must be given.
    void reserve(std::size_t count, const KeyOf &keyOf = {});
    std::size_t size() const { return m_size; }
    std::size_t memoryUsage() const { return m_slots.capacity() * sizeof(std::uint32_t); }
    // The bytes the next insert takes besides the index when it grows it
    // (old and new slots side by side), or 0.
    std::size_t growthBytes() const;

    // Id of the entry whose key equals key ignoring case, or noId.
    // keyOf(id) gives the key of an indexed id.
    template <typename KeyOfId>
    std::uint32_t find(QByteArrayView key, std::uint32_t hash, const KeyOfId &keyOf) const;

    // Adds id for key, which must not be empty, unless an equal key is
    // there: then returns that key's id and adds nothing. Returns noId when
    // id was added. One probe looks and finds the free slot.
    template <typename KeyOfId>
    std::uint32_t insertUnique(QByteArrayView key, std::uint32_t hash, std::uint32_t id,
                               const KeyOfId &keyOf);

    // What insertInHalf() did.
    enum class Placement
    {
        Added,
        Found, // an equal key is there: its id is found
        Left   // not added: its probe would pass beyond the half
    };
    struct Outcome
    {
        Placement placement;
        std::uint32_t found;
    };
    // Adds id for key as insertUnique() does, for one of two threads that
    // fill the index at once, the one that takes half: the key's half must
    // be half. The index does not grow: it must have room for every key
    // both add (reserve()). A key whose probe would leave the half, or pass
    // that room, is left for insertUnique() once the threads are done.
    // Each thread counts what it added in added, for countAdded() then.
    template <typename KeyOfId>
    Outcome insertInHalf(int half, QByteArrayView key, std::uint32_t hash, std::uint32_t id,
                         const KeyOfId &keyOf, std::size_t &added);
    void countAdded(std::size_t added) { m_size += added; }

    // Starts fetching the slot a lookup of hash begins with into the cache.
    void prefetch(std::uint32_t hash) const
    {
#if defined(__GNUC__) || defined(__clang__)
        if (!m_slots.empty()) {
            const void *slot = &m_slots[home(hash)];
            __builtin_prefetch(slot);
            // A function that only prefetches has no effect the compiler
            // knows of: GCC takes the reader's prefetch callback for one
            // without effects and drops its calls. The empty statement that
            // takes the address is an effect it must keep.
            __asm__ volatile("" : : "r"(slot));
        }
#else
        (void)hash;
#endif
    }

    // Adds an id whose key is not in the index yet.
    void insert(std::uint32_t hash, std::uint32_t id, const KeyOf &keyOf);
    void remove(std::uint32_t hash, std::uint32_t id, const KeyOf &keyOf);

private:
    static constexpr std::uint32_t freeSlot = UINT32_MAX;

    static bool keysEqual(QByteArrayView a, QByteArrayView b);
    static std::uint64_t foldedWord(std::uint64_t word);
    static std::uint64_t asciiFoldedWord(std::uint64_t word);
    template <typename Word> static Word load(const char *at);
    static std::uint64_t lastBytes(const char *bytes, std::size_t done, std::size_t length);
    static std::uint64_t mixWord(std::uint64_t h, std::uint64_t word);
    std::size_t home(std::uint32_t hash) const
    {
        return static_cast<std::size_t>((std::uint64_t(hash) * m_slots.size()) >> 32);
    }
    std::size_t next(std::size_t slot) const
    {
        return slot + 1 == m_slots.size() ? 0 : slot + 1;
    }
    std::uint32_t idOf(std::uint32_t slot) const
    {
        return slot & m_idMask;
    }
    // The tag bits of a slot for hash: where a slot's id leaves room.
    std::uint32_t tagOf(std::uint32_t hash) const
    {
        return m_idBits == 32 ? 0 : hash << m_idBits;
    }
    bool tagMatches(std::uint32_t slot, std::uint32_t hash) const
    {
        return ((slot ^ tagOf(hash)) & ~m_idMask) == 0;
    }
    bool needsRoomFor(std::uint32_t id) const
    {
        return m_size >= m_limit || id >= m_idMask;
    }
    void makeRoomFor(std::uint32_t id, const KeyOf &keyOf);
    void widenIds(std::uint32_t id);
    void rehash(std::size_t slotCount, const KeyOf &keyOf);
    std::size_t placeOf(std::uint32_t hash) const;

    std::vector<std::uint32_t> m_slots;
    std::size_t m_size = 0;
    std::size_t m_limit = 0;    // keys at which the index grows
    int m_idBits = 0;           // bits of a slot that hold its id
    std::uint32_t m_idMask = 0; // those bits; a slot with all of them set is free
};

template <typename KeyOfId>
std::uint32_t KeyIndex::find(QByteArrayView key, std::uint32_t hash, const KeyOfId &keyOf) const
{
    if (m_size == 0)
        return noId;
    for (std::size_t i = home(hash);; i = next(i)) {
        const std::uint32_t slot = m_slots[i];
        if (slot == freeSlot)
            return noId;
        if (tagMatches(slot, hash) && keysEqual(keyOf(idOf(slot)), key))
            return idOf(slot);
    }
}

template <typename KeyOfId>
KeyIndex::Outcome KeyIndex::insertInHalf(int half, QByteArrayView key, std::uint32_t hash,
                                         std::uint32_t id, const KeyOfId &keyOf, std::size_t &added)
{
    // The slot count is even: the homes of the first half are below the
    // middle, those of the second at it or above.
    const std::size_t end = half == 0 ? m_slots.size() / 2 : m_slots.size();
    if (m_size + added >= m_limit || id >= m_idMask)
        return {Placement::Left, noId};
    std::uint32_t *places = m_slots.data();
    for (std::size_t i = home(hash); i < end; ++i) {
        const std::uint32_t slot = places[i];
        if (slot == freeSlot) {
            places[i] = tagOf(hash) | id;
            ++added;
            return {Placement::Added, noId};
        }
        if (tagMatches(slot, hash) && keysEqual(keyOf(idOf(slot)), key))
            return {Placement::Found, idOf(slot)};
    }
    return {Placement::Left, noId};
}

template <typename KeyOfId>
std::uint32_t KeyIndex::insertUnique(QByteArrayView key, std::uint32_t hash, std::uint32_t id,
                                     const KeyOfId &keyOf)
{
    if (needsRoomFor(id)) [[unlikely]]
        makeRoomFor(id, keyOf);
    for (std::size_t i = home(hash);; i = next(i)) {
        const std::uint32_t slot = m_slots[i];
        if (slot == freeSlot) {
            m_slots[i] = tagOf(hash) | id;
            ++m_size;
            return noId;
        }
        if (tagMatches(slot, hash) && keysEqual(keyOf(idOf(slot)), key))
            return idOf(slot);
    }
}

// The same for a word of ASCII bytes on a page that folds them as ASCII
// does: the bytes from A to Z get the bit of lower case, all eight at once.
// No sum passes into the next byte, as every byte is below 0x80.
inline std::uint64_t KeyIndex::asciiFoldedWord(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const std::uint64_t fromA = word + (0x80 - 'A') * ones;     // high bit: at least 'A'
    const std::uint64_t pastZ = word + (0x80 - 'Z' - 1) * ones; // high bit: past 'Z'
    const std::uint64_t upper = fromA & ~pastZ & (0x80 * ones);
    return word | upper >> 2; // 0x80 >> 2 is 0x20
}

template <typename Word> inline Word KeyIndex::load(const char *at)
{
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The bytes from done to length (one to seven) as a word, read in a few
// loads that may overlap, as the same bytes at the same places overlap.
inline std::uint64_t KeyIndex::lastBytes(const char *bytes, std::size_t done, std::size_t length)
{
    const std::size_t count = length - done;
    if (length >= 8) {
        // The last eight bytes, without those that were hashed already.
        const std::uint64_t word = load<std::uint64_t>(bytes + length - 8);
        const auto dropped = static_cast<int>(8 * (8 - count));
        return std::endian::native == std::endian::little ? word >> dropped : word << dropped;
    }
    const char *at = bytes + done;
    if (count >= 4) {
        return load<std::uint32_t>(at) | std::uint64_t(load<std::uint32_t>(at + count - 4))
                                             << (8 * (count - 4));
    }
    const auto byte = [at](std::size_t k) {
        return std::uint64_t(static_cast<unsigned char>(at[k]));
    };
    return byte(0) | byte(count / 2) << (8 * (count / 2)) | byte(count - 1) << (8 * (count - 1));
}

inline std::uint64_t KeyIndex::mixWord(std::uint64_t h, std::uint64_t word)
{
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
}

// Inline, always: a file's reading hashes every key, and the compiler would
// rather call it.
[[gnu::always_inline]] inline std::uint32_t KeyIndex::hashKey(QByteArrayView key)
{
    // The folded bytes eight at a time, each word mixed in by a multiply,
    // then the whole avalanched (MurmurHash3's finaliser), so that both the
    // home slot (the high bits) and the tag (the low bits) depend on every
    // byte. A word a step, not a byte: the chain of multiplies is what a
    // hash of a short key waits for. The words are taken in the machine's
    // byte order: a hash is never kept beyond the process.
    const bool asciiFolds = CodePage::foldsLikeAscii();
    const auto folded = [asciiFolds](std::uint64_t word) {
        return asciiFolds && (word & 0x8080808080808080ull) == 0 ? asciiFoldedWord(word)
                                                                 : foldedWord(word);
    };
    const char *bytes = key.data();
    const auto length = static_cast<std::size_t>(key.size());
    std::uint64_t h = 0xcbf29ce484222325ull ^ length;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8)
        h = mixWord(h, folded(load<std::uint64_t>(bytes + i)));
    if (i < length)
        h = mixWord(h, folded(lastBytes(bytes, i, length)));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

} // namespace glossmere
