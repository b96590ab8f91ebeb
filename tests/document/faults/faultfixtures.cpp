/*
 * Builds the scenery for the file fault tests: a temporary folder holding one known file, guards
 * that change permissions, inode flags, the file size limit, the environment, mounts or the
 * SIGALRM handler and undo it in their destructors, and helpers that work with the preloaded fault
 * shim. The shim is found through its exported symbols with dlsym and armed through environment
 * variables that it reads at each call. runUnprivileged forks, becomes nobody and sends an Outcome
 * back through a pipe with QDataStream. FailingDevice hands out bytes in pieces and fails after a
 * set count.
 */
#include "faultfixtures.h"

#include "faultshim.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace glossmere {

namespace {

// Each FolderWithFile keeps its file at <temporary folder>/folder/old.fxt; folder(), path() and
// filePath() build on these two names.
const QString folderName = QStringLiteral("folder");
const QString fileName = QStringLiteral("old.fxt");

// The C library's message for an errno value, decoded from the local 8-bit encoding.
QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// True only when the open, a write of every byte and the flush all succeed; a short write counts
// as a failure.
bool writeWhole(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

} // namespace

// The steps run in order and stop at the first failure: the subfolder needs the temporary folder,
// and the file needs the subfolder.
FolderWithFile::FolderWithFile(const QByteArray &oldContent, const QString &base)
    : m_dir(QDir(base.isEmpty() ? QDir::tempPath() : base)
                .filePath(QStringLiteral("tst_filefaults-XXXXXX"))),
      m_oldContent(oldContent)
{
    // The user nobody must reach the folder to be stopped by its own bits.
    m_valid = m_dir.isValid() && ::chmod(nativePath(m_dir.path()), 0755) == 0 &&
              QDir(m_dir.path()).mkdir(folderName) && writeWhole(path(), oldContent);
}

QString FolderWithFile::folder() const
{
    return m_dir.filePath(folderName);
}

QString FolderWithFile::path() const
{
    return filePath(fileName);
}

QString FolderWithFile::filePath(const QString &name) const
{
    return QDir(folder()).filePath(name);
}

// A file that cannot be opened gives a marker text instead of bytes, so a comparison with
// oldContent fails and shows the reason.
QByteArray FolderWithFile::content() const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot be read: " + file.errorString().toLocal8Bit() + ">";
    return file.readAll();
}

// Hidden and system entries are listed so that a leftover from a failed save is seen; a folder as
// it should be gives just old.fxt.
QStringList FolderWithFile::entries() const
{
    return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot);
}

// If stat fails, m_valid stays false and the destructor changes nothing. The mask keeps the
// permission, setuid, setgid and sticky bits and drops the type bits, so 0100644 becomes 0644.
ScopedMode::ScopedMode(const QString &path, mode_t mode) : m_path(path)
{
    struct stat status;
    if (::stat(nativePath(path), &status) != 0)
        return;
    m_oldMode = status.st_mode & 07777;
    m_valid = ::chmod(nativePath(path), mode) == 0;
}

ScopedMode::~ScopedMode()
{
    if (m_valid)
        ::chmod(nativePath(m_path), m_oldMode);
}

ScopedInodeFlag::ScopedInodeFlag(const QString &path, int flag) : m_path(path), m_flag(flag)
{
    m_valid = change(true);
}

ScopedInodeFlag::~ScopedInodeFlag()
{
    if (m_valid)
        change(false);
}

// Opens read-only, which works for folders too, and non-blocking, so a fifo does not stall the
// open. Reads the flags and sets or clears only m_flag, keeping the other bits.
bool ScopedInodeFlag::change(bool on)
{
    const int fd = ::open(nativePath(m_path), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_errorText = systemText(errno);
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | m_flag : flags & ~m_flag;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // errno is taken before close(), which could change it.
    if (!done)
        m_errorText = systemText(errno);
    ::close(fd);
    return done;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &m_oldLimit) != 0)
        return;
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_oldLimit;
    // The soft limit cannot exceed the hard one; when bytes is larger, the clamped value differs
    // and m_valid stays false without setrlimit. With bytes 4096 and no hard limit, the soft limit
    // becomes 4096.
    limit.rlim_cur = std::min(bytes, m_oldLimit.rlim_max);
    m_valid = limit.rlim_cur == bytes && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
    std::signal(SIGXFSZ, m_oldHandler);
}

ScopedEnvironment::ScopedEnvironment(const char *name, const QByteArray &value) : m_name(name)
{
    qputenv(name, value);
}

// Unsets the variable instead of restoring it, so a value set before construction is gone
// afterwards.
ScopedEnvironment::~ScopedEnvironment()
{
    qunsetenv(m_name);
}

