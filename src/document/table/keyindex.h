#pragma once

#include <QByteArrayView>

#include <cstdint>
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
    std::size_t home(std::uint32_t hash) const
    {
        return static_cast<std::size_t>((std::uint64_t(hash) * m_slots.size()) >> 32);
    }
    std::size_t next(std::size_t slot) const { return slot + 1 == m_slots.size() ? 0 : slot + 1; }
    std::uint32_t idOf(std::uint32_t slot) const { return slot & m_idMask; }
    // The tag bits of a slot for hash: where a slot's id leaves room.
    std::uint32_t tagOf(std::uint32_t hash) const { return m_idBits == 32 ? 0 : hash << m_idBits; }
    bool tagMatches(std::uint32_t slot, std::uint32_t hash) const
    {
        return ((slot ^ tagOf(hash)) & ~m_idMask) == 0;
    }
    bool needsRoomFor(std::uint32_t id) const { return m_size >= m_limit || id >= m_idMask; }
    void makeRoomFor(std::uint32_t id, const KeyOf &keyOf);
    void widenIds(std::uint32_t id);
    void rehash(std::size_t slotCount, const KeyOf &keyOf);
    std::size_t placeOf(std::uint32_t hash) const;

    std::vector<std::uint32_t> m_slots;
    std::size_t m_size = 0;
    std::size_t m_limit = 0;     // keys at which the index grows
    int m_idBits = 0;            // bits of a slot that hold its id
    std::uint32_t m_idMask = 0;  // those bits; a slot with all of them set is free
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

} // namespace glossmere
