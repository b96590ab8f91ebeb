#include "mountpoints.h"

#include <QFile>

#include <sys/stat.h>

namespace glossmere {

bool MountPoints::isMountedOn(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0    ? QStringLiteral(".")
                           : slash == 0 ? QStringLiteral("/")
                                        : path.left(slash);
    struct stat file;
    struct stat parent;
    if (::stat(QFile::encodeName(path).constData(), &file) != 0 ||
        ::stat(QFile::encodeName(folder).constData(), &parent) != 0)
        return false; // the save itself says what is wrong with the path
    // These systems have no mount ids: a file mounted from another file
    // system shows by its device alone.
    return file.st_dev != parent.st_dev;
}

} // namespace glossmere