namespace {

// Moves this process into a mount namespace of its own, once, in which the
// mounts do not propagate to the system's.
QString privateMountNamespace()
{
    // A function-local static is initialised once, so unshare() runs at most once per process and
    // later calls get the same text; empty means success. Making "/" private recursively keeps
    // later mounts from propagating out.
    static const QString problem = []() -> QString {
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("unshare(CLONE_NEWNS): ") + systemText(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("making the mounts private: ") + systemText(errno);
        return {};
    }();
    return problem;
}

} // namespace

ScopedTmpfs::ScopedTmpfs(qint64 size)
    : m_dir(QDir(QDir::tempPath()).filePath(QStringLiteral("tst_filefaults-tmpfs-XXXXXX")))
{
    if (!m_dir.isValid()) {
        m_errorText = QStringLiteral("no temporary folder to mount on");
        return;
    }
    m_errorText = privateMountNamespace();
    if (!m_errorText.isEmpty())
        return;
    // With size 65536 the options are "size=65536,mode=0755"; the mode lets nobody enter the
    // mount.
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0755";
    m_mounted = ::mount("tmpfs", nativePath(m_dir.path()), "tmpfs", MS_NOSUID | MS_NODEV,
                        options.constData()) == 0;
    if (!m_mounted)
        m_errorText = QStringLiteral("mount -t tmpfs: ") + systemText(errno);
}

ScopedTmpfs::~ScopedTmpfs()
{
    // MNT_DETACH unmounts even while something is still open there. m_dir is destroyed after this
    // body, so it removes the bare mount point.
    if (m_mounted)
        ::umount2(nativePath(m_dir.path()), MNT_DETACH);
}

ScopedBindMount::ScopedBindMount(const QString &source, const QString &target) : m_target(target)
{
    m_errorText = privateMountNamespace();
    if (!m_errorText.isEmpty())
        return;
    m_mounted = ::mount(nativePath(source), nativePath(target), nullptr, MS_BIND, nullptr) == 0;
    if (!m_mounted)
        m_errorText = QStringLiteral("mount --bind: ") + systemText(errno);
}

ScopedBindMount::~ScopedBindMount()
{
    if (m_mounted)
        ::umount2(nativePath(m_target), MNT_DETACH);
}

qint64 ScopedTmpfs::freeSpace() const
{
    struct statvfs status;
    if (::statvfs(nativePath(m_dir.path()), &status) != 0)
        return -1;
    // Blocks free to unprivileged users times the fragment size: 16 blocks of 4096 bytes give
    // 65536.
    return qint64(status.f_bavail) * qint64(status.f_frsize);
}

bool faultShimLoaded()
{
    // RTLD_DEFAULT searches every loaded object, so the marker is found only when the shim is in
    // the process.
    return ::dlsym(RTLD_DEFAULT, FaultShim::loadedMarker) != nullptr;
}

int faultsInjected()
{
    const auto *count = static_cast<const int *>(::dlsym(RTLD_DEFAULT, FaultShim::injectedCounter));
    // Reads the shim's counter through its address; -1 when the shim is absent.
    return count ? *count : -1;
}

// Resetting the shim's counter makes call count from here: with call 2, the second fdatasync()
// after construction fails. Without the shim only the variables are set.
ScopedSyncFault::ScopedSyncFault(int call, bool andLater)
{
    if (auto *calls = static_cast<int *>(::dlsym(RTLD_DEFAULT, FaultShim::callCounter)))
        *calls = 0;
    qputenv(FaultShim::failFdatasyncCall, QByteArray::number(call));
    if (andLater)
        qputenv(FaultShim::failFdatasyncLater, "1");
}

ScopedSyncFault::~ScopedSyncFault()
{
    qunsetenv(FaultShim::failFdatasyncCall);
    qunsetenv(FaultShim::failFdatasyncLater);
}

QString makeSpecialFile(const QString &path, SpecialFile kind)
{
    const QByteArray name = nativePath(path);
    switch (kind) {
    case SpecialFile::Fifo:
        return ::mkfifo(name, 0666) == 0 ? QString() : systemText(errno);
    case SpecialFile::NullDevice:
        return ::mknod(name, S_IFCHR | 0666, makedev(1, 3)) == 0 ? QString() : systemText(errno);
    case SpecialFile::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path needs room for the terminating zero, which the zeroed address supplies, so a
        // path of exactly that many bytes is refused.
        if (size_t(name.size()) >= sizeof address.sun_path)
            return QStringLiteral("the path is too long for a socket");
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return systemText(errno);
        // The socket file stays when the socket is closed.
        const bool bound =
            ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        const QString problem = bound ? QString() : systemText(errno);
        ::close(fd);
        return problem;
    }
    }
    return QStringLiteral("unknown kind");
}

