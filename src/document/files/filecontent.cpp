#include "filecontent.h"

#include "documenterror.h"
#include "memoryadvice.h"
#include "nativefile.h"
#include "parallelwork.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>
#include <thread>

namespace glossmere {

namespace {

// A file below this is read on one thread: a second one would take longer
// to start than it would save.
constexpr qint64 halvesFrom = 8 << 20;

// Reads a large regular file in two halves at once, each on a thread of its
// own, as the copy from the system's cache and the faults of fresh memory
// take as long as reading the file. Anything but two whole halves and the
// end right after them (a read that fails or stops short, a file that grew,
// no second thread) gives false: the file is then read as a stream, which
// tells what went wrong as it always has, from the start the halves' reads
// may have moved the file's position from.
bool readInHalves(NativeFile &native, QByteArray &content, bool *tried)
{
    const NativeFileInfo info = native.info();
    if (info.kind != NativeFileInfo::Regular || info.size < halvesFrom ||
        info.size > FileContent::maximumSize || std::thread::hardware_concurrency() < 2)
        return false;
    *tried = true;
    const qint64 size = info.size;
    QByteArray read(static_cast<qsizetype>(size), Qt::Uninitialized);
    MemoryAdvice::preferHugePages(read.data(), static_cast<std::size_t>(size));
    std::array<bool, 2> whole{};
    try {
        ParallelWork::run(true, [&](int half) {
            const qint64 from = half == 0 ? 0 : size / 2;
            const qint64 to = half == 0 ? size / 2 : size;
            qint64 at = from;
            for (qint64 n = 1; at < to && n > 0; at += std::max<qint64>(n, 0))
                n = native.readAt(at, read.data() + at, to - at, nullptr);
            whole[std::size_t(half)] = at == to;
        });
    } catch (const std::system_error &) {
        return false;
    }
    char after;
    if (!whole[0] || !whole[1] || native.readAt(size, &after, 1, nullptr) != 0)
        return false;
    content = std::move(read);
    return true;
}

} // namespace

QByteArray FileContent::read(const QString &path)
{
    // Opened without waiting: a FIFO would hold the open until a writer
    // comes, and a device may never end. Only a regular file is read.
    NativeFile native;
    NativeError error;
    if (!native.openForReading(path, &error))
        throw DocumentError::cannotOpen(path, error.text);
    bool tried = false;
    if (QByteArray content; readInHalves(native, content, &tried))
        return content;
    if (tried && !native.seek(0, &error))
        throw DocumentError::cannotRead(path, error.text);
    QFile file;
    if (!file.open(native.handle(), QIODevice::ReadOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle))
        throw DocumentError::cannotOpen(path, file.errorString());
    native.release(); // the QFile closes it now
    return read(file, path);
}

QByteArray FileContent::read(QIODevice &device, const QString &path)
{
    const qint64 expected = device.isSequential() ? 0 : device.size();
    if (expected > maximumSize)
        throw DocumentError::fileTooLarge(path);

    QByteArray content(static_cast<qsizetype>(expected), Qt::Uninitialized);
    MemoryAdvice::preferHugePages(content.data(), static_cast<std::size_t>(content.size()));
    qsizetype got = 0;
    for (;;) {
        if (got == content.size()) {
            // Full: probe for more before making room, so that a file read
            // whole keeps a buffer of its own size.
            char probe[4096];
            const qint64 n = device.read(probe, sizeof probe);
            if (n < 0)
                throw DocumentError::cannotRead(path, device.errorString());
            if (n == 0)
                break;
            if (content.size() + n > maximumSize)
                throw DocumentError::fileTooLarge(path);
            // A stream, or a file that grew.
            content.resize(std::min<qsizetype>(
                maximumSize, std::max<qsizetype>(64 * 1024, (content.size() + n) * 2)));
            std::memcpy(content.data() + got, probe, static_cast<std::size_t>(n));
            got += static_cast<qsizetype>(n);
            continue;
        }
        const qint64 n = device.read(content.data() + got, content.size() - got);
        if (n < 0)
            throw DocumentError::cannotRead(path, device.errorString());
        if (n == 0)
            break;
        got += static_cast<qsizetype>(n);
    }
    if (got < expected) {
        throw DocumentError::cannotRead(
            path, QStringLiteral("Only %1 of its %2 bytes could be read").arg(got).arg(expected));
    }
    content.truncate(got);
    if (content.capacity() > got + got / 8 + 64 * 1024)
        content.squeeze(); // what a stream left over
    return content;
}

} // namespace glossmere
