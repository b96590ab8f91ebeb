#pragma once

#include <QByteArrayView>

#include <bit>
#include <cstdint>
#include <cstring>

namespace glossmere {

// Cuts text into lines. A line ends at CR LF, at LF alone or at CR alone
// (so LF CR is two line breaks); a last line without a break is a line too.
class FxtLineScanner
{
public:
    struct Line
    {
        qsizetype start = 0;  // offset of the line's first byte
        qsizetype end = 0;    // offset just past its last byte, before the break
        qsizetype next = 0;   // offset just past the break: the next line's start
        qsizetype number = 0; // from 1
    };

    explicit FxtLineScanner(QByteArrayView content) : m_content(content) {}
    // The lines of content from offset from on, which must start a line,
    // numbered from firstNumber.
    FxtLineScanner(QByteArrayView content, qsizetype from, qsizetype firstNumber)
        : m_content(content), m_position(from), m_number(firstNumber - 1)
    {
    }

    // The next line, or false at the end of the content.
    bool next(Line &line);
    // The number of lines of content, as next() counts them.
    static qsizetype lineCount(QByteArrayView content);
    // The number of LF bytes in content, at the speed of memory.
    static qsizetype countLineFeeds(QByteArrayView content);
    // The first CR or LF at or after from, or end.
    static const char *findBreak(const char *from, const char *end);

private:
    QByteArrayView m_content;
    qsizetype m_position = 0;
    qsizetype m_number = 0;
};

inline const char *FxtLineScanner::findBreak(const char *from, const char *end)
{
    // Eight bytes a step: a byte equal to LF or CR is a zero byte of the
    // word XORed with it, which the bit trick below marks exactly (its high
    // bit, no other). The lines are short: this is faster than two calls of
    // memchr, one for each byte, at every line.
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    const auto zeroBytes = [](std::uint64_t x) { return ~(((x & low7) + low7) | x | low7); };
    const char *at = from;
    for (; end - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        const std::uint64_t found = zeroBytes(word ^ ('\n' * ones)) | zeroBytes(word ^ ('\r' * ones));
        if (found != 0) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(found)
                                                                       : std::countl_zero(found);
            return at + bit / 8;
        }
    }
    while (at < end && *at != '\n' && *at != '\r')
        ++at;
    return at;
}

inline bool FxtLineScanner::next(Line &line)
{
    const qsizetype size = m_content.size();
    if (m_position >= size)
        return false;
    const char *data = m_content.data();
    const qsizetype end = findBreak(data + m_position, data + size) - data;
    line.start = m_position;
    line.end = end;
    line.number = ++m_number;
    qsizetype next = end;
    if (end < size) {
        // A CR takes the LF after it into its break.
        next = end + (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1);
    }
    line.next = next;
    m_position = next;
    return true;
}

} // namespace glossmere
