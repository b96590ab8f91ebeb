/*
 * Names the line of a byte offset by counting the LFs before it, clamped to the text; a CR before
 * the LF changes nothing.
 */
#include "textlines.h"

#include <algorithm>

namespace glossmere {

qsizetype TextLines::lineAt(QByteArrayView text, qsizetype offset)
{
    const QByteArrayView before = text.first(std::clamp<qsizetype>(offset, 0, text.size()));
    return 1 + std::count(before.begin(), before.end(), '\n');
}

} // namespace glossmere
