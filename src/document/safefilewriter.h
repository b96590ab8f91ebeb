#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

namespace glossmere {

// Replaces a file's content without ever destroying the old one.
//
// Where it can, it writes the bytes to a temporary file beside the old one,
// gives it the old file's owner, group and mode, and renames it into the
// old one's place once every byte is on the disk. Where the new file cannot
// be made the old one (the file has other hard links, an owner or group the
// saver may not give away, a folder that takes no new files or keeps its
// files from being replaced, something mounted on it), it writes over the
// file itself, and only once a copy of the old content is on the disk
// (beside the file, or in the user's cache folder); a failure writes that
// content back. Either way a save that fails leaves the old file as it was,
// and nothing beside it.
//
// Only regular files are written: a folder, a FIFO or a device is refused
// before anything is written. A symbolic link is followed: the file it
// leads to gets the content, the link stays.
//
// Open it, write the content in pieces, then commit(); a writer destroyed
// before commit() leaves the old file alone.
class SafeFileWriter
{
public:
    explicit SafeFileWriter(const QString &path);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    void write(QByteArrayView bytes);
    void commit();

    // How the content gets into place; one of the two ways above.
    class Way;

private:
    std::unique_ptr<Way> m_way;
};

} // namespace glossmere
