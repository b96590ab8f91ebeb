#pragma once

#include <QString>

namespace glossmere {

// Forces the data written through a file handle onto the disk.
class DiskSync
{
public:
    // handle is the native handle of QFileDevice::handle(). Returns false
    // and the system's text for the error when the data could not be synced.
    static bool sync(int handle, QString *errorText);
};

} // namespace glossmere
