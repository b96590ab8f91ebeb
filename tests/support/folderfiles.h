#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace glossmere {

// The files of a folder, by path relative to it; a name ending in "/" is a
// folder (with no bytes).
using Files = QMap<QString, QByteArray>;

// What the folder holds, hidden files and subfolders included.
Files filesIn(const QString &folder);

// Writes files into folder, making the folders on the way.
void createFiles(const QString &folder, const Files &files);

// files with the record of an interrupted save appended to each copy of
// one (".NAME~0-XXXXXX": the old content of NAME), which names the file by
// its full path in folder.
Files withCopyRecords(Files files, const QString &folder);

// The files as comparable lines "NAME: BYTES", the bytes escaped.
QStringList described(const Files &files);

} // namespace glossmere
