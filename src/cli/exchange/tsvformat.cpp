#include "tsvformat.h"

#include "cp1252.h"
#include "csventryreader.h"
#include "entrytable.h"

namespace glossmere {

void TsvFormat::read(const QByteArray &text, EntryImporter &importer)
{
    CsvEntryReader::read(text, CsvEntryReader::Tab, importer);
}

QByteArray TsvFormat::write(const EntryTable &table)
{
    QByteArray out = "key\ttext\n";
    table.forEachEntry([&](QByteArrayView key, QByteArrayView text) {
        out += Cp1252::decode(key).toUtf8() + '\t' + Cp1252::decode(text).toUtf8() + '\n';
    });
    return out;
}

QString TsvFormat::problem(QByteArrayView key, QByteArrayView text)
{
    if (key.contains('\t'))
        return QStringLiteral("the key holds a tab, which TSV cannot hold: export as CSV or JSON");
    if (text.contains('\t'))
        return QStringLiteral("the text holds a tab, which TSV cannot hold: export as CSV or JSON");
    return {};
}

} // namespace glossmere
