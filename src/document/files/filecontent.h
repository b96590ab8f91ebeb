#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace glossmere {

// Reads a file whole, or fails: a read that stops short is an error, never
// a silently shorter content.
class FileContent
{
public:
    static constexpr qint64 maximumSize = 0x7FFFFFFF;

    // Refuses what is not a regular file (a folder, a FIFO, a device)
    // without waiting on it.
    static QByteArray read(const QString &path);
    // Reads device to its end; path names it in the messages.
    static QByteArray read(QIODevice &device, const QString &path);
};

} // namespace glossmere
