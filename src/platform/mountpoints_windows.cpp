#include "mountpoints.h"

namespace glossmere {

bool MountPoints::isMountedOn(const QString &)
{
    // Windows mounts volumes on folders only, never on a file.
    return false;
}

} // namespace glossmere
