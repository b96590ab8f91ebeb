/*
 * Flushes a descriptor's data to disk through fdatasync, giving the system's text on failure.
 */
#include "disksync.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace glossmere {

bool DiskSync::sync(int handle, QString *errorText)
{
    int result;
    // Repeated while a signal interrupts it (EINTR).
    do {
        result = ::fdatasync(handle);
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    if (errorText)
        *errorText = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace glossmere
