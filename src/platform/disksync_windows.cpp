/*
 * Flushes a C runtime descriptor's data to disk through _commit, giving the system's text on
 * failure.
 */
#include "disksync.h"

#include <cerrno>
#include <cstring>
#include <io.h>

namespace glossmere {

bool DiskSync::sync(int handle, QString *errorText)
{
    if (::_commit(handle) == 0)
        return true;
    if (errorText)
        *errorText = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace glossmere
