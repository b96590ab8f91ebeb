/*
 * ContentHash hashes bytes in fixed blocks, so a content gives the same hash whether it arrives
 * whole or in pieces. DiskFile records a path's identity from FileStatus. When that identity has
 * coarse times, it also keeps a content hash, given through setContent or setContentHash after
 * at(). isUnchanged compares the identity now, and then the hash if there is one, to tell whether
 * another program wrote the file.
 */
#include "diskfile.h"

#include <QFile>
#include <QHashFunctions>

namespace glossmere {

void ContentHash::add(QByteArrayView bytes)
{
    m_size += bytes.size();
    // Bytes left over from the last call are topped up to a whole block first, so block edges do
    // not depend on how the caller split the content.
    if (!m_pending.isEmpty()) {
        const qsizetype taken = std::min(blockSize - m_pending.size(), bytes.size());
        m_pending.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (m_pending.size() < blockSize)
            return;
        addBlock(m_pending);
        m_pending.clear();
    }
    // Whole blocks straight from the caller's bytes: a content read whole
    // is hashed without a copy.
    while (bytes.size() >= blockSize) {
        addBlock(bytes.first(blockSize));
        bytes = bytes.sliced(blockSize);
    }
    if (!bytes.isEmpty()) {
        m_pending.reserve(blockSize);
        m_pending.append(bytes);
    }
}

void ContentHash::addBlock(QByteArrayView block)
{
    // Each block seeded by the hash so far; never with 0, which takes Qt's
    // slower way.
    m_state = qHashBits(block.data(), std::size_t(block.size()), m_state) | 1;
}

// The leftover partial block and the total size are folded into the result, so contents of
// different lengths that share their whole blocks still differ.
std::size_t ContentHash::result() const
{
    return qHashBits(m_pending.constData(), std::size_t(m_pending.size()), m_state) ^
           std::size_t(m_size);
}

std::size_t ContentHash::of(QByteArrayView content)
{
    ContentHash hash;
    hash.add(content);
    return hash.result();
}

DiskFile DiskFile::at(const QString &path)
{
    DiskFile file;
    file.m_path = path;
    file.m_identity = FileStatus::identity(path);
    return file;
}

// Without coarse times the identity alone is taken to show a change, and no hash is kept.
bool DiskFile::needsContent() const
{
    return m_identity && m_identity->hasCoarseTimes();
}

void DiskFile::setContent(QByteArrayView content)
{
    if (needsContent())
        m_hash = ContentHash::of(content);
}

void DiskFile::setContentHash(std::size_t hash)
{
    if (needsContent())
        m_hash = hash;
}

bool DiskFile::isUnchanged() const
{
    // Whenever the file cannot be checked (no identity then or now, not openable, a read error),
    // it counts as unchanged.
    if (!m_identity)
        return true;
    const std::optional<FileIdentity> now = FileStatus::identity(m_path);
    if (!now)
        return true;
    if (*now != *m_identity)
        return false;
    if (!m_hash)
        return true;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // a file its owner may only write: nothing to compare
    ContentHash hash;
    // The file is read back in 1 MiB pieces, so a large file is not held whole in memory.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            return true;
        if (n == 0)
            break;
        hash.add(QByteArrayView(buffer.constData(), n));
    }
    return hash.result() == *m_hash;
}

} // namespace glossmere
