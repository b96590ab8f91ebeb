#pragma once

#include "keyindex.h"

#include <QByteArrayView>

#include <vector>

namespace glossmere {

// Keys, each with a position: the line of a file or of an import source it
// was first used on, or its place in a list. They are looked up ignoring
// case by the entry table's key index, so that two keys are the same here
// exactly when the table takes them for the same; this is where every
// reader's "already used on line N" comes from.
//
// The keys are views, which must stay valid while the list is used.
class KeyPositions
{
public:
    void reserve(std::size_t count);

    static std::uint32_t hash(QByteArrayView key) { return KeyIndex::hashKey(key); }
    // Starts fetching what a lookup of hash reads first into the cache, so
    // that a batch of lookups does not wait for memory one by one.
    void prefetch(std::uint32_t hash) const { m_index.prefetch(hash); }

    // Adds key, which must not be empty, with position, unless an equal key
    // is there: then it returns that key's position and adds nothing.
    // Returns -1 when key was added. hash is hash(key).
    qsizetype add(QByteArrayView key, std::uint32_t hash, qsizetype position);
    qsizetype add(QByteArrayView key, qsizetype position) { return add(key, hash(key), position); }
    // Adds key as add() does, but where an equal key is there, returns its
    // position for the caller to read or change.
    qsizetype *addOrFind(QByteArrayView key, std::uint32_t hash, qsizetype position);
    // The position of the key equal to key, or -1.
    qsizetype find(QByteArrayView key) const;

private:
    struct Key
    {
        QByteArrayView bytes;
        qsizetype position;
    };
    std::uint32_t lookUp(QByteArrayView key, std::uint32_t hash) const;

    KeyIndex m_index;
    std::vector<Key> m_keys;
};

} // namespace glossmere
