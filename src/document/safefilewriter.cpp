#include "safefilewriter.h"

#include "disksync.h"
#include "documenterror.h"

#include <QSaveFile>

namespace {

constexpr qsizetype chunkSize = 1 << 20;

[[noreturn]] void fail(QSaveFile &file, const DocumentError &error)
{
    file.cancelWriting(); // the destructor removes the temporary file
    throw error;
}

} // namespace

void SafeFileWriter::write(const QString &path, QByteArrayView content)
{
    QSaveFile file(path);
    // Unbuffered, so that every write() reaches the system and its count can
    // be checked: QSaveFile reports a short write as success otherwise.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw DocumentError::cannotCreate(path, file.errorString());

    for (qsizetype done = 0; done < content.size();) {
        const qsizetype length = std::min(chunkSize, content.size() - done);
        if (file.write(content.data() + done, length) != length)
            fail(file, DocumentError::streamWrite());
        done += length;
    }
    // commit() ignores a failing flush, and syncs nothing: do both here.
    if (!file.flush())
        fail(file, DocumentError::streamWrite());
    if (!DiskSync::sync(file.handle(), nullptr))
        fail(file, DocumentError::streamWrite());
    if (!file.commit())
        throw DocumentError::cannotCreate(path, file.errorString());
}
