#include "safefilewriter.h"

#include "directoryflags.h"
#include "disksync.h"
#include "documenterror.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace glossmere {

namespace {

constexpr qsizetype chunkSize = 1 << 20;

} // namespace

SafeFileWriter::SafeFileWriter(const QString &path) : m_path(path), m_file(path)
{
    // In a folder that only takes new files, the temporary file could be
    // neither renamed over the old one nor removed again.
    if (DirectoryFlags::forbidsReplacing(QFileInfo(path).absolutePath()))
        throw DocumentError::cannotCreate(path, QString::fromLocal8Bit(std::strerror(EPERM)));
    // Unbuffered, so that every write() reaches the system and its count can
    // be checked: QSaveFile reports a short write as success otherwise.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw DocumentError::cannotCreate(path, m_file.errorString());
}

SafeFileWriter::~SafeFileWriter()
{
    if (m_file.isOpen())
        m_file.cancelWriting(); // the QSaveFile destructor removes the temporary file
}

void SafeFileWriter::fail(const QString &reason)
{
    m_file.cancelWriting();
    throw DocumentError::streamWrite(reason);
}

void SafeFileWriter::write(QByteArrayView bytes)
{
    // A short write is followed by another for the rest: when the disk is
    // full or the file at its size limit, that one fails with the system's
    // reason, which a short count does not give.
    for (qsizetype done = 0; done < bytes.size();) {
        const qsizetype length = std::min(chunkSize, bytes.size() - done);
        const qsizetype written = m_file.write(bytes.data() + done, length);
        if (written <= 0)
            fail(m_file.errorString());
        done += written;
    }
}

void SafeFileWriter::commit()
{
    // commit() ignores a failing flush; a failing sync must stop the save
    // before the old file is replaced.
    if (!m_file.flush())
        fail(m_file.errorString());
    QString syncError;
    if (!DiskSync::sync(m_file.handle(), &syncError))
        fail(syncError);
    if (!m_file.commit())
        throw DocumentError::cannotCreate(m_path, m_file.errorString());
}

} // namespace glossmere
