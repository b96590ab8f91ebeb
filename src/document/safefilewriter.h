#pragma once

#include <QByteArrayView>
#include <QString>

// Replaces a file's content without ever destroying the old one: the bytes
// go to a temporary file beside it, which takes the file's place only once
// every byte is written and on the disk. On any failure the old file stays
// as it was and the temporary file is removed. The replaced file's
// permissions are kept.
class SafeFileWriter
{
public:
    static void write(const QString &path, QByteArrayView content);
};
