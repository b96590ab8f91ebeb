#pragma once

#include "fxtformat.h"
#include "fxtlinescanner.h"
#include "keyindex.h"

#include <QByteArrayView>

#include <QList>

#include <array>
#include <cstdint>
#include <optional>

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
        FxtLineScanner::Line raw; // where the line and its break are
        FxtFormat::Line parsed;   // trimmed, classified, split
        qsizetype equals = -1;    // of an entry's key: where its first "=" is, or -1
        std::uint32_t hash = 0;   // of the key before the "="; 0 when that is empty

        bool isEntry() const { return parsed.kind == FxtFormat::Line::Entry; }
        qsizetype number() const { return raw.number; }
        // The key as the table keeps it: before the first "=".
        qsizetype keptKeyLength() const { return equals < 0 ? parsed.keyLength : equals; }
    };

    // An entry line as the entry table takes it.
    struct Entry
    {
        qsizetype keyStart = 0;
        qsizetype keyLength = 0; // the whole key, with an "=" and what follows it
        qsizetype textStart = 0;
        qsizetype textLength = 0;
        qsizetype equals = -1;  // where the key's first "=" is, or -1
        std::uint32_t hash = 0; // of the key before the "="; 0 when that is empty
        qsizetype line = 0;
    };

    // A stretch of the lines: the bytes [from, to) of content(), from the
    // start of a line on, and the breaks they hold.
    struct Stretch
    {
        qsizetype from = 0;
        qsizetype to = 0;
        FxtLineScanner::Breaks breaks;
    };

    explicit EditorReading(QByteArrayView content);
    // The same reading, its lines cut into as many stretches as threads (1
    // or 2) of about the same size, just after LFs, each counted, the search
    // for the NUL byte too, on a thread of its own: so that each can be read
    // on a thread of its own then. Each holds the lines that the whole
    // reading has there, whatever their breaks; stretches receives them.
    EditorReading(QByteArrayView content, int threads, QList<Stretch> &stretches);

    // The bytes that are read: the content up to its first NUL byte.
    QByteArrayView content() const { return m_content; }
    bool hasNul() const { return m_hasNul; }
    // An upper bound of the number of entries, for reserving room.
    std::size_t entryBound() const;

    // Reads every line in order and calls visit(const Line &) for each.
    // A line is visited a few lines after it is read: as it is read,
    // prefetch(hash) is called with the hash of an entry's key, so that the
    // caller can start fetching what its lookup of that key reads first;
    // by the time of the lookup it is in the cache, rather than each lookup
    // waiting for memory in turn. An exception from visit ends the reading.
    template <typename Prefetch, typename Visit>
    void read(Prefetch &&prefetch, Visit &&visit) const;
    template <typename Visit> void read(Visit &&visit) const
    {
        read([](std::uint32_t) {}, visit);
    }
    // The same for the lines of a stretch whose breaks are counted, its
    // first line numbered firstLine: so that the stretches of a reading can
    // each be read so on a thread of its own.
    template <typename Prefetch, typename Visit>
    void read(const Stretch &stretch, qsizetype firstLine, Prefetch &&prefetch,
              Visit &&visit) const;
    // Reads the entry lines of a stretch whose breaks are counted, its first
    // line numbered firstLine, in order, and calls visit(const Entry &) for
    // each, as soon as it is read: what filling a table takes, without the
    // rest of each line's reading. Returns the number of lines the stretch
    // holds.
    template <typename Visit>
    qsizetype readEntries(const Stretch &stretch, qsizetype firstLine, Visit &&visit) const;

    // The number of the line the NUL byte is on, counted as the reading
    // counts lines (0 when there is none).
    qsizetype nulLine() const;
    // The number of the line entry i (from 0) was read from, or 0.
    qsizetype lineOfEntry(qsizetype entry) const;

    static Line classify(QByteArrayView content, const FxtLineScanner::Line &raw);

private:
    static constexpr std::size_t lookAhead = 16; // lines read before the first is visited

    template <typename Item, typename Make, typename Visit>
    static void visitAhead(Make &&make, Visit &&visit);

    const FxtLineScanner::Breaks &breaks() const;

    QByteArrayView m_content;
    bool m_hasNul = false;
    mutable std::optional<FxtLineScanner::Breaks> m_breaks; // of the whole content, once counted
};

// Inline: called for every line of a file.
inline EditorReading::Line EditorReading::classify(QByteArrayView content,
                                                   const FxtLineScanner::Line &raw)
{
    Line line;
    line.raw = raw;
    line.parsed = FxtFormat::parse(content, raw.start, raw.end, &line.equals);
    if (line.isEntry()) {
        const qsizetype kept = line.keptKeyLength();
        if (kept > 0)
            line.hash = KeyIndex::hashKey(content.sliced(line.parsed.keyStart, kept));
    }
    return line;
}

// A ring of the items made ahead: the slot an item goes into holds the one
// made lookAhead items before, which is visited first.
template <typename Item, typename Make, typename Visit>
void EditorReading::visitAhead(Make &&make, Visit &&visit)
{
    std::array<Item, lookAhead> ahead;
    std::size_t count = 0;
    for (Item made; make(made); ++count) {
        Item &slot = ahead[count % lookAhead];
        if (count >= lookAhead)
            visit(std::as_const(slot));
        slot = made;
    }
    for (std::size_t i = count > lookAhead ? count - lookAhead : 0; i < count; ++i)
        visit(std::as_const(ahead[i % lookAhead]));
}

template <typename Prefetch, typename Visit>
void EditorReading::read(Prefetch &&prefetch, Visit &&visit) const
{
    read(Stretch{0, m_content.size(), breaks()}, 1, prefetch, visit);
}

template <typename Prefetch, typename Visit>
void EditorReading::read(const Stretch &stretch, qsizetype firstLine, Prefetch &&prefetch,
                         Visit &&visit) const
{
    FxtLineScanner scanner(m_content.first(stretch.to), stretch.from, firstLine, &stretch.breaks);
    FxtLineScanner::Line raw;
    visitAhead<Line>(
        [&](Line &line) {
            if (!scanner.next(raw))
                return false;
            line = classify(m_content, raw);
            if (line.hash != 0)
                prefetch(line.hash);
            return true;
        },
        visit);
}

template <typename Visit>
qsizetype EditorReading::readEntries(const Stretch &stretch, qsizetype firstLine,
                                     Visit &&visit) const
{
    FxtLineScanner scanner(m_content.first(stretch.to), stretch.from, firstLine, &stretch.breaks);
    FxtLineScanner::Line raw;
    qsizetype lines = 0;
    while (scanner.next(raw)) {
        ++lines;
        const Line line = classify(m_content, raw);
        if (!line.isEntry())
            continue;
        const FxtFormat::Line &parsed = line.parsed;
        visit(Entry{parsed.keyStart, parsed.keyLength, parsed.textStart, parsed.textLength,
                    line.equals, line.hash, raw.number});
    }
    return lines;
}

} // namespace glossmere
