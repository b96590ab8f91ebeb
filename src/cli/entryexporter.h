#pragma once

#include "entryformat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace glossmere {

class EntryTable;

// Writes the entries of a table, key and text in table order, as UTF-8:
// CSV by RFC 4180 (a header row "key,text", fields quoted when they hold a
// comma or a double quote, CR LF line ends), TSV (a header row, tab
// separated, LF line ends) or JSON (an array of objects, one a line).
class EntryExporter
{
public:
    explicit EntryExporter(EntryFormat::Kind format) : m_format(format) {}

    // The reason the format cannot hold the entry, or an empty string.
    QString problem(QByteArrayView key, QByteArrayView text) const;
    QByteArray write(const EntryTable &table) const;

private:
    void writeCsvField(QByteArray &out, QByteArrayView bytes) const;
    void writeRow(QByteArray &out, QByteArrayView key, QByteArrayView text, bool first) const;

    EntryFormat::Kind m_format;
};

} // namespace glossmere
