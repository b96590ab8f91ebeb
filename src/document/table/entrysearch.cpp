#include "entrysearch.h"

#include "codepage.h"
#include "entrytable.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace glossmere {

EntrySearch::EntrySearch(QStringView text, bool matchCase)
    : m_empty(text.isEmpty()), m_matchCase(matchCase)
{
    if (matchCase) {
        for (int byte = 0; byte < 256; ++byte)
            m_fold[std::size_t(byte)] = static_cast<unsigned char>(byte);
    } else {
        m_fold = CodePage::foldTable();
    }
    const std::optional<QByteArray> encoded = CodePage::encode(text);
    if (!encoded) {
        m_unencodableAt = CodePage::firstUnencodable(text);
        return;
    }
    m_folded = *encoded;
    const auto &fold = m_fold;
    for (char &c : m_folded)
        c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
    if (m_folded.isEmpty())
        return;
    // The bytes that fold to the first one; more than a few and the word
    // at a time look-up is not worth it (the bytes are then compared one
    // by one).
    const auto first = static_cast<unsigned char>(m_folded.front());
    for (int byte = 0; byte < 256; ++byte) {
        if (fold[byte] != first)
            continue;
        if (m_firstCount == int(m_firsts.size())) {
            m_firstCount = 0;
            break;
        }
        m_firsts[m_firstCount++] = static_cast<unsigned char>(byte);
    }
}

namespace {

constexpr std::uint64_t everyByte(unsigned char byte)
{
    return 0x0101010101010101ull * byte;
}

// A bit set in the top of each byte of word that is zero, and perhaps in
// bytes above a zero byte too (a borrow): each one is checked anyway.
constexpr std::uint64_t zeroBytes(std::uint64_t word)
{
    return (word - everyByte(1)) & ~word & everyByte(0x80);
}

} // namespace

// The first place at or after from where the text stands in cell, folded.
//
// The places that may start a match are those whose byte folds to the
// text's first byte: one or two bytes of the page (a letter in both cases,
// three for the Greek sigma, the byte alone when the case must match). They are looked for eight
// bytes at a time; only where one stands is the rest compared.
qsizetype EntrySearch::find(QByteArrayView cell, qsizetype from) const
{
    const qsizetype length = m_folded.size();
    const qsizetype end = cell.size() - length; // the last place a match may start
    if (from > end)
        return -1;
    const auto &fold = m_fold;
    const auto *bytes = reinterpret_cast<const unsigned char *>(cell.data());
    const auto *text = reinterpret_cast<const unsigned char *>(m_folded.constData());
    auto matchesAt = [&](qsizetype i) {
        qsizetype j = 0;
        while (j < length && fold[bytes[i + j]] == text[j])
            ++j;
        return j == length;
    };
    qsizetype i = from;
    if (std::endian::native == std::endian::little && m_firstCount > 0) {
        for (; i + 8 <= end + 1; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            std::uint64_t candidates = 0;
            for (int k = 0; k < m_firstCount; ++k)
                candidates |= zeroBytes(word ^ everyByte(m_firsts[k]));
            while (candidates) {
                const qsizetype at = i + std::countr_zero(candidates) / 8;
                if (matchesAt(at))
                    return at;
                candidates &= candidates - 1;
            }
        }
    }
    for (; i <= end; ++i) {
        if (fold[bytes[i]] == text[0] && matchesAt(i))
            return i;
    }
    return -1;
}

// The first of the cell's matches (left to right, not overlapping) that
// starts at or after from. A place where the text stands is no match when
// it overlaps the match before it.
qsizetype EntrySearch::firstFrom(QByteArrayView cell, qsizetype from) const
{
    qsizetype at = find(cell, 0);
    while (at >= 0 && at < from)
        at = find(cell, at + m_folded.size());
    return at;
}

// How many of the cell's matches start before bound.
qsizetype EntrySearch::countIn(QByteArrayView cell, qsizetype bound) const
{
    qsizetype count = 0;
    for (qsizetype at = find(cell, 0); at >= 0 && at < bound; at = find(cell, at + m_folded.size()))
        ++count;
    return count;
}

