/*
 * Turns an entry table into CSV, TSV or JSON bytes in UTF-8, first decoding each key and text
 * through Cp1252. write emits the format's header, calls writeRow once per entry with a flag
 * marking the first row, and then closes the JSON array. problem is a separate check that refuses
 * only tabs, and only for TSV.
 */
#include "entryexporter.h"

#include "cp1252.h"
#include "entrytable.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace glossmere {

namespace {

QByteArray utf8(QByteArrayView bytes)
{
    return Cp1252::decode(bytes).toUtf8();
}

} // namespace

QString EntryExporter::problem(QByteArrayView key, QByteArrayView text) const
{
    if (m_format != EntryFormat::Tsv)
        return {};
    if (key.contains('\t'))
        return QStringLiteral("the key holds a tab, which TSV cannot hold: export as CSV or JSON");
    if (text.contains('\t'))
        return QStringLiteral("the text holds a tab, which TSV cannot hold: export as CSV or JSON");
    return {};
}

QByteArray EntryExporter::write(const EntryTable &table) const
{
    QByteArray out;
    switch (m_format) {
    case EntryFormat::Csv:
        out += "key,text\r\n";
        break;
    case EntryFormat::Tsv:
        out += "key\ttext\n";
        break;
    case EntryFormat::Json:
        out += "[\n";
        break;
    }
    bool first = true;
    table.forEachEntry([&](QByteArrayView key, QByteArrayView text) {
        writeRow(out, key, text, first);
        first = false;
    });
    // An empty table gives "[\n]\n". Otherwise the last row has no line end yet, so one is added
    // before the closing bracket.
    if (m_format == EntryFormat::Json)
        out += first ? "]\n" : "\n]\n";
    return out;
}

void EntryExporter::writeRow(QByteArray &out, QByteArrayView key, QByteArrayView text,
                             bool first) const
{
    switch (m_format) {
    case EntryFormat::Csv:
        writeCsvField(out, key);
        out += ',';
        writeCsvField(out, text);
        out += "\r\n";
        return;
    case EntryFormat::Tsv:
        // TSV fields are neither quoted nor escaped, which is why problem refuses a tab in either
        // field.
        out += utf8(key) + '\t' + utf8(text) + '\n';
        return;
    case EntryFormat::Json: {
        const QJsonObject entry{{QStringLiteral("key"), Cp1252::decode(key)},
                                {QStringLiteral("text"), Cp1252::decode(text)}};
        // Rows after the first begin with ",\n  ", so each comma ends the previous line. Compact
        // JSON keeps each object on one line.
        out += (first ? "  " : ",\n  ") + QJsonDocument(entry).toJson(QJsonDocument::Compact);
        return;
    }
    }
}

void EntryExporter::writeCsvField(QByteArray &out, QByteArrayView bytes) const
{
    const QByteArray field = utf8(bytes);
    // A line break cannot be in an entry; a field holding one would be
    // quoted all the same.
    const bool quoted =
        field.contains(',') || field.contains('"') || field.contains('\r') || field.contains('\n');
    if (!quoted) {
        out += field;
        return;
    }
    out += '"';
    // Each double quote is doubled inside the enclosing quotes: a"b is written as "a""b".
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace glossmere
