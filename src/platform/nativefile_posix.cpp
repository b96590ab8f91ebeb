#include "nativefile.h"

#include "disksync.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <utility>

namespace glossmere {

namespace {

// Symbolic links the system itself follows before it gives up (ELOOP).
constexpr int maximumLinks = 40;
// A single read() or write() moves at most this much on Linux anyway.
constexpr qint64 largestCall = 0x7FFFF000;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

void setError(NativeError *error, int code)
{
    if (!error)
        return;
    error->cause = code == EACCES || code == EPERM                     ? NativeError::Denied
                   : code == ENAMETOOLONG                              ? NativeError::NameTooLong
                   : code == ENOSPC || code == EDQUOT || code == EFBIG ? NativeError::NoRoom
                   : code == ENOSYS || code == EOPNOTSUPP              ? NativeError::Unsupported
                                                                       : NativeError::Other;
    error->text = systemText(code);
}

void setError(NativeError *error, const QString &text)
{
    if (error)
        *error = NativeError{NativeError::Other, text};
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

NativeFileInfo infoOf(const struct stat &status)
{
    NativeFileInfo info;
    info.kind = S_ISREG(status.st_mode)   ? NativeFileInfo::Regular
                : S_ISDIR(status.st_mode) ? NativeFileInfo::Directory
                                          : NativeFileInfo::Special;
    info.size = status.st_size;
    info.links = status.st_nlink;
    info.owner = status.st_uid;
    info.group = status.st_gid;
    info.mode = status.st_mode & 07777;
    return info;
}

QString randomName(const QString &prefix)
{
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = prefix;
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return name;
}

// Tries names of prefix and a few random characters in folder until make
// takes one (true), or fails otherwise than for a name already taken.
template <typename Make>
bool makeUnique(const QString &folder, const QString &prefix, QString *path, NativeError *error,
                Make make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = folder + QLatin1Char('/') + randomName(prefix);
        if (make(nativePath(candidate))) {
            *path = candidate;
            return true;
        }
        if (errno != EEXIST) {
            setError(error, errno);
            return false;
        }
    }
    setError(error, EEXIST);
    return false;
}

} // namespace

bool NativeFile::openExisting(const QString &path, bool forWriting, NativeError *error)
{
    close();
    // Without O_NONBLOCK, opening a FIFO waits for the other end and a
    // device may wait for its hardware; what is opened is looked at before
    // a byte is read.
    const int access = forWriting ? O_RDWR : O_RDONLY;
    int fd;
    do {
        fd = ::open(nativePath(path).constData(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int code = errno;
        // A socket does not open at all (ENXIO), which says nothing of what
        // is wrong with it.
        struct stat status;
        if (::stat(nativePath(path).constData(), &status) == 0 && !S_ISREG(status.st_mode) &&
            !S_ISDIR(status.st_mode))
            setError(error, notRegularFileText());
        else
            setError(error, code);
        return false;
    }
    m_handle = fd;
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        setError(error, errno);
        close();
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        setError(error, S_ISDIR(status.st_mode) ? systemText(EISDIR) : notRegularFileText());
        close();
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        setError(error, errno);
        close();
        return false;
    }
    return true;
}

bool NativeFile::createUnique(const QString &folder, const QString &prefix, bool ownerOnly,
                              QString *path, NativeError *error)
{
    close();
    const mode_t mode = ownerOnly ? 0600 : 0666; // the umask applies to the latter
    return makeUnique(folder, prefix, path, error, [&](const QByteArray &candidate) {
        int fd;
        do {
            fd = ::open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                        mode);
        } while (fd < 0 && errno == EINTR);
        m_handle = fd;
        return fd >= 0;
    });
}

bool NativeFile::createUnnamed(const QString &folder, bool ownerOnly, NativeError *error)
{
    close();
#ifdef O_TMPFILE
    // The name comes by /proc/self/fd (linkat with AT_EMPTY_PATH needs a
    // privilege): without /proc the file could never get one.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const mode_t mode = ownerOnly ? 0600 : 0666;
        int fd;
        do {
            fd = ::open(nativePath(folder).constData(), O_TMPFILE | O_RDWR | O_NOCTTY | O_CLOEXEC,
                        mode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            m_handle = fd;
            return true;
        }
        // Kernels and file systems without it say so in several ways.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            setError(error, errno);
            return false;
        }
    }
#else
    Q_UNUSED(folder);
    Q_UNUSED(ownerOnly);
#endif
    if (error)
        *error = NativeError{NativeError::Unsupported, systemText(EOPNOTSUPP)};
    return false;
}

bool NativeFile::nameUnique(const QString &folder, const QString &prefix, QString *path,
                            NativeError *error)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_handle);
    return makeUnique(folder, prefix, path, error, [&](const QByteArray &candidate) {
        return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(),
                        AT_SYMLINK_FOLLOW) == 0;
    });
}

