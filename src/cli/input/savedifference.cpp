#include "savedifference.h"

#include "entrytable.h"
#include "fxtformat.h"
#include "fxtlinescanner.h"

#include <algorithm>

namespace glossmere {

qsizetype SaveDifference::firstDifference(const EntryTable &table, QByteArrayView content)
{
    // What a save writes, piece by piece, compared without being made: a
    // cell that is the content's own bytes at that place, as in a formatted
    // file just read, is the same without a look at its bytes.
    qsizetype offset = 0;
    qsizetype difference = -1;
    const auto same = [&](QByteArrayView written) {
        const QByteArrayView old =
            content.sliced(offset, std::min(written.size(), content.size() - offset));
        if (old.data() != written.data() || old.size() < written.size()) {
            const auto at = std::mismatch(old.begin(), old.end(), written.begin()).first;
            if (at != old.end() || old.size() < written.size()) {
                difference = offset + (at - old.begin());
                return false;
            }
        }
        offset += written.size();
        return true;
    };
    FxtFormat::visitWritten(table, same);
    if (difference < 0 && offset < content.size())
        difference = offset; // the old content goes on
    return difference;
}

qsizetype SaveDifference::lineAt(QByteArrayView content, qsizetype offset)
{
    qsizetype number = 1;
    FxtLineScanner scanner(content);
    FxtLineScanner::Line line;
    while (scanner.next(line) && line.start <= offset)
        number = line.number;
    return number;
}

} // namespace glossmere
