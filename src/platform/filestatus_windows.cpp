#include "filestatus.h"

#include "windowspaths.h"

#include <windows.h>

namespace glossmere::FileStatus {

std::optional<FileIdentity> identity(const QString &path)
{
    // A device's name ("nul.fxt") would open the device.
    if (WindowsPaths::namesReservedDevice(path))
        return std::nullopt;
    // Opened for no access at all: reading the attributes needs none, and
    // another program holding the file open is not disturbed.
    const HANDLE file = CreateFileW(WindowsPaths::native(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool known = GetFileInformationByHandle(file, &information);
    // The change time, which no program can set; FAT has none (0).
    FILE_BASIC_INFO basic = {};
    const bool changeKnown =
        GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    FileIdentity identity;
    identity.device = information.dwVolumeSerialNumber;
    identity.file = (std::uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    identity.size = static_cast<std::int64_t>((std::uint64_t(information.nFileSizeHigh) << 32) |
                                              information.nFileSizeLow);
    const std::uint64_t ticks = (std::uint64_t(information.ftLastWriteTime.dwHighDateTime) << 32) |
                                information.ftLastWriteTime.dwLowDateTime;
    identity.modified = static_cast<std::int64_t>(ticks * 100); // 100 ns ticks
    if (changeKnown)
        identity.changed = static_cast<std::int64_t>(basic.ChangeTime.QuadPart * 100);
    return identity;
}

} // namespace glossmere::FileStatus
