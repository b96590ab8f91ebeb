// Preloaded into tst_filefaults (and into fxt by the tests of its saves) to
// make system calls fail on request: fdatasync(), fchmod(), fchown(), read()
// and open() forward to the C library's until the test arms a fault through
// one of the variables of faultshim.h; write(), fdatasync(), ftruncate(),
// linkat(), rename() and unlink() can end the process as a crash would.
//
// Each call is hooked under every name the C library gives it (open and
// open64 alike): a program built with 64-bit file offsets on x86-64 calls
// open(), one built otherwise open64(), and a fault that only one of them
// knew would not happen at all.

// The shim defines read() itself, which the fortified inline wrapper of
// <unistd.h> would get in the way of.
#undef _FORTIFY_SOURCE

#include "faultshim.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function> Function *nextDefinition(const char *name)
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

// The bytes fd may still deliver from position on before the armed fault
// (its own position where none is given); -1 when no fault is armed for it.
long long bytesBeforeFault(int fd, off_t position = -1)
{
    const char *path = std::getenv(FaultShim::failReadPath);
    if (!path || !isFileAt(fd, path))
        return -1;
    const char *after = std::getenv(FaultShim::failReadAfter);
    const long long limit = after ? std::atoll(after) : 0;
    if (position < 0)
        position = lseek(fd, 0, SEEK_CUR);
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
__attribute__((visibility("default"))) int glossmereFaultsInjected = 0;
}

