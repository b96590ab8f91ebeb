#include "fxtlinescanner.h"

#include <algorithm>
#include <cstring>

namespace glossmere {

bool FxtLineScanner::next(Line &line)
{
    const qsizetype size = m_content.size();
    if (m_position >= size)
        return false;
    const char *data = m_content.data();

    // The next LF is looked up once and reused until it is passed, so that a
    // file with CR breaks only is not searched to its end for every line.
    if (m_nextLf < m_position) {
        const void *lf = std::memchr(data + m_position, '\n', static_cast<std::size_t>(size - m_position));
        m_nextLf = lf ? static_cast<const char *>(lf) - data : size;
    }
    const void *cr = std::memchr(data + m_position, '\r', static_cast<std::size_t>(m_nextLf - m_position));

    line.start = m_position;
    line.number = ++m_number;
    if (cr) {
        line.end = static_cast<const char *>(cr) - data;
        m_position = line.end + 1;
        if (m_position < size && data[m_position] == '\n')
            ++m_position;
    } else {
        line.end = m_nextLf;
        m_position = m_nextLf + 1;
    }
    line.next = std::min(m_position, size);
    return true;
}

qsizetype FxtLineScanner::lineCount(QByteArrayView content)
{
    FxtLineScanner scanner(content);
    Line line;
    while (scanner.next(line)) {
    }
    return line.number;
}

} // namespace glossmere
