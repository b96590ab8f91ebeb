#pragma once

#include <QString>
#include <QtGlobal>

namespace glossmere {

// A failed call: the system's text for it, and what kind of failure it was
// where the caller takes another way for it.
struct NativeError
{
    enum Cause
    {
        Other,
        // The system refused for lack of permission (EACCES, EPERM).
        Denied,
        // A name too long for the file system.
        NameTooLong,
        // No room for the bytes: the disk or the user's quota is full, or
        // the file at its size limit.
        NoRoom,
        // What the system or the file system does not offer (a file
        // without a name; owners and modes on FAT through FUSE: ENOSYS,
        // EOPNOTSUPP).
        Unsupported
    };
    Cause cause = Other;
    QString text;
};

// What a path leads to, its symbolic links followed.
struct NativeFileInfo
{
    enum Kind
    {
        Missing,
        Regular,
        Directory,
        // A FIFO, a device, a socket: nothing that holds a file's content.
        Special
    };
    Kind kind = Missing;
    qint64 size = 0;
    quint64 links = 0;
    // Where the system has them: the owner, the group and the permission
    // bits with set-user-ID, set-group-ID and sticky (07777). Elsewhere the
    // file attributes a replacement must take over.
    uint owner = 0;
    uint group = 0;
    uint mode = 0;
};

// A file opened by the system's own calls, for the steps of a safe save
// that QFile has no word for: opening without waiting on a FIFO, a new
// file of a unique short name, owner and mode, truncation, rename.
//
// The handle is a C runtime descriptor on every system, so that DiskSync
// and QFile::open(int) take it.
class NativeFile
{
public:
    NativeFile() = default;
    ~NativeFile();
    NativeFile(const NativeFile &) = delete;
    NativeFile &operator=(const NativeFile &) = delete;

    bool isOpen() const { return m_handle >= 0; }
    int handle() const { return m_handle; }
    // Gives up the handle, which the caller now closes.
    int release();

    // Opens an existing regular file for reading. A FIFO or a device is
    // opened without waiting for a writer or for the device, and refused.
    bool openForReading(const QString &path, NativeError *error);
    // The same for reading and writing, without truncating it.
    bool openForUpdate(const QString &path, NativeError *error);
    // Creates a file in folder under a name of its own (prefix and a few
    // random characters), for reading and writing. With ownerOnly only its
    // owner may read it; else it gets the permissions of a new file.
    bool createUnique(const QString &folder, const QString &prefix, bool ownerOnly, QString *path,
                      NativeError *error);
    // The same without a name, where the system can make such a file in
    // folder (cause Unsupported where not): a crash before nameUnique()
    // leaves nothing behind.
    bool createUnnamed(const QString &folder, bool ownerOnly, NativeError *error);
    // Gives a file made by createUnnamed() a name of its own in folder, as
    // createUnique() would.
    bool nameUnique(const QString &folder, const QString &prefix, QString *path,
                    NativeError *error);

    NativeFileInfo info() const;
    // Return the bytes moved, 0 at the end of the file, -1 on failure. A
    // call may move fewer bytes than asked.
    qint64 read(char *data, qint64 size, NativeError *error);
    // The same from offset on, whatever the file's position (which it may
    // move): threads can read parts of one file at once.
    qint64 readAt(qint64 offset, char *data, qint64 size, NativeError *error);
    qint64 write(const char *data, qint64 size, NativeError *error);
    bool seek(qint64 position, NativeError *error);
    bool resize(qint64 size, NativeError *error);
    bool sync(NativeError *error);
    // Gives the file the owner and group of like (Denied where the saver
    // may not), then like's mode. Check info() afterwards: a system may
    // drop a bit it was asked for without failing.
    bool setOwner(const NativeFileInfo &like, NativeError *error);
    bool setMode(const NativeFileInfo &like, NativeError *error);
    // Closes the file; the last chance for the system to report a failed
    // write.
    bool close(NativeError *error = nullptr);

    // What path leads to; kind Missing when nothing is there (error stays
    // empty), a failure only when the system cannot tell.
    static NativeFileInfo info(const QString &path, NativeError *error);
    // The file path leads to through its symbolic links; path itself when
    // it is none. Empty on a failure, such as a loop of links.
    static QString followLinks(const QString &path, NativeError *error);
    // Whether this process may write the existing file at path.
    static bool isWritable(const QString &path);
    // Renames from to to, replacing what is at to, and makes it last.
    static bool replace(const QString &from, const QString &to, NativeError *error);
    static bool remove(const QString &path, NativeError *error = nullptr);
    // The system's text for a path that leads to what is not a file.
    static QString notRegularFileText();
    // Whether a process with this id still runs on this machine.
    static bool isProcessRunning(qint64 processId);

private:
    bool openExisting(const QString &path, bool forWriting, NativeError *error);

    int m_handle = -1;
};

} // namespace glossmere
