#pragma once

#include "cellstore.h"
#include "unsetallocator.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace glossmere {

// The cells of every entry of the entry table, by id: where its key and its
// text are in the cell store.
//
// An entry read from a file has its text on its line, one blank after its
// key: its record is 8 bytes, the key's offset and length and the text's
// length, which is half of two whole cells and is most of what a table
// holds besides the file. A record that cannot be told so (a cell set by an
// edit, a key of 16 KiB or more, a text of 64 KiB or more) keeps its cells
// whole in a second list, the 8 bytes naming its place there.
class RecordStore
{
public:
    using Cell = CellStore::Cell;
    using Id = std::uint32_t;

    struct Record
    {
        Cell key;
        Cell text;
    };

    std::size_t size() const { return m_packed.size(); }
    void reserve(std::size_t count);
    void clear();
    std::size_t memoryUsage() const;
    // The bytes the next push() may take besides what the store holds (a
    // list that grows is copied, old and new side by side).
    std::size_t growthBytes() const;
    // The first record, for advice on how its memory will be used.
    void *data() { return m_packed.data(); }

    Record at(Id id) const;
    // Takes what the next set() could allocate, so that a step that calls
    // it fails here, before it changes anything.
    void reserveEdit();
    // Allocates nothing after reserveEdit().
    void set(Id id, const Record &record);
    // Adds a record with the next id.
    void push(const Record &record);
    // Makes the store, which must be empty, count records long, which hold
    // nothing yet: each is to be set by setPacked() before anything else
    // reads or sets it (it costs no pass over the memory).
    void resizeForFill(std::size_t count);
    // Sets the record of id, which is packed or not set yet, when the new
    // one packs, and returns whether it did; else makes it blank. Never
    // allocates, so that threads can set records of different ids at once.
    bool setPacked(Id id, const Record &record);
    // Removes the records from id count on.
    void truncate(std::size_t count);

    // Calls visit(Cell &) on both cells of every record and stores what it
    // made of them.
    template <typename Visit> void forEachCell(Visit &&visit);

private:
    static constexpr std::uint64_t wideFlag = std::uint64_t(1) << 63;
    static constexpr int keyLengthBits = 14;
    static constexpr int textLengthBits = 16;

    static bool pack(const Record &record, std::uint64_t &packed);
    static Record unpack(std::uint64_t packed);
    static bool isWide(std::uint64_t packed) { return (packed & wideFlag) != 0; }
    static std::size_t wideIndex(std::uint64_t packed) { return std::size_t(packed & 0xFFFFFFFFu); }
    std::uint64_t addWide(const Record &record);
    void pushWide(const Record &record);

    std::vector<std::uint64_t, UnsetAllocator<std::uint64_t>> m_packed; // by id
    std::vector<Record> m_wide;
    std::vector<std::uint32_t> m_freeWide;
};

// Inline, as a file's reading calls them for every entry.
inline bool RecordStore::pack(const Record &record, std::uint64_t &packed)
{
    const Cell &key = record.key;
    const Cell &text = record.text;
    if (key.length >> keyLengthBits != 0 || text.length >> textLengthBits != 0)
        return false;
    // An empty cell's offset says nothing: an empty key is put where the
    // text starts.
    const std::uint64_t keyOffset = key.length == 0 && text.length > 0 ? text.offset : key.offset;
    std::uint64_t gap = 0;
    if (text.length > 0) {
        const std::uint64_t after = keyOffset + key.length;
        if (text.offset == after + 1)
            gap = 1;
        else if (text.offset != after)
            return false;
    }
    packed = keyOffset | std::uint64_t(key.length) << 32 | gap << (32 + keyLengthBits) |
             std::uint64_t(text.length) << (33 + keyLengthBits);
    return true;
}

inline RecordStore::Record RecordStore::unpack(std::uint64_t packed)
{
    const auto keyOffset = std::uint32_t(packed);
    const auto keyLength = std::uint32_t(packed >> 32) & ((1u << keyLengthBits) - 1);
    const auto gap = std::uint32_t(packed >> (32 + keyLengthBits)) & 1u;
    const auto textLength =
        std::uint32_t(packed >> (33 + keyLengthBits)) & ((1u << textLengthBits) - 1);
    return {{keyOffset, keyLength}, {keyOffset + keyLength + gap, textLength}};
}

inline RecordStore::Record RecordStore::at(Id id) const
{
    const std::uint64_t packed = m_packed[id];
    return isWide(packed) ? m_wide[wideIndex(packed)] : unpack(packed);
}

inline bool RecordStore::setPacked(Id id, const Record &record)
{
    if (pack(record, m_packed[id]))
        return true;
    m_packed[id] = 0; // an empty key and text
    return false;
}

inline void RecordStore::push(const Record &record)
{
    std::uint64_t packed;
    if (pack(record, packed))
        m_packed.push_back(packed);
    else
        pushWide(record);
}

template <typename Visit> void RecordStore::forEachCell(Visit &&visit)
{
    for (Id id = 0; id < m_packed.size(); ++id) {
        Record record = at(id);
        visit(record.key);
        visit(record.text);
        set(id, record);
    }
}

} // namespace glossmere
