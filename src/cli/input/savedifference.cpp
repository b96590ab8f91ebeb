#include "savedifference.h"

#include "fxtformat.h"
#include "fxtlinescanner.h"

#include <algorithm>

namespace glossmere {

qsizetype SaveDifference::firstDifference(const EntryTable &table, QByteArrayView content)
{
    qsizetype offset = 0;
    qsizetype difference = -1;
    FxtFormat::serialize(table, [&](QByteArrayView piece) {
        if (difference >= 0)
            return;
        const QByteArrayView old =
            content.sliced(offset, std::min(piece.size(), content.size() - offset));
        const auto at = std::mismatch(old.begin(), old.end(), piece.begin()).first;
        if (at != old.end() || old.size() < piece.size())
            difference = offset + (at - old.begin());
        offset += piece.size();
    });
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
