/*
 * Reads a whole file or device into one QByteArray of at most maximumSize bytes. It throws
 * DocumentError for a folder, a failed open, a failed read, a content too large or a file that
 * ends short.
 */
#include "filecontent.h"

#include "documenterror.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

QByteArray FileContent::read(const QString &path)
{
    // Opening a folder for reading succeeds on some systems; say what it is.
    if (QFileInfo(path).isDir())
        throw DocumentError::cannotOpen(path, QString::fromLocal8Bit(std::strerror(EISDIR)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw DocumentError::cannotOpen(path, file.errorString());
    return read(file, path);
}

QByteArray FileContent::read(QIODevice &device, const QString &path)
{
    // A sequential device starts with an empty buffer and grows from 0 to 64 KiB, then 128 KiB,
    // doubling up to maximumSize.
    const qint64 expected = device.isSequential() ? 0 : device.size();
    if (expected > maximumSize)
        throw DocumentError::fileTooLarge(path);

    QByteArray content(static_cast<qsizetype>(expected), Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == content.size()) {
            // A stream, or a file that grew: make room for more.
            if (content.size() >= maximumSize)
                throw DocumentError::fileTooLarge(path);
            content.resize(std::min<qsizetype>(maximumSize, std::max<qsizetype>(64 * 1024, content.size() * 2)));
        }
        const qint64 n = device.read(content.data() + got, content.size() - got);
        if (n < 0)
            throw DocumentError::cannotRead(path, device.errorString());
        if (n == 0)
            break;
        got += static_cast<qsizetype>(n);
    }
    // A file that shrank while it was read ends short of its starting size and counts as a read
    // failure.
    if (got < expected) {
        throw DocumentError::cannotRead(
            path, QStringLiteral("Only %1 of its %2 bytes could be read").arg(got).arg(expected));
    }
    content.truncate(got);
    return content;
}
