/*
 * Swaps a path's extension for ".fxt", counting only a dot after the last separator, so "a.b/c"
 * becomes "a.b/c.fxt".
 */
#include "fxtfilename.h"

#include <algorithm>

namespace glossmere {

QString FxtFileName::withFxtExtension(const QString &path)
{
    const qsizetype component =
        std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'), path.lastIndexOf(u':')});
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString stem = dot > component ? path.left(dot) : path;
    return stem + QStringLiteral(".fxt");
}

} // namespace glossmere
