#include "csventryreader.h"

#include "entryimporter.h"
#include "fxtlinescanner.h"
#include "text.h"

#include <algorithm>
#include <cstring>
#include <string>

// The parser reads from memory here: no reading thread is needed. GCC
// finds a truncation in how the parser copies its input's name, inlined
// into this file; the name is ours and short.
#define CSV_IO_NO_THREAD
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-truncation"
#endif
#include <csv.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace glossmere {

namespace {

// Only lines with nothing on them are skipped.
struct EmptyLine
{
    static bool is_comment(const char *line) { return *line == '\0'; }
};

template <class Quoting>
using Reader = io::CSVReader<2, io::trim_chars<>, Quoting, io::throw_on_overflow, EmptyLine>;

using CsvReader = Reader<io::double_quote_escape<',', '"'>>;
using TsvReader = Reader<io::no_quote_escape<'\t'>>;

Finding syntaxError(qsizetype line, const QString &message)
{
    return {line, Finding::Error, message};
}

QString columnName(const io::error::with_column_name &error)
{
    return QString::fromUtf8(error.column_name);
}

void addRow(qsizetype line, const char *key, const char *text, EntryImporter &importer)
{
    if (!importer.addUtf8(line, key, text))
        importer.addFinding(syntaxError(line, QStringLiteral("the row is not UTF-8 text")));
}

// RFC 4180: a field with a double quote in it is enclosed in double quotes
// as a whole, and the quotes inside are doubled. The parser takes some
// fields that break this as they stand ("a"b), so they are refused here.
bool isQuotedRight(const char *begin, const char *end)
{
    if (std::find(begin, end, '"') == end)
        return true;
    if (end - begin < 2 || *begin != '"' || end[-1] != '"')
        return false;
    for (const char *at = begin + 1; at < end - 1; ++at) {
        if (*at == '"' && (at + 1 == end - 1 || *++at != '"'))
            return false;
    }
    return true;
}

bool isLineQuotedRight(const char *line)
{
    using Quoting = io::double_quote_escape<',', '"'>;
    for (const char *field = line;;) {
        const char *end = nullptr;
        try {
            end = Quoting::find_next_column_end(field);
        } catch (const io::error::escaped_string_not_closed &) {
            return true; // the row's reading reports it
        }
        if (!isQuotedRight(field, end))
            return false;
        if (*end == '\0')
            return true;
        field = end + 1;
    }
}

// Where the first line longer than the parser reads starts, or end: the
// parser stops there. A window of that length from a line's start that
// holds no LF is such a line; the window's last LF ends lines that are not.
const char *firstLongLine(const char *begin, const char *end)
{
    const char *start = begin;
    while (end - start > CsvEntryReader::longestLine) {
        const char *lf = start + CsvEntryReader::longestLine;
        while (lf >= start && *lf != '\n')
            --lf;
        if (lf < start)
            return start;
        start = lf + 1;
    }
    return end;
}

// The quoting of every line as the parser cuts the text into lines (at LF,
// a CR before it dropped), up to a line longer than it reads. Only a line
// with a double quote can break the rule: those are found by memchr, and
// the lines before each counted, rather than every line cut and looked at.
void checkQuoting(const char *begin, const char *end, EntryImporter &importer)
{
    const char *const checked = firstLongLine(begin, end);
    qsizetype line = 1;
    const char *counted = begin; // the start of line number line
    std::string text;
    for (const char *from = begin; from < checked;) {
        const auto *quote =
            static_cast<const char *>(std::memchr(from, '"', std::size_t(checked - from)));
        if (!quote)
            return;
        const char *start = quote;
        while (start > counted && start[-1] != '\n')
            --start;
        line += FxtLineScanner::countBreaks(QByteArrayView(counted, start - counted)).lineFeeds;
        counted = start;
        const auto *lf =
            static_cast<const char *>(std::memchr(quote, '\n', std::size_t(end - quote)));
        const char *lineEnd = lf ? lf : end;
        text.assign(start, lineEnd - (lineEnd > start && lineEnd[-1] == '\r' ? 1 : 0));
        if (!isLineQuotedRight(text.c_str())) {
            importer.addFinding(
                syntaxError(line, QStringLiteral("a field with a double quote must "
                                                 "be enclosed in double quotes, and "
                                                 "the quotes in it doubled")));
        }
        from = lineEnd + 1;
    }
}

template <class ReaderType> void readRows(ReaderType &in, EntryImporter &importer)
{
    in.read_header(io::ignore_extra_column, "key", "text");
    char *key = nullptr;
    char *text = nullptr;
    while (in.read_row(key, text))
        addRow(in.get_file_line(), key, text, importer);
}

// What the parser raised, as a finding at the line it was reading.
template <class ReaderType> void readCatching(ReaderType &in, EntryImporter &importer)
{
    const auto line = [&] { return qsizetype(std::max(1u, in.get_file_line())); };
    try {
        readRows(in, importer);
    } catch (const io::error::header_missing &) {
        importer.addFinding(
            syntaxError(1, QStringLiteral("the input is empty: it needs a header "
                                          "row naming the columns \"key\" and \"text\"")));
    } catch (const io::error::missing_column_in_header &error) {
        importer.addFinding(
            syntaxError(line(), QStringLiteral("the header row does not name the column "
                                               "\"%1\" (it needs \"key\" and \"text\")")
                                    .arg(columnName(error))));
    } catch (const io::error::duplicated_column_in_header &error) {
        importer.addFinding(syntaxError(
            line(),
            QStringLiteral("the header row names the column \"%1\" twice").arg(columnName(error))));
    } catch (const io::error::too_few_columns &) {
        importer.addFinding(
            syntaxError(line(), QStringLiteral("the row has fewer fields than the header row")));
    } catch (const io::error::too_many_columns &) {
        importer.addFinding(
            syntaxError(line(), QStringLiteral("the row has more fields than the header row")));
    } catch (const io::error::line_length_limit_exceeded &) {
        importer.addFinding(
            syntaxError(line(), QStringLiteral("the line is longer than the %1 bytes import reads")
                                    .arg(CsvEntryReader::longestLine)));
    } catch (const io::error::escaped_string_not_closed &) {
        importer.addFinding(
            syntaxError(line(), QStringLiteral("a quoted field does not end on this line "
                                               "(an entry cannot hold a line break)")));
    } catch (const io::error::base &error) {
        importer.addFinding(syntaxError(line(), QString::fromUtf8(error.what())));
    }
}

} // namespace