// The cells of consecutive entries that lie one after the other in the
// content the table was read from are searched as one run of bytes: one
// search over the file's bytes instead of a start and an end for each of
// two million short cells. A place found in the run counts when it lies
// whole inside one cell; the bytes between cells (blanks, line breaks,
// comments, cells edited since) find nothing. Other cells are searched one
// by one, in order with the runs.
template <typename Visit> class EntrySearch::Scan
{
public:
    Scan(const EntrySearch &search, QByteArrayView content, Visit &visit)
        : m_search(search), m_content(content), m_visit(visit), m_length(search.m_folded.size())
    {
        m_run.reserve(runCells);
    }

    // Takes the entry's cells; false once the visit is done.
    bool add(qsizetype entry, QByteArrayView key, QByteArrayView text)
    {
        return addCell(entry, 0, key) && addCell(entry, 1, text);
    }

    bool finish() { return flush(); }

private:
    static constexpr std::size_t runCells = 4096;

    struct Cell
    {
        qsizetype entry;
        int column;
        const char *begin;
        const char *end;
    };

    bool inContent(QByteArrayView cell) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(cell.data());
        const auto base = reinterpret_cast<std::uintptr_t>(m_content.data());
        return at >= base &&
               at + std::uintptr_t(cell.size()) <= base + std::uintptr_t(m_content.size());
    }

    bool addCell(qsizetype entry, int column, QByteArrayView cell)
    {
        if (cell.size() < m_length)
            return true; // too short to hold a match
        if (!inContent(cell))
            return flush() && searchAlone(entry, column, cell);
        const bool follows =
            !m_run.empty() && std::less_equal<const char *>()(m_run.back().end, cell.data());
        if ((!m_run.empty() && !follows) || m_run.size() == runCells) {
            if (!flush())
                return false;
        }
        m_run.push_back({entry, column, cell.data(), cell.data() + cell.size()});
        return true;
    }

    bool searchAlone(qsizetype entry, int column, QByteArrayView cell)
    {
        for (qsizetype at = m_search.find(cell, 0); at >= 0;
             at = m_search.find(cell, at + m_length)) {
            if (!m_visit(Match{{entry, column, at}, m_length}))
                return false;
        }
        return true;
    }

    bool flush()
    {
        if (m_run.empty())
            return true;
        const char *begin = m_run.front().begin;
        const QByteArrayView bytes(begin, m_run.back().end - begin);
        std::size_t cell = 0;
        qsizetype from = 0;
        bool going = true;
        for (qsizetype at = m_search.find(bytes, from); at >= 0 && going;
             at = m_search.find(bytes, from)) {
            const char *place = begin + at;
            // The cells that end before the match would end cannot hold it,
            // nor the ones before them.
            while (cell < m_run.size() && m_run[cell].end < place + m_length)
                ++cell;
            if (cell == m_run.size())
                break;
            const Cell &in = m_run[cell];
            if (place < in.begin) {
                from = in.begin - begin; // in the bytes between two cells
                continue;
            }
            going = m_visit(Match{{in.entry, in.column, place - in.begin}, m_length});
            from = at + m_length;
        }
        m_run.clear();
        return going;
    }

    const EntrySearch &m_search;
    QByteArrayView m_content;
    Visit &m_visit;
    qsizetype m_length;
    std::vector<Cell> m_run;
};

template <typename Visit>
bool EntrySearch::scan(const EntryTable &table, qsizetype first, qsizetype last, Visit &visit) const
{
    if (matchesNothing())
        return true;
    Scan<Visit> scan(*this, table.readContent(), visit);
    const bool all = table.visitForward(
        first, last, [&](qsizetype entry, QByteArrayView key, QByteArrayView text) {
            return scan.add(entry, key, text);
        });
    return all && scan.finish();
}

bool EntrySearch::visitMatches(const EntryTable &table, qsizetype first, qsizetype last,
                               const std::function<bool(const Match &)> &visit) const
{
    return scan(table, first, last, visit);
}

std::optional<EntrySearch::Match> EntrySearch::next(const EntryTable &table, Position from) const
{
    if (matchesNothing() || table.isEmpty())
        return std::nullopt;
    const qsizetype entries = table.entryCount();
    if (from.entry < 0 || from.entry >= entries)
        from = {};
    std::optional<Match> found;
    // From the place to the end of its entry, on to the last entry, then
    // from the first: a match found there in from's own entry lies before
    // from, or the first part had found it.
    table.visitForward(
        from.entry, from.entry + 1, [&](qsizetype entry, QByteArrayView key, QByteArrayView text) {
            const QByteArrayView cells[] = {key, text};
            for (int column = from.column; column < EntryColumns::columnCount && !found; ++column) {
                const qsizetype at =
                    firstFrom(cells[column], column == from.column ? from.offset : 0);
                if (at >= 0)
                    found = Match{{entry, column, at}, m_folded.size()};
            }
            return false;
        });
    const auto first = [&](const Match &match) {
        found = match;
        return false;
    };
    if (!found)
        visitMatches(table, from.entry + 1, entries, first);
    if (!found)
        visitMatches(table, 0, from.entry + 1, first);
    return found;
}

std::optional<EntrySearch::Match> EntrySearch::previous(const EntryTable &table,
                                                        Position before) const
{
    if (matchesNothing() || table.isEmpty())
        return std::nullopt;
    const qsizetype entries = table.entryCount();
    if (before.entry < 0 || before.entry >= entries)
        before = {entries, 0, 0}; // before the end
    std::optional<Match> found;
    const auto last = [&](const Match &match) {
        found = match;
        return true;
    };
    // The last match before the place in its own entry; else the last one
    // of the entries before it, a block of entries at a time going back;
    // then from the last entry back to the place's entry.
    visitMatches(table, before.entry, before.entry + 1, [&](const Match &match) {
        if (!(match.position < before))
            return false;
        found = match;
        return true;
    });
    constexpr qsizetype block = 16384;
    for (qsizetype end = before.entry; !found && end > 0; end -= block)
        visitMatches(table, std::max<qsizetype>(0, end - block), end, last);
    for (qsizetype end = entries; !found && end > before.entry; end -= block)
        visitMatches(table, std::max(before.entry, end - block), end, last);
    return found;
}

qsizetype EntrySearch::count(const EntryTable &table, qsizetype first, qsizetype last) const
{
    qsizetype count = 0;
    auto counted = [&](const Match &) {
        ++count;
        return true;
    };
    scan(table, first, last, counted);
    return count;
}

qsizetype EntrySearch::countBefore(const EntryTable &table, Position place) const
{
    if (matchesNothing())
        return 0;
    qsizetype count = 0;
    table.visitForward(place.entry, place.entry + 1,
                       [&](qsizetype, QByteArrayView key, QByteArrayView text) {
                           count = place.column == EntryColumns::KeyColumn
                                       ? countIn(key, place.offset)
                                       : countIn(key, key.size()) + countIn(text, place.offset);
                           return false;
                       });
    return count;
}

} // namespace glossmere
