#pragma once

// Fixtures of the file fault tests: a folder to save into and check
// afterwards, guards that arm a fault and undo it, whatever the test does,
// and a device that breaks down while it is read.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/types.h>

#include <csignal>
#include <functional>
#include <optional>

namespace glossmere {

// A folder holding one file, old.fxt, with known bytes: after a save that
// failed it must hold that file, byte for byte, and nothing else. The folder
// lies in a temporary folder that others may enter.
class FolderWithFile
{
public:
    // base: where to make the temporary folder; empty for the system's.
    explicit FolderWithFile(const QByteArray &oldContent, const QString &base = {});

    bool isValid() const { return m_valid; }
    QString folder() const;
    QString path() const;
    QString filePath(const QString &name) const;
    QByteArray oldContent() const { return m_oldContent; }
    // What the folder holds now.
    QByteArray content() const;
    QStringList entries() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldContent;
    bool m_valid = false;
};

// Gives path other permission bits until destroyed.
class ScopedMode
{
public:
    ScopedMode(const QString &path, mode_t mode);
    ~ScopedMode();
    ScopedMode(const ScopedMode &) = delete;
    ScopedMode &operator=(const ScopedMode &) = delete;

    bool isValid() const { return m_valid; }

private:
    QString m_path;
    mode_t m_oldMode = 0;
    bool m_valid = false;
};

// Sets an inode flag (FS_IMMUTABLE_FL, FS_APPEND_FL: what chattr sets) on a
// file or folder until destroyed. Needs root and a file system that keeps
// the flags (ext4, xfs, btrfs; not tmpfs or overlay).
class ScopedInodeFlag
{
public:
    ScopedInodeFlag(const QString &path, int flag);
    ~ScopedInodeFlag();
    ScopedInodeFlag(const ScopedInodeFlag &) = delete;
    ScopedInodeFlag &operator=(const ScopedInodeFlag &) = delete;

    bool isValid() const { return m_valid; }
    QString errorText() const { return m_errorText; }

private:
    bool change(bool on);

    QString m_path;
    int m_flag;
    bool m_valid = false;
    QString m_errorText;
};

// Lowers the soft limit of the size of the files this process writes, with
// SIGXFSZ ignored so that a write past it fails with EFBIG instead of
// killing the process; restores both when destroyed.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit &) = delete;
    ScopedFileSizeLimit &operator=(const ScopedFileSizeLimit &) = delete;

    bool isValid() const { return m_valid; }

private:
    rlimit m_oldLimit{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_valid = false;
};

// Sets an environment variable (arming a fault of the shim) until destroyed.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
};

// A small tmpfs mounted on a temporary folder until destroyed, in a mount
// namespace of this process's own so that nothing outlives the test.
// Needs root (CAP_SYS_ADMIN).
class ScopedTmpfs
{
public:
    explicit ScopedTmpfs(qint64 size);
    ~ScopedTmpfs();
    ScopedTmpfs(const ScopedTmpfs &) = delete;
    ScopedTmpfs &operator=(const ScopedTmpfs &) = delete;

    bool isValid() const { return m_mounted; }
    QString errorText() const { return m_errorText; }
    QString path() const { return m_dir.path(); }
    // The bytes still free on it.
    qint64 freeSpace() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_errorText;
};

// Whether the fault shim is preloaded into this process.
bool faultShimLoaded();
// How many faults the shim has injected into this process so far.
int faultsInjected();

// Makes the fdatasync() call number call from now on fail (and every one
// after it with andLater) until destroyed. Needs the shim.
class ScopedSyncFault
{
public:
    ScopedSyncFault(int call, bool andLater);
    ~ScopedSyncFault();
    ScopedSyncFault(const ScopedSyncFault &) = delete;
    ScopedSyncFault &operator=(const ScopedSyncFault &) = delete;
};

// Files that hold no content.
enum class SpecialFile
{
    Fifo,
    Socket,
    NullDevice // a character device like /dev/null; needs root
};

// Makes one at path. Returns the system's text for a failure, or empty.
QString makeSpecialFile(const QString &path, SpecialFile kind);
// The type bits (S_IFMT) of what is at path itself, a link not followed;
// 0 when there is nothing.
mode_t fileType(const QString &path);
QByteArray contentOf(const QString &path);

// Gives XDG_CACHE_HOME, where a save in place may keep its copy of the old
// content, a folder of its own until destroyed. The user nobody may write
// it while it is usable.
class ScopedCacheFolder
{
public:
    ScopedCacheFolder();
    ~ScopedCacheFolder();
    ScopedCacheFolder(const ScopedCacheFolder &) = delete;
    ScopedCacheFolder &operator=(const ScopedCacheFolder &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    bool setUsable(bool usable);
    // The files anywhere under it (empty folders do not count).
    QStringList files() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldValue;
    bool m_hadValue = false;
};

// A bind mount of the file source on the file target until destroyed, in
// this process's own mount namespace. Needs root.
class ScopedBindMount
{
public:
    ScopedBindMount(const QString &source, const QString &target);
    ~ScopedBindMount();
    ScopedBindMount(const ScopedBindMount &) = delete;
    ScopedBindMount &operator=(const ScopedBindMount &) = delete;

    bool isValid() const { return m_mounted; }
    QString errorText() const { return m_errorText; }

private:
    QString m_target;
    bool m_mounted = false;
    QString m_errorText;
};

// Ends the process with a message naming what when it is still running
// after seconds, so that code that blocks fails the test instead of
// stalling the run until its time-out.
class ScopedWatchdog
{
public:
    ScopedWatchdog(unsigned seconds, const char *what);
    ~ScopedWatchdog();
    ScopedWatchdog(const ScopedWatchdog &) = delete;
    ScopedWatchdog &operator=(const ScopedWatchdog &) = delete;
};

// What a read or a save run by runUnprivileged came to.
struct Outcome
{
    QString failure; // the DocumentError's message, or empty
    qint64 entryCount = 0;
};

// Permission bits do not stop root: as root, runs action in a forked child
// that has become the user nobody and reports back through a pipe; runs it
// in this process otherwise. Returns nullopt, with *problem set, when the
// child could not run or become nobody.
std::optional<Outcome> runUnprivileged(const std::function<Outcome()> &action, QString *problem);
// The user and group runUnprivileged becomes.
constexpr uid_t nobodyId = 65534;

// A device that hands out its bytes in pieces and breaks down after
// failAfter of them (-1: never), reporting errorText. Random-access devices
// report reportedSize as their size, which may be more than they deliver.
class FailingDevice : public QIODevice
{
public:
    struct Behaviour
    {
        bool sequential = false;
        qint64 reportedSize = 0;
        qint64 piece = 1;
        qint64 failAfter = -1;
        QString errorText;
    };

    FailingDevice(const QByteArray &bytes, const Behaviour &behaviour);

    bool isSequential() const override { return m_behaviour.sequential; }
    qint64 size() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray m_bytes;
    Behaviour m_behaviour;
    qint64 m_delivered = 0;
};

} // namespace glossmere
