// Preloaded into tst_filefaults to make system calls fail on request:
// fdatasync(), fchmod(), fchown() and read() forward to the C library's
// until the test arms a fault through one of the variables of faultshim.h.

// The shim defines read() itself, which the fortified inline wrapper of
// <unistd.h> would get in the way of.
#undef _FORTIFY_SOURCE

#include "faultshim.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function *nextDefinition(const char *name)
{
    return reinterpret_cast<Function *>(dlsym(RTLD_NEXT, name));
}

bool isFileAt(int fd, const char *path)
{
    char link[48];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    return std::strcmp(target, path) == 0;
}

// The bytes fd may still deliver before the armed fault; -1 when no fault is
// armed for it.
long long bytesBeforeFault(int fd)
{
    const char *path = std::getenv(FaultShim::failReadPath);
    if (!path || !isFileAt(fd, path))
        return -1;
    const char *after = std::getenv(FaultShim::failReadAfter);
    const long long limit = after ? std::atoll(after) : 0;
    const off_t position = lseek(fd, 0, SEEK_CUR);
    return position < 0 ? 0 : std::max(0LL, limit - static_cast<long long>(position));
}

// The errno of an armed fchmod() or fchown() fault.
int permissionFault()
{
    const char *code = std::getenv(FaultShim::fchmodErrno);
    return code ? std::atoi(code) : EIO;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int glossmereFaultShimLoaded = 1;
__attribute__((visibility("default"))) int glossmereFdatasyncCalls = 0;

}

namespace {

bool syncCallFails(int call)
{
    if (std::getenv(FaultShim::failFdatasync))
        return true;
    const char *failing = std::getenv(FaultShim::failFdatasyncCall);
    if (!failing)
        return false;
    const int first = std::atoi(failing);
    return call == first || (call > first && std::getenv(FaultShim::failFdatasyncLater));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    static const auto real = nextDefinition<int(int)>("fdatasync");
    if (syncCallFails(++glossmereFdatasyncCalls)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

__attribute__((visibility("default"))) int fchmod(int fd, mode_t mode)
{
    static const auto real = nextDefinition<int(int, mode_t)>("fchmod");
    if (std::getenv(FaultShim::failFchmod)) {
        errno = permissionFault();
        return -1;
    }
    return real(fd, mode);
}

__attribute__((visibility("default"))) int fchown(int fd, uid_t owner, gid_t group)
{
    static const auto real = nextDefinition<int(int, uid_t, gid_t)>("fchown");
    if (std::getenv(FaultShim::failFchown)) {
        errno = permissionFault();
        return -1;
    }
    return real(fd, owner, group);
}

__attribute__((visibility("default"))) ssize_t read(int fd, void *buffer, size_t count)
{
    static const auto real = nextDefinition<ssize_t(int, void *, size_t)>("read");
    const long long left = bytesBeforeFault(fd);
    if (left < 0 || count == 0)
        return real(fd, buffer, count);
    if (left > 0)
        return real(fd, buffer, std::min(count, static_cast<size_t>(left)));
    if (std::getenv(FaultShim::endReadEarly))
        return 0;
    errno = EIO;
    return -1;
}

} // extern "C"
