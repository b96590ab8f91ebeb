/*
 * Fills a FileIdentity from stat, which follows symbolic links, joining the seconds and
 * nanoseconds of each time into one count.
 */
#include "filestatus.h"

#include <QFile>

#include <sys/stat.h>

namespace glossmere::FileStatus {

std::optional<FileIdentity> identity(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.file = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::int64_t>(status.st_size);
    // For example, 1 s and 500000000 ns make 1500000000; a signed 64-bit count of nanoseconds
    // holds times up to the year 2262.
    identity.modified =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    identity.changed =
        static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    return identity;
}

} // namespace glossmere::FileStatus
