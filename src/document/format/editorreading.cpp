#include "editorreading.h"

namespace glossmere {

EditorReading::EditorReading(QByteArrayView content) : m_content(content)
{
    const qsizetype nul = content.indexOf('\0');
    if (nul >= 0) {
        m_content = content.first(nul);
        m_hasNul = true;
    }
}

std::size_t EditorReading::entryBound() const
{
    return static_cast<std::size_t>(FxtLineScanner::countLineFeeds(m_content)) + 1;
}

qsizetype EditorReading::nulLine() const
{
    if (!m_hasNul)
        return 0;
    // The last line before the NUL byte, unless that ends with a break (or
    // there is none): then the line after it.
    qsizetype number = 1;
    FxtLineScanner scanner(m_content);
    FxtLineScanner::Line raw;
    while (scanner.next(raw))
        number = raw.next > raw.end ? raw.number + 1 : raw.number;
    return number;
}

qsizetype EditorReading::lineOfEntry(qsizetype entry) const
{
    FxtLineScanner scanner(m_content);
    FxtLineScanner::Line raw;
    while (scanner.next(raw)) {
        if (FxtFormat::parse(m_content, raw.start, raw.end).kind == FxtFormat::Line::Entry && entry-- == 0)
            return raw.number;
    }
    return 0;
}

} // namespace glossmere
