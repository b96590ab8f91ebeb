#include "vimfirstscreen.h"

#include "firstpaintclock.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace glossmere {

namespace {

// The window title vim sets once it waits for keys; the mark is split in
// the command so that vim's echo of it can never be taken for it.
constexpr QByteArrayView readyMark = "\x1b]2;glossmere-bench-ready\x07";
const char *const readyCommand =
    "call timer_start(0, {-> echoraw(\"\\e]2;glossmere-bench-\" .. \"ready\\x07\")})";

constexpr int giveUpMs = 120000;

// Reads what vim writes until the mark or the end of its output; whether
// the mark came.
bool readUntilReady(int terminal)
{
    QByteArray seen;
    char buffer[65536];
    for (;;) {
        pollfd wanted{terminal, POLLIN, 0};
        const int ready = ::poll(&wanted, 1, giveUpMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        // Only the tail can hold the start of a mark cut by a read.
        seen = seen.right(readyMark.size()) + QByteArray(buffer, got);
        if (seen.contains(readyMark))
            return true;
    }
}

} // namespace

double VimFirstScreen::timeMs(const QString &vim, const QString &file)
{
    const QByteArray program = vim.toLocal8Bit();
    const QByteArray path = file.toLocal8Bit();
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    const qint64 started = FirstPaintClock::nowNs();
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
    if (child < 0)
        return -1;
    if (child == 0) {
        ::setenv("TERM", "xterm", 1);
        const char *const arguments[] = {
            program.constData(), "-u",   "NONE", "-i", "NONE", "-N", "-n", "--cmd", readyCommand,
            path.constData(),    nullptr};
        ::execv(program.constData(), const_cast<char *const *>(arguments));
        ::_exit(127);
    }
    const bool ready = readUntilReady(terminal);
    const double elapsed = double(FirstPaintClock::nowNs() - started) / 1e6;
    if (ready) {
        const char quit[] = "\x1b:qa!\r";
        [[maybe_unused]] const ssize_t written = ::write(terminal, quit, sizeof quit - 1);
    } else {
        ::kill(child, SIGKILL);
    }
    // Reads the rest, so that vim never waits on a full terminal to end.
    char buffer[65536];
    while (::read(terminal, buffer, sizeof buffer) > 0) {
    }
    ::close(terminal);
    int status = 0;
    ::waitpid(child, &status, 0);
    return ready ? elapsed : -1;
}

} // namespace glossmere
