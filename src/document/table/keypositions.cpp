/*
 * Keeps each key's view and position in m_keys at its id, while the KeyIndex holds only ids; every
 * call lends the index a callback that reads m_keys[id].bytes, so growing, finding and refusing
 * duplicates all compare the stored views ignoring case.
 */
#include "keypositions.h"

#include "memoryadvice.h"

namespace glossmere {

void KeyPositions::reserve(std::size_t count)
{
    m_index.reserve(count, [this](std::uint32_t id) { return m_keys[id].bytes; });
    m_keys.reserve(count);
    MemoryAdvice::preferHugePages(m_keys.data(), m_keys.capacity() * sizeof(Key));
}

qsizetype KeyPositions::add(QByteArrayView key, std::uint32_t hash, qsizetype position)
{
    // addOrFind() gives nullptr exactly when the key was added, which add() reports as -1.
    const qsizetype *found = addOrFind(key, hash, position);
    return found ? *found : -1;
}

qsizetype *KeyPositions::addOrFind(QByteArrayView key, std::uint32_t hash, qsizetype position)
{
    // In first: the index then never holds an id without its key.
    const auto id = static_cast<std::uint32_t>(m_keys.size());
    m_keys.push_back({key, position});
    const std::uint32_t found =
        m_index.insertUnique(key, hash, id, [this](std::uint32_t i) { return m_keys[i].bytes; });
    if (found == KeyIndex::noId)
        return nullptr;
    // The key was a duplicate, so the id pushed last is dropped; found is below it, and the
    // pointer returned holds until m_keys next reallocates.
    m_keys.pop_back();
    return &m_keys[found].position;
}

qsizetype KeyPositions::find(QByteArrayView key) const
{
    const std::uint32_t found = lookUp(key, KeyIndex::hashKey(key));
    return found == KeyIndex::noId ? -1 : m_keys[found].position;
}

std::uint32_t KeyPositions::lookUp(QByteArrayView key, std::uint32_t hash) const
{
    return m_index.find(key, hash, [this](std::uint32_t id) { return m_keys[id].bytes; });
}

} // namespace glossmere
