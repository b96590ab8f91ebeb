#pragma once

#include "nativefile.h"

#include <QByteArrayView>

namespace glossmere {

// Moving bytes between NativeFiles whole, as a safe save and the putting
// back of an old content both need.
class FileTransfer
{
public:
    // The size of the pieces bytes move in.
    static constexpr qsizetype chunkSize = 1 << 20;

    // Writes bytes whole. A short write is followed by another for the
    // rest: when the disk is full or the file at its size limit, that one
    // fails with the system's reason, which a short count does not give.
    static bool writeWhole(NativeFile &file, QByteArrayView bytes, NativeError *error);
    // Copies from into to, both from where they stand, up to limit bytes
    // (-1: to the end of from). readFailed tells a failure of reading from
    // a failure of writing; *copied counts what was copied.
    static bool copy(NativeFile &from, NativeFile &to, qint64 limit, NativeError *error,
                     bool *readFailed = nullptr, qint64 *copied = nullptr);
};

} // namespace glossmere
