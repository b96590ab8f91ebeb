#pragma once

#include <QByteArray>

class QJsonValue;

namespace glossmere {

class EntryImporter;
class EntryTable;

// JSON: an array of objects with the strings "key" and "text", written one
// a line; on reading, other members are ignored. On QJsonDocument.
class JsonFormat
{
public:
    static void read(const QByteArray &text, EntryImporter &importer);
    static QByteArray write(const EntryTable &table);

private:
    static void readEntry(const QJsonValue &value, qsizetype line, EntryImporter &importer);
};

} // namespace glossmere
