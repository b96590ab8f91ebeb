#include "filestatus.h"

namespace glossmere {

bool FileIdentity::hasCoarseTimes() const
{
    // Times kept to the nanosecond (or 100 ns on Windows) land on a whole
    // 10 ms, exFAT's step, once in 10^5 writes; both of them at once is
    // what FAT, exFAT and a FUSE file system without times give.
    constexpr std::int64_t step = 10000000;
    return changed == 0 || (modified % step == 0 && changed % step == 0);
}

} // namespace glossmere