void CsvEntryReader::read(QByteArrayView text, Separator separator, EntryImporter &importer)
{
    // The parser's lines are C strings: what follows a NUL byte in a line
    // would be lost. Nothing from that line on is read.
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0) {
        const qsizetype line = Text::lineAt(text, nul);
        importer.addFinding(syntaxError(line, QStringLiteral("a NUL byte: the input is not text")));
        text = text.first(text.lastIndexOf('\n', nul) + 1);
    }
    // The parser ends lines at LF only: a file whose lines end with CR
    // alone would be one long line, and a CR inside a line no entry can
    // hold. Nothing is read; the first such CR is named.
    for (qsizetype cr = text.indexOf('\r'); cr >= 0; cr = text.indexOf('\r', cr + 1)) {
        if (cr + 1 == text.size() || text[cr + 1] != '\n') {
            importer.addFinding(
                syntaxError(Text::lineAt(text, cr),
                            QStringLiteral("%1 line ends must be LF or CR LF, not CR alone")
                                .arg(QLatin1String(separator == Comma ? "CSV" : "TSV"))));
            return;
        }
    }
    const char *begin = text.isEmpty() ? "" : text.data();
    const char *end = begin + text.size();
    if (separator == Comma) {
        checkQuoting(begin, end, importer);
        CsvReader in("input", begin, end);
        readCatching(in, importer);
    } else {
        TsvReader in("input", begin, end);
        readCatching(in, importer);
    }
}

QString CsvEntryReader::longRowProblem(QByteArrayView row, const char *format)
{
    const qsizetype length = row.size() - 1; // the LF is not counted
    if (length <= longestLine)
        return {};
    return QStringLiteral("the entry makes a %1 line of %2 bytes, longer than the %3 that "
                          "import reads: export as JSON")
        .arg(QLatin1String(format))
        .arg(length)
        .arg(longestLine);
}

} // namespace glossmere
