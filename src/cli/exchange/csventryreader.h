#pragma once

#include <QByteArrayView>
#include <QString>

namespace glossmere {

class EntryImporter;

// Reads the rows of CSV or TSV text into an importer, on the CSV parser of
// libfccp (fast-cpp-csv-parser). The first row names the columns: "key"
// and "text", in either order; other columns are ignored. Empty lines are
// skipped; blanks around fields are kept.
//
// CSV is read by RFC 4180: fields are separated by commas and may be
// enclosed in double quotes, a double quote in them written twice. The
// parser reads a row a line, so a quoted field cannot go on over a line
// break; no entry can hold one anyway, so such a row is refused. TSV fields
// are separated by tabs and never quoted.
class CsvEntryReader
{
public:
    enum Separator
    {
        Comma,
        Tab
    };

    // The longest line the parser reads, in bytes, its LF not counted (the
    // CR of a CR LF is); a longer one is refused. The writers refuse an
    // entry whose row would be longer.
    static constexpr qsizetype longestLine = (1 << 24) - 1;
    // Why an exported row, line end included, would not be read back (it is
    // longer than longestLine), or an empty string; format names it ("CSV").
    static QString longRowProblem(QByteArrayView row, const char *format);

    static void read(QByteArrayView text, Separator separator, EntryImporter &importer);
};

} // namespace glossmere
