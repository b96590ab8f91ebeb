#include "mountpoints.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace glossmere {

namespace {

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

bool statMount(const QString &path, struct statx *status)
{
    return ::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_STATX_SYNC_AS_STAT,
                   STATX_MNT_ID, status) == 0;
}

} // namespace

bool MountPoints::isMountedOn(const QString &path)
{
    struct statx file
    {
    };
    struct statx folder
    {
    };
    if (!statMount(path, &file) || !statMount(folderOf(path), &folder))
        return false; // the save itself says what is wrong with the path
    // A bind mount of a file of the same file system has the device of its
    // folder; only the mount ids tell them apart, where the kernel has them
    // (Linux 5.8).
    if ((file.stx_mask & folder.stx_mask & STATX_MNT_ID) != 0)
        return file.stx_mnt_id != folder.stx_mnt_id;
    return file.stx_dev_major != folder.stx_dev_major || file.stx_dev_minor != folder.stx_dev_minor;
}

} // namespace glossmere