mode_t fileType(const QString &path)
{
    struct stat status;
    // A fifo gives S_IFIFO; a symbolic link gives S_IFLNK, not its target's type.
    return ::lstat(nativePath(path), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot be read: " + file.errorString().toLocal8Bit() + ">";
    return file.readAll();
}

ScopedCacheFolder::ScopedCacheFolder()
    : m_dir(QDir(QDir::tempPath()).filePath(QStringLiteral("tst_filefaults-cache-XXXXXX")))
{
    // Whether the variable was set is kept apart from its value, so an empty but set variable is
    // restored as set.
    m_hadValue = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    m_oldValue = qgetenv("XDG_CACHE_HOME");
    if (m_dir.isValid() && setUsable(true))
        qputenv("XDG_CACHE_HOME", nativePath(m_dir.path()));
}

ScopedCacheFolder::~ScopedCacheFolder()
{
    setUsable(true); // to be removed
    if (m_hadValue)
        qputenv("XDG_CACHE_HOME", m_oldValue);
    else
        qunsetenv("XDG_CACHE_HOME");
}

bool ScopedCacheFolder::setUsable(bool usable)
{
    // 0555 removes every write bit but leaves the folder listable and enterable.
    return ::chmod(nativePath(m_dir.path()), usable ? 0777 : 0555) == 0;
}

QStringList ScopedCacheFolder::files() const
{
    QStringList found;
    QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found += QDir(m_dir.path()).relativeFilePath(it.next());
    return found;
}

ScopedWatchdog::ScopedWatchdog(unsigned seconds, const char *what)
{
    // The text is kept in a static because a capture-free lambda converts to a signal handler;
    // what must outlive the watchdog, and a newer watchdog replaces the text. The handler calls
    // only write() and _exit(), which are async-signal-safe.
    static const char *watched = nullptr;
    watched = what;
    std::signal(SIGALRM, [](int) {
        const char prefix[] = "FAIL! still blocked after the watchdog's time: ";
        [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, prefix, sizeof prefix - 1);
        n = ::write(STDERR_FILENO, watched, std::strlen(watched));
        n = ::write(STDERR_FILENO, "\n", 1);
        ::_exit(1);
    });
    ::alarm(seconds);
}

ScopedWatchdog::~ScopedWatchdog()
{
    ::alarm(0);
    std::signal(SIGALRM, SIG_DFL);
}

namespace {

QByteArray report(bool ran, const QString &text, qint64 entryCount)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The order ran, text, entryCount must match the reads in runUnprivileged.
    stream << ran << text << entryCount;
    return bytes;
}

void writeAll(int fd, const QByteArray &bytes)
{
    // Retries after EINTR and gives up on any other error, leaving a short report that the
    // parent's stream rejects.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        // Reads until end of file, which comes once every write end of the pipe is closed.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

QByteArray runAsNobody(const std::function<Outcome()> &action)
{
    // setgroups() and setgid() need root, so they must come before setuid(), which gives root up.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyId) != 0 || ::setuid(nobodyId) != 0)
        return report(false, QStringLiteral("cannot become the user nobody: ") + systemText(errno),
                      0);
    try {
        const Outcome outcome = action();
        return report(true, outcome.failure, outcome.entryCount);
    } catch (...) {
        return report(false, QStringLiteral("the action raised an unexpected exception"), 0);
    }
}

} // namespace

std::optional<Outcome> runUnprivileged(const std::function<Outcome()> &action, QString *problem)
{
    if (::geteuid() != 0)
        return action();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *problem = QStringLiteral("pipe: ") + systemText(errno);
        return std::nullopt;
    }
    // Flushing before fork() keeps buffered output from being written by both processes.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        writeAll(fds[1], runAsNobody(action));
        ::_exit(0);
    }
    ::close(fds[1]);
    const QByteArray bytes = child > 0 ? readAll(fds[0]) : QByteArray();
    ::close(fds[0]);
    int status = 0;
    // A child ended by a signal fails WIFEXITED and counts as not run to its end.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        *problem = QStringLiteral("the child process did not run to its end");
        return std::nullopt;
    }
    QDataStream stream(bytes);
    bool ran = false;
    Outcome outcome;
    stream >> ran >> outcome.failure >> outcome.entryCount;
    // A missing or truncated report leaves the stream in a failed state.
    if (stream.status() != QDataStream::Ok) {
        *problem = QStringLiteral("the child process sent no report");
        return std::nullopt;
    }
    if (!ran) {
        *problem = outcome.failure;
        return std::nullopt;
    }
    return outcome;
}

FailingDevice::FailingDevice(const QByteArray &bytes, const Behaviour &behaviour)
    : m_bytes(bytes), m_behaviour(behaviour)
{
}

qint64 FailingDevice::size() const
{
    // For a sequential device QIODevice::size() reports the bytes available; a random-access
    // device reports reportedSize, whatever m_bytes holds.
    return m_behaviour.sequential ? QIODevice::size() : m_behaviour.reportedSize;
}

// With 10 bytes, piece 3 and failAfter 5, reads return 3, then 2, then -1 with errorText. Without
// a fault, a read returns 0 once every byte has been delivered.
qint64 FailingDevice::readData(char *data, qint64 maxSize)
{
    qint64 left = m_bytes.size() - m_delivered;
    if (m_behaviour.failAfter >= 0) {
        if (m_delivered >= m_behaviour.failAfter) {
            setErrorString(m_behaviour.errorText);
            return -1;
        }
        left = std::min(left, m_behaviour.failAfter - m_delivered);
    }
    const qint64 n = std::min({maxSize, m_behaviour.piece, left});
    std::memcpy(data, m_bytes.constData() + m_delivered, size_t(n));
    m_delivered += n;
    return n;
}

qint64 FailingDevice::writeData(const char *, qint64)
{
    // Every write fails; the device is only read.
    return -1;
}

} // namespace glossmere