NativeFileInfo NativeFile::info() const
{
    struct stat status;
    if (::fstat(m_handle, &status) != 0)
        return {};
    return infoOf(status);
}

qint64 NativeFile::read(char *data, qint64 size, NativeError *error)
{
    ssize_t n;
    do {
        n = ::read(m_handle, data, std::size_t(std::min(size, largestCall)));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        setError(error, errno);
    return n;
}

qint64 NativeFile::readAt(qint64 offset, char *data, qint64 size, NativeError *error)
{
    ssize_t n;
    do {
        n = ::pread(m_handle, data, std::size_t(std::min(size, largestCall)), off_t(offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        setError(error, errno);
    return n;
}

qint64 NativeFile::write(const char *data, qint64 size, NativeError *error)
{
    ssize_t n;
    do {
        n = ::write(m_handle, data, std::size_t(std::min(size, largestCall)));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        setError(error, errno);
    return n;
}

bool NativeFile::seek(qint64 position, NativeError *error)
{
    if (::lseek(m_handle, off_t(position), SEEK_SET) >= 0)
        return true;
    setError(error, errno);
    return false;
}

bool NativeFile::resize(qint64 size, NativeError *error)
{
    int result;
    do {
        result = ::ftruncate(m_handle, off_t(size));
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    setError(error, errno);
    return false;
}

bool NativeFile::sync(NativeError *error)
{
    QString text;
    if (DiskSync::sync(m_handle, &text))
        return true;
    setError(error, text);
    return false;
}

bool NativeFile::setOwner(const NativeFileInfo &like, NativeError *error)
{
    const NativeFileInfo now = info();
    if (now.owner == like.owner && now.group == like.group)
        return true; // nothing to ask for, and nothing to be refused
    if (::fchown(m_handle, uid_t(like.owner), gid_t(like.group)) == 0)
        return true;
    setError(error, errno);
    return false;
}

bool NativeFile::setMode(const NativeFileInfo &like, NativeError *error)
{
    if (::fchmod(m_handle, mode_t(like.mode & 07777)) == 0)
        return true;
    setError(error, errno);
    return false;
}

bool NativeFile::close(NativeError *error)
{
    if (m_handle < 0)
        return true;
    // Not repeated on EINTR: Linux has closed the descriptor all the same,
    // and another thread may have got its number since.
    const int result = ::close(std::exchange(m_handle, -1));
    if (result == 0 || errno == EINTR)
        return true;
    setError(error, errno);
    return false;
}

NativeFileInfo NativeFile::info(const QString &path, NativeError *error)
{
    struct stat status;
    if (::stat(nativePath(path).constData(), &status) == 0)
        return infoOf(status);
    if (errno != ENOENT)
        setError(error, errno);
    return {};
}

QString NativeFile::followLinks(const QString &path, NativeError *error)
{
    QString current = path;
    for (int followed = 0; followed <= maximumLinks; ++followed) {
        struct stat status;
        if (::lstat(nativePath(current).constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current; // what is missing or cannot be reached, the save reports
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length =
            ::readlink(nativePath(current).constData(), target.data(), std::size_t(target.size()));
        if (length < 0) {
            setError(error, errno);
            return {};
        }
        if (length >= target.size()) {
            setError(error, ENAMETOOLONG);
            return {};
        }
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        // A relative target is relative to the link's folder, which may
        // itself be reached through links: ".." in it is left to the system.
        current =
            next.startsWith(QLatin1Char('/')) ? next : folderOf(current) + QLatin1Char('/') + next;
    }
    setError(error, ELOOP);
    return {};
}

bool NativeFile::isWritable(const QString &path)
{
    // What the save may do, so the effective ids; immutable files and read-only
    // file systems refuse here too.
    return ::faccessat(AT_FDCWD, nativePath(path).constData(), W_OK, AT_EACCESS) == 0;
}

bool NativeFile::replace(const QString &from, const QString &to, NativeError *error)
{
    if (::rename(nativePath(from).constData(), nativePath(to).constData()) != 0) {
        setError(error, errno);
        return false;
    }
    // The new name lasts once the folder is on the disk. The file is
    // replaced whatever this says, so a failure is not reported: the old
    // content would not come back with it.
    const int folder =
        ::open(nativePath(folderOf(to)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool NativeFile::remove(const QString &path, NativeError *error)
{
    if (::unlink(nativePath(path).constData()) == 0)
        return true;
    setError(error, errno);
    return false;
}

QString NativeFile::notRegularFileText()
{
    return QStringLiteral("Not a regular file");
}

bool NativeFile::isProcessRunning(qint64 processId)
{
    if (processId <= 0 || processId > std::numeric_limits<pid_t>::max())
        return false;
    // EPERM: it runs, as another user.
    return ::kill(pid_t(processId), 0) == 0 || errno == EPERM;
}

} // namespace glossmere
