#include "fxtlinescanner.h"

namespace glossmere {

qsizetype FxtLineScanner::lineCount(QByteArrayView content)
{
    FxtLineScanner scanner(content);
    Line line;
    while (scanner.next(line)) {
    }
    return line.number;
}

qsizetype FxtLineScanner::countLineFeeds(QByteArrayView content)
{
    // Blocks of a fixed size, counted into a byte each: the compiler makes
    // the inner loop a few vector compares and adds, where a loop over the
    // whole content (std::count) is compiled byte by byte.
    constexpr qsizetype block = 64;
    const char *data = content.data();
    const qsizetype size = content.size();
    qsizetype count = 0;
    qsizetype at = 0;
    for (; at + block <= size; at += block) {
        unsigned char inBlock = 0;
        for (qsizetype i = 0; i < block; ++i)
            inBlock += data[at + i] == '\n' ? 1 : 0;
        count += inBlock;
    }
    for (; at < size; ++at)
        count += data[at] == '\n' ? 1 : 0;
    return count;
}

} // namespace glossmere
