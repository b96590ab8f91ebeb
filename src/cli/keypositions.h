#pragma once

#include "keyindex.h"

#include <QByteArrayView>

#include <vector>

// The positions of keys in a list that is built in order, looked up
// ignoring case by the document core's key index, so that two keys are the
// same here exactly when the entry table takes them for the same. The keys
// are views, which must stay valid while the list is used.
class KeyPositions
{
public:
    void reserve(std::size_t count);
    std::size_t size() const { return m_keys.size(); }

    static std::uint32_t hash(QByteArrayView key) { return KeyIndex::hashKey(key); }
    // Starts fetching what a lookup of hash reads first into the cache, so
    // that a batch of lookups does not wait for memory one by one.
    void prefetch(std::uint32_t hash) const { m_index.prefetch(hash); }

    // Adds key, which must not be empty, at the next position, unless an
    // equal key is there: then it returns that key's position and adds
    // nothing. Returns -1 when key was added. hash is hash(key).
    qsizetype add(QByteArrayView key, std::uint32_t hash);
    qsizetype add(QByteArrayView key) { return add(key, hash(key)); }
    // The position of the key equal to key, or -1.
    qsizetype find(QByteArrayView key) const;
    QByteArrayView keyAt(qsizetype position) const
    {
        return m_keys[static_cast<std::size_t>(position)];
    }

private:
    std::uint32_t lookUp(QByteArrayView key, std::uint32_t hash) const;

    KeyIndex m_index;
    std::vector<QByteArrayView> m_keys;
};
