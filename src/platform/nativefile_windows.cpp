#include "nativefile.h"

#include "disksync.h"

#include <QDir>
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
    return QDir::toNativeSeparators(path).toStdWString();
}

HANDLE osHandle(int fd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

void setErrno(NativeError *error, int code)
{
    if (!error)
        return;
    error->cause = code == EACCES || code == EPERM ? NativeError::Denied
                   : code == ENAMETOOLONG          ? NativeError::NameTooLong
                                                   : NativeError::Other;
    error->text = QString::fromLocal8Bit(std::strerror(code));
}

void setLastError(NativeError *error, DWORD code)
{
    if (!error)
        return;
    error->cause = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION
                       ? NativeError::Denied
                   : code == ERROR_FILENAME_EXCED_RANGE ? NativeError::NameTooLong
                                                        : NativeError::Other;
    error->text = qt_error_string(int(code));
}

void setText(NativeError *error, const QString &text)
{
    if (error)
        *error = NativeError{NativeError::Other, text};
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
    int fd = -1;
    const int access = forWriting ? _O_RDWR : _O_RDONLY;
    if (const errno_t code =
            ::_wsopen_s(&fd, name.c_str(), access | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0)) {
        setErrno(error, code);
        return false;
    }
    m_handle = fd;
    // A pipe or a device (NUL, CON, COM1) opens like a file; only a file
    // on a disk holds a content.
    if (::GetFileType(osHandle(fd)) != FILE_TYPE_DISK) {
        setText(error, notRegularFileText());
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
    if (::MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    setLastError(error, ::GetLastError());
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

} // namespace glossmere
