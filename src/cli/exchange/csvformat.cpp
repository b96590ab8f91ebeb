#include "csvformat.h"

#include "codepage.h"
#include "csvbulkreader.h"
#include "csventryreader.h"
#include "entrytable.h"
#include "filecontent.h"
#include "fxtformat.h"

#include "memoryadvice.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace glossmere {

void CsvFormat::read(const QByteArray &text, EntryImporter &importer)
{
    CsvEntryReader::read(text, CsvEntryReader::Comma, importer);
}

bool CsvFormat::load(const QByteArray &text, EntryTable &table)
{
    return CsvBulkReader::load(text, CsvEntryReader::Comma, table);
}

QByteArray CsvFormat::write(const EntryTable &table)
{
    QByteArray out;
    // About the size of the FXT file, so that the rows are not copied at
    // each growth: as much for the ASCII of most entries, a little more for
    // 8-bit letters and quotes.
    const qint64 size = FxtFormat::serializedSize(table);
    out.reserve(qsizetype(std::min<qint64>(size + size / 8 + 1024, FileContent::maximumSize)));
    MemoryAdvice::preferHugePages(out.data(), std::size_t(out.capacity()));
    out.append("key,text\r\n");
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

namespace {

// Whether a field is ASCII that needs no quotes: then it is its own UTF-8 on
// a page that keeps ASCII, and written as it is. One look at each byte.
bool isPlainField(QByteArrayView bytes)
{
    static const std::array<bool, 256> notPlain = [] {
        std::array<bool, 256> made{};
        for (int b = 0x80; b < 256; ++b)
            made[std::size_t(b)] = true;
        // A line break cannot be in an entry; a field holding one would be
        // quoted all the same.
        for (const char c : {',', '"', '\r', '\n'})
            made[uchar(c)] = true;
        return made;
    }();
    bool found = false;
    for (const char c : bytes)
        found |= notPlain[uchar(c)];
    return !found;
}

} // namespace

void CsvFormat::writeRow(QByteArray &out, QByteArrayView key, QByteArrayView text)
{
    // Most rows: in one piece, where both fields are plain.
    if (CodePage::keepsAscii() && isPlainField(key) && isPlainField(text)) {
        const qsizetype at = out.size();
        out.resize(at + key.size() + text.size() + 3);
        char *row = out.data() + at;
        std::memcpy(row, key.data(), std::size_t(key.size()));
        row[key.size()] = ',';
        std::memcpy(row + key.size() + 1, text.data(), std::size_t(text.size()));
        std::memcpy(row + key.size() + 1 + text.size(), "\r\n", 2);
        return;
    }
    writeField(out, key);
    out += ',';
    writeField(out, text);
    out += "\r\n";
}

void CsvFormat::writeField(QByteArray &out, QByteArrayView bytes)
{
    // A line break cannot be in an entry; a field holding one would be
    // quoted all the same.
    const auto quotes = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
    // One look at the bytes: ASCII is its own UTF-8 on a page that keeps
    // it, and needs no text made of it.
    bool ascii = true;
    bool quoted = false;
    for (const char c : bytes) {
        ascii = ascii && uchar(c) < 0x80;
        quoted = quoted || quotes(c);
    }
    QByteArray field;
    if (ascii && CodePage::keepsAscii()) {
        field = QByteArray::fromRawData(bytes.data(), bytes.size());
    } else {
        field = CodePage::decode(bytes).toUtf8();
        quoted = std::any_of(field.begin(), field.end(), quotes);
    }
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
