#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace glossmere {

// Which file a path names and its state: the same identity before and
// after means no program replaced or wrote the file in between (a write
// changes the size or the modification time; a save by another program
// that renames a new file into place changes the file's number).
//
// The modification time alone is not enough: exFAT keeps it to 10 ms or
// 2 s, a FAT through FUSE may never change it, and anyone may set it back
// (touch -r). The change time is the system's own, set at every write and
// never by a user; where it is missing or as coarse as the modification
// time, hasCoarseTimes() says so, and the caller compares the content too.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t file = 0; // inode, or the file index on Windows
    std::int64_t size = 0;
    std::int64_t modified = 0; // the last write, in nanoseconds
    std::int64_t changed = 0;  // the last change of content or attributes; 0 where unknown

    // Whether a write within the same second (or ever, on a file system
    // that keeps no times) may leave this identity as it was.
    bool hasCoarseTimes() const;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

namespace FileStatus {

// The identity of the file at path (links followed), or nothing when it
// cannot be had (there is no such file).
std::optional<FileIdentity> identity(const QString &path);

} // namespace FileStatus
} // namespace glossmere
