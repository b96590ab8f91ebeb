#include "csvformat.h"

#include "codepage.h"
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
    table.forEachEntry([&](QByteArrayView key, QByteArrayView text) { writeRow(out, key, text); });
    return out;
}

QString CsvFormat::problem(QByteArrayView key, QByteArrayView text)
{
    // A byte of an entry is at most three of UTF-8 (a double quote, two):
    // a row whose entry is short enough is not made to be measured.
    constexpr qsizetype framing = 6; // the quotes of both fields, the comma, the CR
    if (3 * (key.size() + text.size()) + framing <= CsvEntryReader::longestLine)
        return {};
    QByteArray row;
    writeRow(row, key, text);
    return CsvEntryReader::longRowProblem(row, "CSV");
}

void CsvFormat::writeRow(QByteArray &out, QByteArrayView key, QByteArrayView text)
{
    writeField(out, key);
    out += ',';
    writeField(out, text);
    out += "\r\n";
}

void CsvFormat::writeField(QByteArray &out, QByteArrayView bytes)
{
    const QByteArray field = CodePage::decode(bytes).toUtf8();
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
