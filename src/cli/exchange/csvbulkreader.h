#pragma once

#include "csventryreader.h"

#include <QByteArray>

namespace glossmere {

class EntryTable;

// Fills an entry table from CSV or TSV text in one go, for text with
// nothing to refuse, which is most of what fxt export wrote: a header row
// "key,text" (with a tab in TSV), then rows of two fields, an entry the
// rules let through on each, no key twice. The cells of fields that are
// their own bytes point into the text, which the table keeps; the rest
// (doubled quotes, 8-bit letters) are copied. Large text is read on two
// threads, each from a line feed on (every line feed ends a row, as
// CsvEntryReader cuts the text into lines before the fields).
//
// Anything else (another header, an empty line, a quoted field over a
// line break, a row with a problem, a key twice) makes it give up, the
// table left empty: CsvEntryReader then reads the text row by row, and
// it alone words what it finds. So whether a text is taken here or there
// changes nothing but the time it takes.
class CsvBulkReader
{
public:
    // Whether the table, which must be empty, took every entry of text;
    // threads (1 or 2) says how many to read on, 0 as the size wants.
    static bool load(const QByteArray &text, CsvEntryReader::Separator separator, EntryTable &table,
                     int threads = 0);
};

} // namespace glossmere
