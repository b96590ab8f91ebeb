#include "processsetup.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <initializer_list>
#include <pthread.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace glossmere {

namespace {

bool isOpen(int descriptor)
{
    return ::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF;
}

void openOnNullDevice(int descriptor)
{
    const int opened = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0 || opened == descriptor)
        return; // without /dev/null there is nothing better to put there
    // The lowest free number is the one taken: a lower stream was open.
    ::dup2(opened, descriptor);
    ::close(opened);
}

} // namespace

void ProcessSetup::prepare()
{
    std::signal(SIGXFSZ, SIG_IGN);
#ifdef __GLIBC__
    // A thread takes a stack of the stack limit's size (8 MB as a rule) in
    // address space. The toolkit starts and ends painting threads of its own
    // at any time, and waits for ever for one that could not start: under
    // an address-space limit (ulimit -v) that is a window that never draws
    // again. Their work is shallow; a small stack makes them start where
    // memory is short.
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) == 0) {
        if (::pthread_attr_setstacksize(&attributes, std::size_t(1) << 20) == 0)
            ::pthread_setattr_default_np(&attributes);
        ::pthread_attr_destroy(&attributes);
    }
    // A thread that allocates gets an allocator arena of its own, and each
    // arena takes 64 MB of address space at once. The toolkit's painting
    // threads allocate as they draw: under an address-space limit their
    // arenas took up to hundreds of megabytes after the open had counted its
    // room, until the toolkit crashed or a painting thread could not start.
    // One arena for all: the painting threads allocate little, and what the
    // editor counts is then what it takes.
    ::mallopt(M_ARENA_MAX, 1);
#endif
    // In order, so that the null device opened for 0 does not take 1.
    for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (!isOpen(descriptor))
            openOnNullDevice(descriptor);
    }
}

} // namespace glossmere
