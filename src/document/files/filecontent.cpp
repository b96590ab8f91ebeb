#include "filecontent.h"

#include "documenterror.h"
#include "memoryadvice.h"
#include "nativefile.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace glossmere {

QByteArray FileContent::read(const QString &path)
{
    // Opened without waiting: a FIFO would hold the open until a writer
    // comes, and a device may never end. Only a regular file is read.
    NativeFile native;
    NativeError error;
    if (!native.openForReading(path, &error))
        throw DocumentError::cannotOpen(path, error.text);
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
