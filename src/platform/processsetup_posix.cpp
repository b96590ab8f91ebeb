#include "processsetup.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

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
    // In order, so that the null device opened for 0 does not take 1.
    for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (!isOpen(descriptor))
            openOnNullDevice(descriptor);
    }
}

} // namespace glossmere
