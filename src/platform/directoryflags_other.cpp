#include "directoryflags.h"

namespace glossmere {

bool DirectoryFlags::forbidsReplacing(const QString &)
{
    // Only Linux file systems have append-only folders.
    return false;
}

} // namespace glossmere
