#pragma once

#include "fxtformat.h"
#include "fxtlinescanner.h"
#include "keyindex.h"

#include <QByteArrayView>

#include <array>
#include <cstdint>

namespace glossmere {

// The editor's reading of FXT content, line by line: what the reader fills
// the entry table with, what `fxt check` reports on and what every other
// reader of FXT files in this program goes by, so that they cannot disagree.
//
// A NUL byte ends the text: the reading sees only what comes before it.
// Every line is cut (FxtLineScanner), trimmed, classified and split at its
// first blank (FxtFormat::parse); the key of an entry line is cut at its
// first "=" and what is kept of it hashed, ignoring case, as the key index
// hashes it.
//
// The game reads the same lines by rules of its own: GameReading stands
// beside this reading, on the same line scanner, and takes each of its lines
// with this one's, so that the two are compared line for line.
class EditorReading
{
public:
    struct Line
    {
        FxtLineScanner::Line raw;     // where the line and its break are
        FxtFormat::Line parsed;       // trimmed, classified, split
        qsizetype equals = -1;        // of an entry's key: where its first "=" is, or -1
        std::uint32_t hash = 0;       // of the key before the "="; 0 when that is empty

        bool isEntry() const { return parsed.kind == FxtFormat::Line::Entry; }
        qsizetype number() const { return raw.number; }
        // The key as the table keeps it: before the first "=".
        qsizetype keptKeyLength() const { return equals < 0 ? parsed.keyLength : equals; }
    };

    explicit EditorReading(QByteArrayView content);

    // The bytes that are read: the content up to its first NUL byte.
    QByteArrayView content() const { return m_content; }
    bool hasNul() const { return m_hasNul; }
    // An upper bound of the number of entries, for reserving room.
    std::size_t entryBound() const;

    // Reads every line in order and calls visit(const Line &) for each.
    // The lines are visited in batches of a few: as each is read,
    // prefetch(hash) is called with the hash of an entry's key, so that the
    // caller can start fetching what its lookup of that key reads first;
    // the lookups of a batch then find it in the cache rather than waiting
    // for memory one by one. An exception from visit ends the reading.
    template <typename Prefetch, typename Visit>
    void read(Prefetch &&prefetch, Visit &&visit) const;
    template <typename Visit>
    void read(Visit &&visit) const
    {
        read([](std::uint32_t) {}, visit);
    }

    // The number of the line the NUL byte is on, counted as the reading
    // counts lines (0 when there is none).
    qsizetype nulLine() const;
    // The number of the line entry i (from 0) was read from, or 0.
    qsizetype lineOfEntry(qsizetype entry) const;

    static Line classify(QByteArrayView content, const FxtLineScanner::Line &raw);

private:
    static constexpr int batchSize = 16;

    QByteArrayView m_content;
    bool m_hasNul = false;
};

template <typename Prefetch, typename Visit>
void EditorReading::read(Prefetch &&prefetch, Visit &&visit) const
{
    std::array<Line, batchSize> batch;
    int pending = 0;
    FxtLineScanner scanner(m_content);
    FxtLineScanner::Line raw;
    while (scanner.next(raw)) {
        Line &line = batch[static_cast<std::size_t>(pending++)];
        line = classify(m_content, raw);
        if (line.hash != 0)
            prefetch(line.hash);
        if (pending == batchSize) {
            for (int i = 0; i < pending; ++i)
                visit(std::as_const(batch[static_cast<std::size_t>(i)]));
            pending = 0;
        }
    }
    for (int i = 0; i < pending; ++i)
        visit(std::as_const(batch[static_cast<std::size_t>(i)]));
}

} // namespace glossmere
