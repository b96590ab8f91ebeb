/*
 * Moves bytes between NativeFiles in pieces of chunkSize: writeWhole writes until every byte is
 * taken, and copy reads a piece from one file and hands it to writeWhole, stopping at the end of
 * the source or at limit.
 */
#include "filetransfer.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace glossmere {

bool FileTransfer::writeWhole(NativeFile &file, QByteArrayView bytes, NativeError *error)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const qsizetype length = std::min(chunkSize, bytes.size() - done);
        const qint64 written = file.write(bytes.data() + done, length, error);
        if (written < 0)
            return false;
        // A write that takes nothing would loop forever, so it is reported as an I/O error.
        if (written == 0) {
            *error = NativeError{NativeError::Other, QString::fromLocal8Bit(std::strerror(EIO))};
            return false;
        }
        done += static_cast<qsizetype>(written);
    }
    return true;
}

bool FileTransfer::copy(NativeFile &from, NativeFile &to, qint64 limit, NativeError *error,
                        bool *readFailed, qint64 *copied)
{
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    qint64 done = 0;
    // Every exit, failed or not, reports the bytes copied so far through finish.
    const auto finish = [&](bool result) {
        if (copied)
            *copied = done;
        return result;
    };
    while (limit < 0 || done < limit) {
        // With limit 3,000,000 and 2,097,152 done, this asks for 902,848 bytes rather than a whole
        // chunk of 1,048,576.
        const qint64 wanted =
            limit < 0 ? buffer.size() : std::min<qint64>(buffer.size(), limit - done);
        const qint64 n = from.read(buffer.data(), wanted, error);
        if (n < 0) {
            if (readFailed)
                *readFailed = true;
            return finish(false);
        }
        if (n == 0)
            break;
        if (!writeWhole(to, QByteArrayView(buffer.constData(), n), error))
            return finish(false);
        done += n;
    }
    return finish(true);
}

} // namespace glossmere
