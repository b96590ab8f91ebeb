#pragma once

#include <QString>

namespace glossmere {

// Where mounts lie.
class MountPoints
{
public:
    // Whether a file system or a bind mount is mounted on the existing file
    // at path: the file can then be written, but a rename over it fails
    // ("busy").
    static bool isMountedOn(const QString &path);
};

} // namespace glossmere
