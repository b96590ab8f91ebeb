#include "csvbulkreader.h"

#include "codepage.h"
#include "documenterror.h"
#include "entryrules.h"
#include "entrytable.h"
#include "fxtlinescanner.h"
#include "keyindex.h"
#include "parallelwork.h"
#include "text.h"

#include <array>
#include <cstring>
#include <system_error>
#include <vector>

namespace glossmere {

namespace {

const char *find(const char *from, const char *to, char c)
{
    return static_cast<const char *>(std::memchr(from, c, std::size_t(to - from)));
}

// A field's value: bytes of the text, its doubled quotes still doubled
// where escaped.
struct Field
{
    const char *begin = nullptr;
    const char *end = nullptr;
    bool escaped = false;

    QByteArrayView view() const { return QByteArrayView(begin, end - begin); }
};

// The rows of one stretch of the text, each ending at a line feed (or at
// the end of the text), into what the load keeps for that stretch.
class StretchReader
{
public:
    StretchReader(const QByteArray &text, char separator, bool quoted,
                  EntryTable::BulkLoad::Part &part)
        : m_base(text.constData()), m_separator(separator), m_quoted(quoted), m_part(part)
    {
    }

    // Whether every row of [from, to) was taken; lines from 1.
    bool read(const char *from, const char *to)
    {
        qsizetype line = 1;
        for (const char *at = from; at < to; ++line) {
            const char *lf = find(at, to, '\n');
            const char *lineEnd = lf ? lf : to;
            // The longest line CsvEntryReader reads, with room to spare:
            // what is near it is its to judge.
            if (lineEnd - at >= CsvEntryReader::longestLine - 2)
                return false;
            const char *end = lf && lineEnd > at && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
            if (end == at || !readRow(at, end, line))
                return false;
            at = lineEnd + 1;
        }
        return true;
    }

private:
    // A field from at, which is moved past it.
    bool readField(const char *&at, const char *end, Field &field) const
    {
        if (m_quoted && at < end && *at == '"') {
            bool escaped = false;
            for (const char *from = at + 1;;) {
                const char *quote = find(from, end, '"');
                if (!quote)
                    return false; // not closed on its line
                if (quote + 1 < end && quote[1] == '"') {
                    escaped = true;
                    from = quote + 2;
                    continue;
                }
                field = {at + 1, quote, escaped};
                at = quote + 1;
                return true;
            }
        }
        const char *stop = find(at, end, m_separator);
        if (!stop)
            stop = end;
        if (m_quoted && find(at, stop, '"'))
            return false; // a quote in a field not enclosed in them
        field = {at, stop, false};
        at = stop;
        return true;
    }

    bool readRow(const char *at, const char *end, qsizetype line)
    {
        Field key;
        Field text;
        if (!readField(at, end, key) || at == end || *at++ != m_separator ||
            !readField(at, end, text) || at != end)
            return false;
        if (!key.escaped && !text.escaped && EntryRules::isPlainEntry(key.view(), text.view())) {
            m_part.add({key.begin - m_base, key.end - key.begin, text.begin - m_base,
                        text.end - text.begin, -1, KeyIndex::hashKey(key.view()), line});
            return true;
        }
        return addDecoded(unescaped(key, m_keyBytes), unescaped(text, m_textBytes), line);
    }

    // What a field holds, its doubled quotes made single in bytes.
    static QByteArrayView unescaped(const Field &field, QByteArray &bytes)
    {
        if (!field.escaped)
            return field.view();
        bytes.clear();
        for (const char *at = field.begin; at < field.end; ++at) {
            bytes += *at;
            if (*at == '"')
                ++at;
        }
        return bytes;
    }

    // An entry of UTF-8 that is not ASCII the rules let through as it is:
    // as text, judged and encoded as the importer does.
    bool addDecoded(QByteArrayView key, QByteArrayView text, qsizetype line)
    {
        const auto keyText = Text::decodeUtf8(key);
        const auto textText = Text::decodeUtf8(text);
        if (!keyText || !textText || !EntryRules::entryProblem(*keyText, *textText).isEmpty())
            return false;
        const auto keyBytes = CodePage::encode(*keyText);
        const auto textBytes = CodePage::encode(*textText);
        if (!keyBytes || !textBytes)
            return false;
        m_part.addOwn(*keyBytes, *textBytes, KeyIndex::hashKey(*keyBytes), line);
        return true;
    }

    const char *m_base;
    char m_separator;
    bool m_quoted;
    EntryTable::BulkLoad::Part &m_part;
    QByteArray m_keyBytes;
    QByteArray m_textBytes;
};

// Where the rows start: after the header row, which must be the one
// fxt export writes (after a byte-order mark, which the parser skips);
// null for any other.
const char *rowsStart(const char *begin, const char *end, char separator)
{
    if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0)
        begin += 3;
    const char header[] = {'k', 'e', 'y', separator, 't', 'e', 'x', 't'};
    const auto size = qsizetype(sizeof header);
    if (end - begin < size || std::memcmp(begin, header, sizeof header) != 0)
        return nullptr;
    const char *at = begin + size;
    if (at < end && *at == '\r')
        ++at;
    if (at == end)
        return at;
    return *at == '\n' ? at + 1 : nullptr;
}

} // namespace

bool CsvBulkReader::load(const QByteArray &text, CsvEntryReader::Separator separator,
                         EntryTable &table, int threads)
{
    if (!CodePage::keepsAscii())
        return false;
    const char sep = separator == CsvEntryReader::Comma ? ',' : '\t';
    const char *const begin = text.constData();
    const char *const end = begin + text.size();
    const char *const rows = text.isEmpty() ? nullptr : rowsStart(begin, end, sep);
    if (!rows)
        return false;
    if (threads <= 0)
        threads = ParallelWork::threadsFor(text.size());
    // The stretches: the rows, or their halves, the second from the line
    // after the middle on.
    std::vector<const char *> starts{rows};
    if (threads > 1) {
        const char *lf = find(rows + (end - rows) / 2, end, '\n');
        if (lf && lf + 1 < end)
            starts.push_back(lf + 1);
    }
    starts.push_back(end);
    const std::size_t stretches = starts.size() - 1;
    std::array<qsizetype, 2> lineFeeds{};
    std::vector<std::size_t> bounds;
    for (std::size_t i = 0; i < stretches; ++i) {
        lineFeeds[i] =
            FxtLineScanner::countBreaks(QByteArrayView(starts[i], starts[i + 1] - starts[i]))
                .lineFeeds;
        bounds.push_back(std::size_t(lineFeeds[i]) + 1);
    }
    bool taken = false;
    try {
        EntryTable::BulkLoad load(table, text);
        load.reserve(bounds);
        std::array<bool, 2> read{true, true};
        ParallelWork::run(stretches > 1, [&](int i) {
            const auto at = std::size_t(i);
            StretchReader reader(text, sep, separator == CsvEntryReader::Comma, load.part(at));
            read[at] = reader.read(starts[at], starts[at + 1]);
        });
        if (read[0] && read[1]) {
            // The header's line, then those of the stretches before.
            load.part(0).setLinesBefore(1);
            if (stretches > 1)
                load.part(1).setLinesBefore(1 + lineFeeds[0]);
            load.index(stretches > 1);
            taken = true;
        }
    } catch (const DocumentError &) {
        // A key twice, or more than the table holds: read row by row.
    } catch (const std::system_error &) {
        // No second thread: the same.
    }
    if (!taken)
        table.clear();
    return taken;
}

} // namespace glossmere
