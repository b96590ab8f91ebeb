#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace glossmere {

// Index of the non-empty keys of the entry table, ignoring letter case.
//
// An open-addressing hash table (linear probing, deletion by backward shift)
// of (hash, id) pairs. Case is folded while hashing, so no folded copy of a
// key is ever made; the keys themselves stay with their owner, which lends
// them to the lookups through a callback.
class KeyIndex
{
public:
    static constexpr std::uint32_t noId = UINT32_MAX;

    static std::uint32_t hashKey(QByteArrayView key);

    void clear();
    void reserve(std::size_t count);
    std::size_t size() const { return m_size; }
    std::size_t memoryUsage() const { return m_slots.capacity() * sizeof(Slot); }

    // Id of the entry whose key equals key ignoring case, or noId.
    // keyOf(id) gives the key of an indexed id.
    template <typename KeyOf>
    std::uint32_t find(QByteArrayView key, std::uint32_t hash, const KeyOf &keyOf) const;

    // Starts fetching the slot a lookup of hash begins with into the cache.
    void prefetch(std::uint32_t hash) const
    {
#if defined(__GNUC__) || defined(__clang__)
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[home(hash)]);
#else
        (void)hash;
#endif
    }

    // Adds an id whose key is not in the index yet.
    void insert(std::uint32_t hash, std::uint32_t id);
    void remove(std::uint32_t hash, std::uint32_t id);

private:
    struct Slot
    {
        std::uint32_t hash;
        std::uint32_t id; // noId marks a free slot
    };

    static bool keysEqual(QByteArrayView a, QByteArrayView b);
    std::size_t home(std::uint32_t hash) const { return hash & (m_slots.size() - 1); }
    void rehash(std::size_t slotCount);

    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
};

template <typename KeyOf>
std::uint32_t KeyIndex::find(QByteArrayView key, std::uint32_t hash, const KeyOf &keyOf) const
{
    if (m_size == 0)
        return noId;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = home(hash);; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (slot.id == noId)
            return noId;
        if (slot.hash == hash && keysEqual(keyOf(slot.id), key))
            return slot.id;
    }
}

} // namespace glossmere
