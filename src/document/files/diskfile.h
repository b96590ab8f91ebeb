#pragma once

#include "filestatus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <optional>

namespace glossmere {

// A hash of a file's content, the same however the content is cut into
// pieces: blocks of a fixed size are hashed one after the other. Not for
// keeping: it is the same only within one run of a program.
class ContentHash
{
public:
    void add(QByteArrayView bytes);
    std::size_t result() const;

    static std::size_t of(QByteArrayView content);

private:
    void addBlock(QByteArrayView block);

    static constexpr qsizetype blockSize = 1 << 16;
    QByteArray m_pending;
    std::size_t m_state = 0x676c6f73736d6572; // any seed but 0
    qint64 m_size = 0;
};

// The file a program read or last wrote, as it was then, to tell before it
// writes over the file whether another program changed it in between.
//
// The file's identity tells where the file system keeps fine times; where
// it keeps coarse ones or none, a write of the same size within the same
// tick leaves the identity as it was, and the content is compared as well:
// its hash is kept only there, so that reading elsewhere pays nothing.
class DiskFile
{
public:
    DiskFile() = default;

    // The file at path as it is now. Taken before it is read: a change
    // made while it is read is one that isUnchanged() sees.
    static DiskFile at(const QString &path);
    // What was read or written, where the identity cannot tell a change.
    void setContent(QByteArrayView content);
    void setContentHash(std::size_t hash);
    bool needsContent() const;

    QString path() const { return m_path; }
    bool isKnown() const { return m_identity.has_value(); }
    // Whether the file at path() is still the one taken: true as well where
    // nothing was there to take, or nothing is there now (a save makes it
    // anew), or its content cannot be read to be compared.
    bool isUnchanged() const;

private:
    QString m_path;
    std::optional<FileIdentity> m_identity;
    std::optional<std::size_t> m_hash;
};

} // namespace glossmere
