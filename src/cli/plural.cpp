#include "plural.h"

namespace glossmere {

// Only exactly 1 takes the singular: 0 gives "0 entries".
QString Plural::count(qsizetype n, const char *one, const char *many)
{
    return QString::number(n) + u' ' + QLatin1String(n == 1 ? one : many);
}

} // namespace glossmere