namespace {

// The calls a crash can be placed at, counted from the start.
enum Call
{
    Write,
    Fdatasync,
    Ftruncate,
    Linkat,
    Rename,
    Unlink,
    CallKinds
};
const char *const callNames[CallKinds] = {"write",  "fdatasync", "ftruncate",
                                          "linkat", "rename",    "unlink"};
long callCounts[CallKinds] = {};

void writeCounts()
{
    const char *path = std::getenv(FaultShim::countCallsTo);
    if (!path)
        return;
    if (FILE *file = std::fopen(path, "w")) {
        for (int call = 0; call < CallKinds; ++call)
            std::fprintf(file, "%s %ld\n", callNames[call], callCounts[call]);
        std::fclose(file);
    }
}

// Counted where the program's own code reaches them: the C library's own
// exit writes no counts.
__attribute__((constructor)) void setUpCounts()
{
    std::atexit(writeCounts);
}

// Counts a call, and ends the process there when the test asked for it.
void reached(Call call)
{
    const long count = ++callCounts[call];
    const char *at = std::getenv(FaultShim::killAt);
    if (!at)
        return;
    const size_t length = std::strlen(callNames[call]);
    if (std::strncmp(at, callNames[call], length) == 0 && at[length] == ':' &&
        std::atol(at + length + 1) == count) {
        ++glossmereFaultsInjected;
        ::kill(::getpid(), SIGKILL);
    }
}

bool isRegularFile(int fd)
{
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

template <typename Function>
int openWith(Function *real, const char *path, int flags, va_list arguments)
{
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE
                            ? static_cast<mode_t>(va_arg(arguments, int))
                            : 0;
    if ((flags & O_TMPFILE) == O_TMPFILE && std::getenv(FaultShim::refuseUnnamedFiles)) {
        ++glossmereFaultsInjected;
        errno = EOPNOTSUPP;
        return -1;
    }
    return real(path, flags, mode);
}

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

namespace {

// A read of count bytes at position (-1: fd's own) with the armed fault.
template <typename Read>
ssize_t readWithFault(int fd, size_t count, off_t position, const Read &read)
{
    const long long left = bytesBeforeFault(fd, position);
    if (left < 0 || count == 0)
        return read(count);
    if (left > 0)
        return read(std::min(count, static_cast<size_t>(left)));
    ++glossmereFaultsInjected;
    if (std::getenv(FaultShim::endReadEarly))
        return 0;
    errno = EIO;
    return -1;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    static const auto real = nextDefinition<int(int)>("fdatasync");
    reached(Fdatasync);
    if (syncCallFails(++glossmereFdatasyncCalls)) {
        ++glossmereFaultsInjected;
        errno = EIO;
        return -1;
    }
    return real(fd);
}

__attribute__((visibility("default"))) int fchmod(int fd, mode_t mode)
{
    static const auto real = nextDefinition<int(int, mode_t)>("fchmod");
    if (std::getenv(FaultShim::failFchmod)) {
        ++glossmereFaultsInjected;
        errno = permissionFault();
        return -1;
    }
    return real(fd, mode);
}

__attribute__((visibility("default"))) int fchown(int fd, uid_t owner, gid_t group)
{
    static const auto real = nextDefinition<int(int, uid_t, gid_t)>("fchown");
    if (std::getenv(FaultShim::failFchown)) {
        ++glossmereFaultsInjected;
        errno = permissionFault();
        return -1;
    }
    return real(fd, owner, group);
}

__attribute__((visibility("default"))) ssize_t read(int fd, void *buffer, size_t count)
{
    static const auto real = nextDefinition<ssize_t(int, void *, size_t)>("read");
    return readWithFault(fd, count, -1, [&](size_t n) { return real(fd, buffer, n); });
}

// A large file is read in halves at once, each at its offset.
__attribute__((visibility("default"))) ssize_t pread(int fd, void *buffer, size_t count,
                                                     off_t offset)
{
    static const auto real = nextDefinition<ssize_t(int, void *, size_t, off_t)>("pread");
    return readWithFault(fd, count, offset, [&](size_t n) { return real(fd, buffer, n, offset); });
}

__attribute__((visibility("default"))) ssize_t pread64(int fd, void *buffer, size_t count,
                                                       off_t offset)
{
    static const auto real = nextDefinition<ssize_t(int, void *, size_t, off_t)>("pread64");
    return readWithFault(fd, count, offset, [&](size_t n) { return real(fd, buffer, n, offset); });
}

__attribute__((visibility("default"))) int open(const char *path, int flags, ...)
{
    static const auto real = nextDefinition<int(const char *, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openWith(real, path, flags, arguments);
    va_end(arguments);
    return fd;
}

__attribute__((visibility("default"))) int open64(const char *path, int flags, ...)
{
    static const auto real = nextDefinition<int(const char *, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openWith(real, path, flags, arguments);
    va_end(arguments);
    return fd;
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void *buffer, size_t count)
{
    static const auto real = nextDefinition<ssize_t(int, const void *, size_t)>("write");
    if (isRegularFile(fd))
        reached(Write);
    return real(fd, buffer, count);
}

__attribute__((visibility("default"))) int ftruncate(int fd, off_t length)
{
    static const auto real = nextDefinition<int(int, off_t)>("ftruncate");
    reached(Ftruncate);
    return real(fd, length);
}

__attribute__((visibility("default"))) int ftruncate64(int fd, off64_t length)
{
    static const auto real = nextDefinition<int(int, off64_t)>("ftruncate64");
    reached(Ftruncate);
    return real(fd, length);
}

__attribute__((visibility("default"))) int linkat(int fromFolder, const char *from, int toFolder,
                                                  const char *to, int flags)
{
    static const auto real =
        nextDefinition<int(int, const char *, int, const char *, int)>("linkat");
    reached(Linkat);
    return real(fromFolder, from, toFolder, to, flags);
}

__attribute__((visibility("default"))) int rename(const char *from, const char *to)
{
    static const auto real = nextDefinition<int(const char *, const char *)>("rename");
    reached(Rename);
    return real(from, to);
}

__attribute__((visibility("default"))) int unlink(const char *path)
{
    static const auto real = nextDefinition<int(const char *)>("unlink");
    reached(Unlink);
    return real(path);
}

} // extern "C"
