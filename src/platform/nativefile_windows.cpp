#include "nativefile.h"

#include "disksync.h"
#include "windowspaths.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace glossmere {

namespace {

// Symbolic links followed before giving up, as POSIX systems do.
constexpr int maximumLinks = 40;
constexpr qint64 largestCall = 1 << 30; // _read() and _write() take an unsigned int
// The attributes a replacement takes over. Read-only is not among them: a
// read-only file is refused before it is replaced.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::wstring nativePath(const QString &path)
{
    return WindowsPaths::native(path);
}

HANDLE osHandle(int fd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

void setErrno(NativeError *error, int code)
{
    if (!error)
        return;
    error->cause = code == EACCES || code == EPERM   ? NativeError::Denied
                   : code == ENAMETOOLONG            ? NativeError::NameTooLong
                   : code == ENOSPC || code == EFBIG ? NativeError::NoRoom
                                                     : NativeError::Other;
    error->text = QString::fromLocal8Bit(std::strerror(code));
}

void setText(NativeError *error, const QString &text)
{
    if (error)
        *error = NativeError{NativeError::Other, text};
}

bool isInUse(DWORD code)
{
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

void setLastError(NativeError *error, DWORD code)
{
    // The system's own words for these ("The process cannot access the
    // file…", Wine's "Sharing violation") do not say that another program
    // has the file, which is what the user can act on; nor is it a lack of
    // permission.
    if (isInUse(code)) {
        setText(error, QStringLiteral("The file is being used by another program"));
        return;
    }
    if (!error)
        return;
    error->cause = code == ERROR_ACCESS_DENIED          ? NativeError::Denied
                   : code == ERROR_FILENAME_EXCED_RANGE ? NativeError::NameTooLong
                   : code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? NativeError::NoRoom
                                                                               : NativeError::Other;
    error->text = qt_error_string(int(code));
}

// A name such as "con.fxt" is a device in every folder: it is refused
// before the system is asked anything about it, which would open the
// device.
bool refuseReservedName(const QString &path, NativeError *error)
{
    if (!WindowsPaths::namesReservedDevice(path))
        return false;
    setText(error, WindowsPaths::reservedDeviceNameText(path));
    return true;
}

// Whether another program holds a lock on a part of the open file that
// keeps this one from reading it (forWriting: from writing it). Windows
// opens such a file and fails the read or the write later; asked at the
// open, the failure says why. A file system without locks holds none.
bool lockedByAnother(HANDLE handle, bool forWriting)
{
    OVERLAPPED whole{};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (forWriting ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (::LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &whole)) {
        ::UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole);
        return false;
    }
    return isInUse(::GetLastError());
}

// Why Windows refused with code to rename over path. It says "access
// denied" for a file that another program holds open as well, so the file
// tells which: one that cannot be opened for deleting because it is held
// is in use, and so is one that can be and is not read-only, for the
// refusal has no other cause left (the folder took the new file already).
DWORD whyNotReplaced(const std::wstring &path, DWORD code)
{
    if (code != ERROR_ACCESS_DENIED)
        return code;
    const HANDLE handle =
        ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : code;
    ::CloseHandle(handle);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY)
               ? ERROR_SHARING_VIOLATION
               : code;
}

NativeFileInfo infoOf(HANDLE handle)
{
    NativeFileInfo info;
    BY_HANDLE_FILE_INFORMATION data;
    if (!::GetFileInformationByHandle(handle, &data)) {
        info.kind = NativeFileInfo::Special; // a pipe or a device: it has none
        return info;
    }
    info.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? NativeFileInfo::Directory
                : ::GetFileType(handle) == FILE_TYPE_DISK          ? NativeFileInfo::Regular
                                                                   : NativeFileInfo::Special;
    info.size = (qint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    info.links = data.nNumberOfLinks;
    info.mode = data.dwFileAttributes & keptAttributes;
    return info;
}

QString randomName(const QString &prefix)
{
    // Letters of one case: Windows names ignore case.
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = prefix;
    for (int i = 0; i < 8; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return name;
}

} // namespace

bool NativeFile::openExisting(const QString &path, bool forWriting, NativeError *error)
{
    close();
    if (refuseReservedName(path, error))
        return false;
    const std::wstring name = nativePath(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        setLastError(error, ::GetLastError());
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        setErrno(error, EISDIR);
        return false;
    }
    // CreateFileW rather than the C runtime's open, which says "Permission
    // denied" for a file that another program holds.
    const HANDLE handle =
        ::CreateFileW(name.c_str(), forWriting ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        setLastError(error, ::GetLastError());
        return false;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                     _O_BINARY | (forWriting ? _O_RDWR : _O_RDONLY));
    if (fd < 0) {
        setErrno(error, errno);
        ::CloseHandle(handle);
        return false;
    }
    m_handle = fd;
    // A pipe or a device opens like a file; only a file on a disk holds a
    // content.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        setText(error, notRegularFileText());
        close();
        return false;
    }
    if (lockedByAnother(handle, forWriting)) {
        setLastError(error, ERROR_LOCK_VIOLATION);
        close();
        return false;
    }
    return true;
}

bool NativeFile::createUnique(const QString &folder, const QString &prefix, bool, QString *path,
                              NativeError *error)
{
    close();
    // Whom a new file lets in comes from its folder on Windows; there are
    // no permission bits to narrow.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = folder + QLatin1Char('/') + randomName(prefix);
        int fd = -1;
        const errno_t code = ::_wsopen_s(&fd, nativePath(candidate).c_str(),
                                         _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                         _SH_DENYNO, _S_IREAD | _S_IWRITE);
        if (code == 0) {
            m_handle = fd;
            *path = candidate;
            return true;
        }
        if (code != EEXIST) {
            setErrno(error, code);
            return false;
        }
    }
    setErrno(error, EEXIST);
    return false;
}

