/*
 * Converts an entry table to and from tab-separated text. Reading and bulk loading hand the bytes
 * to the shared CSV reader with a tab as the separator. Writing emits a header row and then one
 * row per entry, each field decoded through CodePage and re-encoded as UTF-8. problem() tells
 * ahead of an export whether an entry cannot be written as TSV: a tab in either field, or a row
 * longer than the reader accepts.
 */
#include "tsvformat.h"

#include "codepage.h"
#include "csvbulkreader.h"
#include "csventryreader.h"
#include "entrytable.h"

namespace glossmere {

void TsvFormat::read(const QByteArray &text, EntryImporter &importer)
{
    CsvEntryReader::read(text, CsvEntryReader::Tab, importer);
}

bool TsvFormat::load(const QByteArray &text, EntryTable &table)
{
    return CsvBulkReader::load(text, CsvEntryReader::Tab, table);
}

QByteArray TsvFormat::write(const EntryTable &table)
{
    // The header row names the columns, which is how the reader finds them in either order.
    QByteArray out = "key\ttext\n";
    table.forEachEntry([&](QByteArrayView key, QByteArrayView text) { writeRow(out, key, text); });
    return out;
}

QString TsvFormat::problem(QByteArrayView key, QByteArrayView text)
{
    if (key.contains('\t'))
        return QStringLiteral("the key holds a tab, which TSV cannot hold: export as CSV or JSON");
    if (text.contains('\t'))
        return QStringLiteral("the text holds a tab, which TSV cannot hold: export as CSV or JSON");
    // A byte of an entry is at most three of UTF-8: a row whose entry is
    // short enough is not made to be measured.
    if (3 * (key.size() + text.size()) + 1 <= CsvEntryReader::longestLine)
        return {};
    // Only a row that might pass the reader's limit is built, with the same bytes write() would
    // emit, so the measure matches the exported row exactly.
    QByteArray row;
    writeRow(row, key, text);
    return CsvEntryReader::longRowProblem(row, "TSV");
}

void TsvFormat::writeRow(QByteArray &out, QByteArrayView key, QByteArrayView text)
{
    out += CodePage::decode(key).toUtf8() + '\t' + CodePage::decode(text).toUtf8() + '\n';
}

} // namespace glossmere
