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

FxtLineScanner::Breaks FxtLineScanner::countBreaks(QByteArrayView content)
{
    // Blocks of a fixed size, counted into a byte each: the compiler makes
    // the inner loop a few vector compares and adds, where a loop over the
    // whole content (std::count) is compiled byte by byte. A CR is lone
    // unless the byte after it is an LF. A block is as long as its count of
    // breaks can be in a byte, and a whole number of vectors. The block of
    // a NUL byte is counted again byte by byte, up to it.
    constexpr int block = 240;
    const char *data = content.data();
    const qsizetype size = content.size();
    qsizetype lineFeeds = 0; // locals, not members: the bytes read may alias what is written
    qsizetype lone = 0;
    qsizetype at = 0;
    for (; at + block < size; at += block) { // the byte after a block's last is in the next
        unsigned char lineFeedsIn = 0;
        unsigned char loneIn = 0;
        unsigned char nulIn = 0;
        for (int i = 0; i < block; ++i) {
            lineFeedsIn += data[at + i] == '\n';
            loneIn += (data[at + i] == '\r') & (data[at + i + 1] != '\n');
            nulIn |= data[at + i] == '\0';
        }
        if (nulIn)
            break;
        lineFeeds += lineFeedsIn;
        lone += loneIn;
    }
    for (; at < size; ++at) {
        if (data[at] == '\0')
            return {lineFeeds, lone, at};
        lineFeeds += data[at] == '\n';
        lone += data[at] == '\r' && (at + 1 == size || data[at + 1] != '\n');
    }
    return {lineFeeds, lone, -1};
}

} // namespace glossmere
