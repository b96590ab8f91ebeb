#include "savelock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace glossmere {

namespace {

int openForLocking(const QByteArray &path)
{
    // Read access is enough for flock(); a file its owner may only write
    // is opened for writing. Neither truncates, and the caller has made
    // sure it is a regular file.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    return fd >= 0 ? fd : ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
}

} // namespace

SaveLock::~SaveLock()
{
    unlock();
}

// The file itself is locked, not a lock file beside it: the folder may take
// no new files, and a lock file left by a crash would need cleaning up.
// flock() rather than fcntl(): its lock belongs to this descriptor, and the
// save closing its own descriptor of the same file does not drop it.
bool SaveLock::lock(const QString &path)
{
    unlock();
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        const int fd = openForLocking(name);
        if (fd < 0)
            return false;
        int result;
        do {
            result = ::flock(fd, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            ::close(fd);
            return false;
        }
        // Another save may have renamed its new file over the one this
        // waited for: the lock must be the file's the path names now.
        struct stat locked = {};
        struct stat named = {};
        if (::fstat(fd, &locked) == 0 && ::stat(name.constData(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            m_handle = fd;
            return true;
        }
        ::close(fd);
        if (::stat(name.constData(), &named) != 0)
            return false; // gone: nothing left to lock
    }
}

void SaveLock::unlock()
{
    if (m_handle == invalid)
        return;
    ::close(static_cast<int>(m_handle)); // releases the lock
    m_handle = invalid;
}

} // namespace glossmere
