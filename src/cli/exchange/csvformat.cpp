#include "csvformat.h"

#include "cp1252.h"
#include "csventryreader.h"
#include "entrytable.h"

namespace glossmere {

void CsvFormat::read(const QByteArray &text, EntryImporter &importer)
{
    CsvEntryReader::read(text, CsvEntryReader::Comma, importer);
}

QByteArray CsvFormat::write(const EntryTable &table)
{
    QByteArray out = "key,text\r\n";
    table.forEachEntry([&](QByteArrayView key, QByteArrayView text) {
        writeField(out, key);
        out += ',';
        writeField(out, text);
        out += "\r\n";
    });
    return out;
}

void CsvFormat::writeField(QByteArray &out, QByteArrayView bytes)
{
    const QByteArray field = Cp1252::decode(bytes).toUtf8();
    // A line break cannot be in an entry; a field holding one would be
    // quoted all the same.
    const bool quoted =
        field.contains(',') || field.contains('"') || field.contains('\r') || field.contains('\n');
    if (!quoted) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace glossmere
