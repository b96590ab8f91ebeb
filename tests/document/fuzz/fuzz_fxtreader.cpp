// libFuzzer target of the FXT reader: whatever the bytes, reading them,
// writing the table and reading that back gives the same entries, and
// writing again gives the same bytes; and reading them on two threads gives
// what one gives, the entries, their lines and the failure.
//
// Built with -fsanitize=fuzzer it is the fuzzer; built with replay_main.cpp
// it replays the corpus as a test.

#include "codepage.h"
#include "fxtformat.h"
#include "fxtreader.h"
#include "support/entries.h"

#include <QSet>

#include <optional>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace glossmere;

namespace {

const QString sourceName = QStringLiteral("fuzz.fxt");

void printEntries(const char *title, const Entries &entries)
{
    std::fprintf(stderr, "%s: %lld entries\n", title, static_cast<long long>(entries.size()));
    for (const Entry &entry : entries) {
        char *text = toString(entry);
        std::fprintf(stderr, "  %s\n", text);
        delete[] text;
    }
}

void printBytes(const char *title, const QByteArray &bytes)
{
    std::fprintf(stderr, "%s (%lld bytes): %s\n", title, static_cast<long long>(bytes.size()),
                 bytes.toHex(' ').constData());
}

[[noreturn]] void fail(const char *what, const QByteArray &input)
{
    std::fprintf(stderr, "fuzz_fxtreader: %s\n", what);
    printBytes("input", input);
    std::fflush(stderr);
    std::abort();
}

QByteArray folded(QByteArrayView key)
{
    QByteArray result(key.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < key.size(); ++i)
        result[i] = static_cast<char>(CodePage::foldCase(static_cast<unsigned char>(key[i])));
    return result;
}

// The keys must be unique ignoring case, and the table's key index must
// find each entry by its key in either case.
void checkKeys(const EntryTable &table, const QByteArray &input)
{
    QSet<QByteArray> seen;
    for (qsizetype i = 0; i < table.entryCount(); ++i) {
        const QByteArrayView key = table.keyOf(i);
        if (key.isEmpty())
            continue;
        const QByteArray fold = folded(key);
        if (seen.contains(fold)) {
            printEntries("table", entriesOf(table));
            fail("two entries have the same key ignoring case", input);
        }
        seen.insert(fold);
        if (table.textForKey(key) != table.textOf(i) || table.textForKey(fold) != table.textOf(i) ||
            !table.isKeyTaken(key)) {
            std::fprintf(stderr, "entry %lld\n", static_cast<long long>(i));
            printEntries("table", entriesOf(table));
            fail("the key index does not find an entry by its key", input);
        }
    }
}

// What a read leaves: its failure, and each entry's line.
QString failureAndLines(const EntryTable &table, const std::optional<DocumentError> &error)
{
    QString text = error ? QStringLiteral("%1 at %2 (%3, first %4, of %5 lines)")
                               .arg(error->message())
                               .arg(error->line())
                               .arg(QString::fromLatin1(error->lineKey().toHex()))
                               .arg(error->firstLine())
                               .arg(error->lineCount())
                         : QStringLiteral("no failure");
    for (qsizetype i = 0; i < table.entryCount(); ++i)
        text += u' ' + QString::number(table.lineOf(i));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    // A duplicate key or a NUL byte: the entries read before it stay, and
    // those must survive the round trip like any others.
    const auto read = [&](EntryTable &table, int threads) {
        std::optional<DocumentError> error;
        try {
            FxtReader::load(input, table, sourceName, threads);
        } catch (const DocumentError &failure) {
            error = failure;
        }
        checkKeys(table, input);
        return error;
    };
    EntryTable first;
    const std::optional<DocumentError> error = read(first, 1);
    EntryTable onTwo;
    const std::optional<DocumentError> errorOnTwo = read(onTwo, 2);
    if (entriesOf(onTwo) != entriesOf(first) ||
        failureAndLines(onTwo, errorOnTwo) != failureAndLines(first, error)) {
        std::fprintf(stderr, "one thread: %s\ntwo threads: %s\n",
                     qPrintable(failureAndLines(first, error)),
                     qPrintable(failureAndLines(onTwo, errorOnTwo)));
        printEntries("one thread", entriesOf(first));
        printEntries("two threads", entriesOf(onTwo));
        fail("reading on two threads gives what one does not", input);
    }

    const QByteArray written = FxtFormat::serialize(first);
    EntryTable second;
    try {
        FxtReader::load(written, second, sourceName);
    } catch (const DocumentError &error) {
        std::fprintf(stderr, "error: %s\n", qPrintable(error.message()));
        printEntries("read", entriesOf(first));
        printBytes("written", written);
        fail("reading back what was written fails", input);
    }

    // The writer leaves out the entries without a key.
    Entries expected;
    for (const Entry &entry : entriesOf(first)) {
        if (!entry.key.isEmpty())
            expected.append(entry);
    }
    const Entries reread = entriesOf(second);
    if (reread != expected) {
        printEntries("read (entries with a key)", expected);
        printEntries("read back", reread);
        printBytes("written", written);
        fail("reading back what was written gives other entries", input);
    }

    const QByteArray rewritten = FxtFormat::serialize(second);
    if (rewritten != written) {
        printBytes("written", written);
        printBytes("written again", rewritten);
        fail("writing the read-back table gives other bytes", input);
    }
    return 0;
}
