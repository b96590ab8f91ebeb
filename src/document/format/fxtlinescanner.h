#pragma once

#include <QByteArrayView>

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

    // The next line, or false at the end of the content.
    bool next(Line &line);
    // The number of lines of content, as next() counts them.
    static qsizetype lineCount(QByteArrayView content);

private:
    QByteArrayView m_content;
    qsizetype m_position = 0;
    qsizetype m_nextLf = -1; // offset of the next LF at or after m_position, or size
    qsizetype m_number = 0;
};

} // namespace glossmere
