#include "editorreading.h"

#include "parallelwork.h"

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

EditorReading::EditorReading(QByteArrayView content, int threads, QList<Stretch> &stretches)
    : m_content(content)
{
    stretches.clear();
    const qsizetype size = content.size();
    qsizetype from = 0;
    if (threads > 1) {
        // Just after the first LF past the middle: a line that ends at an
        // LF ends there for the whole reading too, whatever comes before.
        const qsizetype lf = content.indexOf('\n', size / 2);
        if (lf >= 0 && lf + 1 < size) {
            stretches.append({0, lf + 1, {}});
            from = lf + 1;
        }
    }
    stretches.append({from, size, {}});
    ParallelWork::run(stretches.size() > 1, [&](int i) {
        Stretch &stretch = stretches[i];
        stretch.breaks =
            FxtLineScanner::countBreaks(content.sliced(stretch.from, stretch.to - stretch.from));
    });
    // The first NUL byte ends the reading: the stretch it is in ends there,
    // and those after it are not read.
    FxtLineScanner::Breaks all;
    for (qsizetype i = 0; i < stretches.size(); ++i) {
        Stretch &stretch = stretches[i];
        all.lineFeeds += stretch.breaks.lineFeeds;
        all.loneCarriageReturns += stretch.breaks.loneCarriageReturns;
        if (stretch.breaks.nul >= 0) {
            stretch.to = stretch.from + stretch.breaks.nul;
            stretch.breaks.nul = -1;
            m_content = content.first(stretch.to);
            m_hasNul = true;
            stretches.resize(i + 1);
            break;
        }
    }
    m_breaks = all;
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
        if (FxtFormat::parse(m_content, raw.start, raw.end).kind == FxtFormat::Line::Entry &&
            entry-- == 0)
            return raw.number;
    }
    return 0;
}

} // namespace glossmere
