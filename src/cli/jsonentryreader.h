#pragma once

#include <QByteArray>

class QJsonValue;

namespace glossmere {

class EntryImporter;

// Reads JSON text, an array of objects with the strings "key" and "text"
// (other members are ignored), into an importer, on QJsonDocument.
class JsonEntryReader
{
public:
    static void read(const QByteArray &text, EntryImporter &importer);

private:
    static void readEntry(const QJsonValue &value, qsizetype line, EntryImporter &importer);
};

} // namespace glossmere
