#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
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

    // Runs check just before the content goes into place (before the first
    // byte written over the file itself), under a lock that other saves of
    // Glossmere's programs to the file wait for, and held until the content
    // is in place. check refuses by throwing; the old file stays as it was.
    // For a save that must not replace what another program wrote since the
    // file was read.
    void setCheck(std::function<void()> check);

    // How the content gets into place; one of the two ways above.
    class Way;

private:
    std::unique_ptr<Way> m_way;
};

} // namespace glossmere
