#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

namespace glossmere {

// Replaces a file's content without ever destroying the old one: the bytes
// go to a temporary file beside it, which takes the file's place only once
// every byte is written and on the disk. On any failure the old file stays
// as it was and the temporary file is removed. The replaced file's
// permissions are kept.
//
// Open it, write the content in pieces, then commit(); a writer destroyed
// before commit() leaves the old file alone.
class SafeFileWriter
{
public:
    explicit SafeFileWriter(const QString &path);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    void write(QByteArrayView bytes);
    void commit();

private:
    [[noreturn]] void fail(const QString &reason);

    QString m_path;
    QSaveFile m_file;
};

} // namespace glossmere
