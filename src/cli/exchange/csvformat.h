#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace glossmere {

class EntryImporter;
class EntryTable;

// CSV by RFC 4180: a header row "key,text", fields separated by commas and
// quoted when they hold a comma or a double quote (the quotes in them
// doubled), CR LF line ends. Read by CsvEntryReader, with the columns in
// either order and other columns ignored.
class CsvFormat
{
public:
    static void read(const QByteArray &text, EntryImporter &importer);
    static bool load(const QByteArray &text, EntryTable &table);
    static QByteArray write(const EntryTable &table);
    // An entry whose row would be longer than the reader takes.
    static QString problem(QByteArrayView key, QByteArrayView text);

private:
    static void writeRow(QByteArray &out, QByteArrayView key, QByteArrayView text);
    static void writeField(QByteArray &out, QByteArrayView bytes);
};

} // namespace glossmere
