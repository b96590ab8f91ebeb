#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A file's bytes, read and written whole by the tests beside the code under
// test, with nothing of that code.
namespace glossmere::FileBytes {

// What the file holds; "<missing>" when it cannot be read, which a
// comparison then shows.
inline QByteArray read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Whether the file now holds content and nothing else.
inline bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

} // namespace glossmere::FileBytes
