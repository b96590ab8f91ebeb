#include "nativefile.h"

#include <utility>

// What NativeFile is on every system; the system calls are in
// nativefile_posix.cpp and nativefile_windows.cpp.

namespace glossmere {

NativeFile::~NativeFile()
{
    close();
}

int NativeFile::release()
{
    return std::exchange(m_handle, -1);
}

bool NativeFile::openForReading(const QString &path, NativeError *error)
{
    return openExisting(path, false, error);
}

bool NativeFile::openForUpdate(const QString &path, NativeError *error)
{
    return openExisting(path, true, error);
}

} // namespace glossmere
