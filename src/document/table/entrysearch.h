#pragma once

#include "entrycolumns.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <compare>
#include <functional>
#include <optional>

namespace glossmere {

class EntryTable;

// A text to find in the keys and texts of the entry table, ignoring letter
// case by the code page's letters, or matching it exactly.
//
// The table's bytes are searched as they are stored: the search text is
// encoded and folded once, and the cells are compared to it byte by byte
// through the page's fold table (a table that folds nothing when the case
// must match, so both searches run the same loop). No cell is ever decoded, so a search that
// finds nothing in a million entries reads the table's bytes once.
//
// Matches are counted the way a reader counts them: in table order, each
// entry's key before its text, left to right within a cell, never
// overlapping ("aa" is twice in "aaaa"). Next and previous walk the same
// matches, so "3 of 17" always agrees with where Next goes.
class EntrySearch
{
public:
    // Where a match starts: the entry's position, the column
    // (EntryColumns) and the byte offset in the cell, which is also the
    // offset of the character shown (the code page has one byte a character).
    struct Position
    {
        qsizetype entry = 0;
        int column = EntryColumns::KeyColumn;
        qsizetype offset = 0;
        friend auto operator<=>(const Position &, const Position &) = default;
    };
    struct Match
    {
        Position position;
        qsizetype length = 0;
    };

    explicit EntrySearch(QStringView text = {}, bool matchCase = false);

    bool isEmpty() const { return m_empty; }
    bool matchesCase() const { return m_matchCase; }
    // The text's bytes as the page holds them, length() of them a match.
    qsizetype length() const { return m_folded.size(); }
    // Position of the first character of the text that the code page
    // cannot hold, or -1. Such a text is in no file: it finds nothing.
    qsizetype unencodableAt() const { return m_unencodableAt; }

    // The first match at or after from, going on from the first entry when
    // there is none up to the end.
    std::optional<Match> next(const EntryTable &table, Position from) const;
    // The last match before before, going on from the last entry when there
    // is none back to the first.
    std::optional<Match> previous(const EntryTable &table, Position before) const;
    // The matches in the entries first .. last - 1.
    qsizetype count(const EntryTable &table, qsizetype first, qsizetype last) const;
    // The matches of place's entry that come before place.
    qsizetype countBefore(const EntryTable &table, Position place) const;

    // Calls visit(match) for every match in the entries first .. last - 1,
    // in order, until it returns false; returns whether it never did.
    bool visitMatches(const EntryTable &table, qsizetype first, qsizetype last,
                      const std::function<bool(const Match &)> &visit) const;

private:
    template <typename Visit> class Scan;
    template <typename Visit>
    bool scan(const EntryTable &table, qsizetype first, qsizetype last, Visit &visit) const;
    bool matchesNothing() const { return m_empty || m_unencodableAt >= 0; }
    qsizetype find(QByteArrayView cell, qsizetype from) const;
    qsizetype firstFrom(QByteArrayView cell, qsizetype from) const;
    qsizetype countIn(QByteArrayView cell, qsizetype bound) const;

    QByteArray m_folded;                     // the text, encoded and folded
    std::array<unsigned char, 256> m_fold{}; // the page's folding, or none
    // The bytes that fold to the text's first byte, when there are few.
    std::array<unsigned char, 4> m_firsts{};
    int m_firstCount = 0;
    qsizetype m_unencodableAt = -1;
    bool m_empty = true;
    bool m_matchCase = false;
};

} // namespace glossmere
