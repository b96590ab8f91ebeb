#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace glossmere {

class EntryImporter;
class EntryTable;

// Tab-separated values: a header row "key<TAB>text", fields separated by
// tabs and never quoted, LF line ends. An entry with a tab cannot be
// written. Read by CsvEntryReader, with the columns in either order and
// other columns ignored.
class TsvFormat
{
public:
    static void read(const QByteArray &text, EntryImporter &importer);
    static bool load(const QByteArray &text, EntryTable &table);
    static QByteArray write(const EntryTable &table);
    // An entry with a tab, or whose row would be longer than the reader
    // takes.
    static QString problem(QByteArrayView key, QByteArrayView text);

private:
    static void writeRow(QByteArray &out, QByteArrayView key, QByteArrayView text);
};

} // namespace glossmere