bool NativeFile::createUnnamed(const QString &, bool, NativeError *error)
{
    close();
    // A file without a name cannot be renamed into place on Windows.
    if (error)
        *error = NativeError{NativeError::Unsupported, QStringLiteral("Not supported")};
    return false;
}

bool NativeFile::nameUnique(const QString &, const QString &, QString *, NativeError *error)
{
    if (error)
        *error = NativeError{NativeError::Unsupported, QStringLiteral("Not supported")};
    return false;
}

NativeFileInfo NativeFile::info() const
{
    return infoOf(osHandle(m_handle));
}

qint64 NativeFile::read(char *data, qint64 size, NativeError *error)
{
    const int n = ::_read(m_handle, data, unsigned((std::min)(size, largestCall)));
    if (n < 0)
        setErrno(error, errno);
    return n;
}

qint64 NativeFile::readAt(qint64 offset, char *data, qint64 size, NativeError *error)
{
    // A read at an offset, which a handle opened without overlapping takes
    // as where to read, and leaves its position after.
    OVERLAPPED at{};
    at.Offset = DWORD(quint64(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(quint64(offset) >> 32);
    DWORD got = 0;
    if (::ReadFile(osHandle(m_handle), data, DWORD((std::min)(size, largestCall)), &got, &at))
        return qint64(got);
    const DWORD code = ::GetLastError();
    if (code == ERROR_HANDLE_EOF)
        return 0;
    setLastError(error, code);
    return -1;
}

qint64 NativeFile::write(const char *data, qint64 size, NativeError *error)
{
    const int n = ::_write(m_handle, data, unsigned((std::min)(size, largestCall)));
    if (n < 0)
        setErrno(error, errno);
    return n;
}

bool NativeFile::seek(qint64 position, NativeError *error)
{
    if (::_lseeki64(m_handle, position, SEEK_SET) >= 0)
        return true;
    setErrno(error, errno);
    return false;
}

bool NativeFile::resize(qint64 size, NativeError *error)
{
    if (const errno_t code = ::_chsize_s(m_handle, size)) {
        setErrno(error, code);
        return false;
    }
    return true;
}

bool NativeFile::sync(NativeError *error)
{
    QString text;
    if (DiskSync::sync(m_handle, &text)) // FlushFileBuffers
        return true;
    setText(error, text);
    return false;
}

bool NativeFile::setOwner(const NativeFileInfo &, NativeError *)
{
    // A new file gets the permissions its folder hands down; Windows has no
    // owner and group of the kind a save could keep.
    return true;
}

bool NativeFile::setMode(const NativeFileInfo &like, NativeError *error)
{
    FILE_BASIC_INFO basic{};
    // Zero times are left as they are; zero attributes would be too, so
    // "none" is said as FILE_ATTRIBUTE_NORMAL.
    basic.FileAttributes = like.mode != 0 ? like.mode : FILE_ATTRIBUTE_NORMAL;
    if (::SetFileInformationByHandle(osHandle(m_handle), FileBasicInfo, &basic, sizeof basic))
        return true;
    setLastError(error, ::GetLastError());
    return false;
}

bool NativeFile::close(NativeError *error)
{
    if (m_handle < 0)
        return true;
    if (::_close(std::exchange(m_handle, -1)) == 0)
        return true;
    setErrno(error, errno);
    return false;
}

NativeFileInfo NativeFile::info(const QString &path, NativeError *error)
{
    if (refuseReservedName(path, error))
        return {};
    // No access is asked for, so that what may not be read can still be
    // looked at; folders open only with backup semantics.
    const HANDLE handle =
        ::CreateFileW(nativePath(path).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            setLastError(error, code);
        return {};
    }
    const NativeFileInfo info = infoOf(handle);
    ::CloseHandle(handle);
    return info;
}

QString NativeFile::followLinks(const QString &path, NativeError *error)
{
    // Symbolic links and junctions, not shortcuts: a .lnk file is a file of
    // its own.
    QFileInfo current(path);
    for (int followed = 0; followed <= maximumLinks; ++followed) {
        if (!current.isSymbolicLink() && !current.isJunction())
            return current.filePath();
        current.setFile(current.isJunction() ? current.junctionTarget() : current.symLinkTarget());
    }
    setLastError(error, ERROR_CANT_RESOLVE_FILENAME);
    return {};
}

bool NativeFile::isWritable(const QString &path)
{
    return ::_waccess(nativePath(path).c_str(), 2) == 0;
}

bool NativeFile::replace(const QString &from, const QString &to, NativeError *error)
{
    // The data is flushed already (sync()); write-through returns only once
    // the rename is on the disk as well.
    const std::wstring target = nativePath(to);
    if (::MoveFileExW(nativePath(from).c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    setLastError(error, whyNotReplaced(target, ::GetLastError()));
    return false;
}

bool NativeFile::remove(const QString &path, NativeError *error)
{
    if (::DeleteFileW(nativePath(path).c_str()))
        return true;
    setLastError(error, ::GetLastError());
    return false;
}

QString NativeFile::notRegularFileText()
{
    return QStringLiteral("Not a regular file");
}

bool NativeFile::isProcessRunning(qint64 processId)
{
    if (processId <= 0 || processId > 0xFFFFFFFFLL)
        return false;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(processId));
    if (process == nullptr)
        return ::GetLastError() == ERROR_ACCESS_DENIED; // it runs, as another user
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}

} // namespace glossmere
