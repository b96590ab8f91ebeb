#include "editorreading.h"

#include <algorithm>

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
    return static_cast<std::size_t>(breaks().lineBound());
}

const FxtLineScanner::Breaks &EditorReading::breaks() const
{
    if (!m_breaks)
        m_breaks = FxtLineScanner::countBreaks(m_content);
    return *m_breaks;
}

QList<EditorReading::Stretch> EditorReading::stretches(int count) const
{
    QList<Stretch> made;
    const qsizetype size = m_content.size();
    qsizetype from = 0;
    for (int i = 1; i < count && from < size; ++i) {
        // Just after the first LF at or past the share's end: a line that
        // ends at an LF ends there for the whole reading too, whatever
        // comes before the LF.
        const qsizetype lf = m_content.indexOf('\n', std::max(from, size / count * i));
        if (lf < 0 || lf + 1 >= size)
            break;
        made.append({from, lf + 1, {}});
        from = lf + 1;
    }
    made.append({from, size, {}});
    return made;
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
