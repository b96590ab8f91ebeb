#pragma once

#include "bytesearch.h"

#include <QByteArrayView>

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

    // What breaks a text holds: its LFs, and its CRs that stand anywhere but
    // before an LF (line breaks of their own). It has at most one line
    // more than both. A NUL byte ends the text they are counted in.
    struct Breaks
    {
        qsizetype lineFeeds = 0;
        qsizetype loneCarriageReturns = 0;
        qsizetype nul = -1; // where the first NUL byte is, or -1

        qsizetype lineBound() const { return lineFeeds + loneCarriageReturns + 1; }
    };

    explicit FxtLineScanner(QByteArrayView content) : m_content(content) {}
    // The lines of content from offset from on, which must start a line,
    // numbered from firstNumber. breaks, when given, are those of the
    // content from there on: without a lone CR, the lines are cut at their
    // LFs alone, which memchr finds faster than a look for two bytes.
    FxtLineScanner(QByteArrayView content, qsizetype from, qsizetype firstNumber,
                   const Breaks *breaks = nullptr)
        : m_content(content), m_position(from), m_number(firstNumber - 1),
          m_lineFeedsOnly(breaks && breaks->loneCarriageReturns == 0)
    {
    }

    // The next line, or false at the end of the content.
    bool next(Line &line);
    // The number of lines of content, as next() counts them.
    static qsizetype lineCount(QByteArrayView content);
    // The breaks of content up to its first NUL byte, at the speed of
    // memory.
    static Breaks countBreaks(QByteArrayView content);

private:
    QByteArrayView m_content;
    qsizetype m_position = 0;
    qsizetype m_number = 0;
    bool m_lineFeedsOnly = false;
};

inline bool FxtLineScanner::next(Line &line)
{
    const qsizetype size = m_content.size();
    if (m_position >= size)
        return false;
    const char *data = m_content.data();
    qsizetype end;
    if (m_lineFeedsOnly) {
        const void *lf = std::memchr(data + m_position, '\n', std::size_t(size - m_position));
        if (lf) {
            // Every CR is followed by an LF: a line ends there or just before.
            end = static_cast<const char *>(lf) - data;
            line.start = m_position;
            line.end = end > m_position && data[end - 1] == '\r' ? end - 1 : end;
            line.number = ++m_number;
            line.next = m_position = end + 1;
            return true;
        }
        end = size;
    } else {
        end = ByteSearch::first<'\n', '\r'>(data + m_position, data + size) - data;
    }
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
