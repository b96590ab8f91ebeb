// fxt export and fxt import: entries to CSV, TSV and JSON in UTF-8 and
// back; what an FXT file could not keep refused with its line; malformed
// input refused; nothing written on any refusal.

#include "support/fxtrun.h"

#include "documenterror.h"
#include "entrytable.h"
#include "fxtformat.h"
#include "fxtreader.h"

#include <QMap>
#include <QRandomGenerator>
#include <QTest>

using namespace glossmere;

namespace {

// What the editor saves for content.
QByteArray savedByTheEditor(const QByteArray &content)
{
    // The result of load is ignored; only the bytes serialize makes from the table are used, as
    // the expected file after an import.
    EntryTable table;
    FxtReader::load(content, table, QStringLiteral("memory"));
    return FxtFormat::serialize(table);
}

// Lines of entries with keys and texts of every byte they can hold: keys
// of the codes 33 to 255 but "=", not starting with "#" or ";"; texts of
// the codes 1 to 255 but CR and LF, not ending with a code up to 32.
QByteArray everyByteEntries(int count, bool withTabs)
{
    // A fixed seed gives the same entries on every run, so a failing row can be reproduced.
    QRandomGenerator random(20240611);
    // pick draws bytes from low to 255 until one is not in excluded; a tab is also refused unless
    // withTabs is true, for formats that cannot hold one.
    const auto pick = [&](int low, QByteArrayView excluded) {
        for (;;) {
            const char c = char(random.bounded(low, 256));
            if (!excluded.contains(c) && (withTabs || c != '\t'))
                return c;
        }
    };
    QByteArray content;
    for (int i = 0; i < count; ++i) {
        // The "K", the index and "_" make each key unique and keep it from starting with "#" or
        // ";", whatever random bytes follow.
        QByteArray key = "K" + QByteArray::number(i) + '_'; // unique whatever follows
        for (int n = random.bounded(0, 6); n > 0; --n)
            key += pick(33, "=");
        QByteArray text;
        for (int n = random.bounded(0, 12); n > 0; --n)
            text += pick(1, "\r\n");
        // Trailing bytes up to 32 are dropped because reading the file trims them, and the round
        // trip could not give them back.
        while (!text.isEmpty() && static_cast<unsigned char>(text.back()) <= 32)
            text.chop(1);
        // An empty text still gets the blank after the key, as the editor writes it.
        content += key + ' ' + text + "\r\n";
    }
    return content;
}

// An input large enough to be read on two threads, the second from the
// line after its middle byte on: rows of one length, 26 bytes and CR LF,
// of which middle is the one with that byte, on line middle + 2. Row i is "K" and i in six
// digits; its text is changed[i] where given, else "text of row" and i.
struct LargeInput
{
    // 12000 rows, large enough that import reads the input on two threads.
    static constexpr int rows = 12000;
    static constexpr int middle = rows / 2;
    // The key is "K" and the row number padded to six digits, so every key is seven bytes: row 42
    // gives "K000042".
    static QByteArray key(int row) { return 'K' + QByteArray::number(row).rightJustified(6, '0'); }
    static QByteArray text(int row) { return "text of row " + QByteArray::number(row); }
    static int line(int row) { return row + 2; }

    // Each default row is the seven-byte key, the separator and the text padded on the left with
    // "_" to 18 bytes: 26 bytes. Row 5 gives "K000005," then five "_" and "text of row 5". A
    // changed row replaces the whole row; the CR LF is still added.
    QByteArray input(char separator, const QMap<int, QByteArray> &changed = {}) const
    {
        QByteArray made = QByteArray("key") + separator + "text\r\n";
        for (int i = 0; i < rows; ++i)
            made += changed.value(i, key(i) + separator + text(i).rightJustified(18, '_')) + "\r\n";
        return made;
    }
    // The saved entries of input(), rows changed as given.
    QByteArray entries(const QMap<int, QByteArray> &changed = {}) const
    {
        QByteArray made;
        for (int i = 0; i < rows; ++i)
            made += changed.value(i, key(i) + ' ' + text(i).rightJustified(18, '_')) + "\r\n";
        return made;
    }
};

// The expected standard error: each of lines after "INPUT:", but a line of
// fxt's own ("fxt: ..."), which names no input.
QByteArray findingsOf(const QString &input, const QStringList &lines)
{
    QByteArray err;
    for (const QString &line : lines)
        err +=
            (line.startsWith(QLatin1String("fxt: ")) ? line + u'\n' : input + u':' + line + u'\n')
                .toUtf8();
    return err;
}

} // namespace

// Data-driven cases for fxt export and import; several slots share one private helper that checks
// a refused import.
class TestCliExchange : public QObject
{
    Q_OBJECT

private slots:
    void codePageChoosesHowBytesAreRead();
    void anUnknownCodePageIsAUsageError();
    void exportsEntriesInFileOrder_data();
    void exportsEntriesInFileOrder();
    void exportRefusesWhatTheFormatCannotHold();
    void exportRefusesWhatImportWouldNotGiveBack_data();
    void exportRefusesWhatImportWouldNotGiveBack();
    void exportNeedsAFileReadWhole();
    void exportThenImportGivesTheSameEntries_data();
    void exportThenImportGivesTheSameEntries();
    void importsWhatSpreadsheetsWrite_data();
    void importsWhatSpreadsheetsWrite();
    void importRefusesEntriesAtTheirLines_data();
    void importRefusesEntriesAtTheirLines();
    void importRefusesMalformedInput_data();
    void importRefusesMalformedInput();
    void importReadsALargeInputAsASmallOne_data();
    void importReadsALargeInputAsASmallOne();
    void importReplacesTheOutputOnlyWhenDone();
    void importReadsStandardInputAndWritesStandardOutput();

private:
    // Not a slot, so it does not run as a test on its own; it must be called from a data-driven
    // slot whose rows have the name, input and findings columns, since it reads them with QFETCH.
    void verifyImportIsRefused();
};

void TestCliExchange::exportsEntriesInFileOrder_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("out");
    // The entries hold a comma and quotes, 8-bit bytes, a key with a tab, an empty text and a text
    // starting with a blank, so each format's quoting and escaping is checked.
    const QByteArray entries =
        "K1 Hello, \"world\"\r\nK2 caf\xE9 \x80\x81\r\nK3\tX tab\r\nK4 \r\nK5  lead\r\n";
    // CSV encloses a field with a comma or quotes in quotes and doubles the inner ones; the tab in
    // the key and the leading blank need no quotes.
    QTest::newRow("csv") << entries << "csv"
                         << QByteArray(
                                "key,text\r\nK1,\"Hello, \"\"world\"\"\"\r\nK2,café €\xC2\x81\r\n"
                                "K3\tX,tab\r\nK4,\r\nK5, lead\r\n");
    QTest::newRow("json") << entries << "json"
                          << QByteArray("[\n"
                                        "  {\"key\":\"K1\",\"text\":\"Hello, \\\"world\\\"\"},\n"
                                        "  {\"key\":\"K2\",\"text\":\"café €\xC2\x81\"},\n"
                                        "  {\"key\":\"K3\\tX\",\"text\":\"tab\"},\n"
                                        "  {\"key\":\"K4\",\"text\":\"\"},\n"
                                        "  {\"key\":\"K5\",\"text\":\" lead\"}\n"
                                        "]\n");
    // TSV lines end with LF alone, and the comment line of the file gives no row.
    QTest::newRow("tsv") << QByteArray("# comment\nK1 Hello, \"world\"\nK2 caf\xE9\n") << "tsv"
                         << QByteArray("key\ttext\nK1\tHello, \"world\"\nK2\tcafé\n");
    // A null format adds no --format option, so the CSV output shows the default.
    QTest::newRow("csv is the default")
        << QByteArray("A 1\n") << QString() << QByteArray("key,text\r\nA,1\r\n");
    QTest::newRow("no entries, csv")
        << QByteArray("# nothing\n") << "csv" << QByteArray("key,text\r\n");
    QTest::newRow("no entries, json") << QByteArray() << "json" << QByteArray("[\n]\n");
}

void TestCliExchange::exportsEntriesInFileOrder()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, format);
    QFETCH(QByteArray, out);
    Fixtures fixtures;
    fixtures.add(QStringLiteral("t.fxt"), content);
    QStringList arguments{"export", "t.fxt"};
    // The option is added after the file name, so options may follow the arguments.
    if (!format.isEmpty())
        arguments << "--format" << format;
    const FxtRun run = fixtures.run(arguments);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
}

void TestCliExchange::exportRefusesWhatTheFormatCannotHold()
{
    Fixtures fixtures;
    fixtures.add(QStringLiteral("t.fxt"), "# tabs\r\nA 1\r\nK\tX y\r\nB a\tb\r\n");
    // "-f" is the short form of --format. Both tab-holding entries are reported before the
    // summary, and standard output stays empty.
    const FxtRun run = fixtures.run({"export", "-f", "tsv", "t.fxt"});
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(
        run.err,
        QByteArray(
            "t.fxt:3: error: the key holds a tab, which TSV cannot hold: export as CSV or JSON\n"
            "t.fxt:4: error: the text holds a tab, which TSV cannot hold: export as CSV or JSON\n"
            "t.fxt: not exported\n"));
    QCOMPARE(run.exitCode, 1);
}

void TestCliExchange::exportRefusesWhatImportWouldNotGiveBack_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("finding");
    // The line number 2 is the line of "=X y", the entry without a key.
    const QByteArray emptyKey = "t.fxt:2: error: the entry \"\" cannot be exported: import would "
                                "not take it back (Key may not be empty: an entry without a key "
                                "is not saved)";
    // addRow formats the row name like printf, so each format gets its own row with the same
    // content.
    for (const char *format : {"csv", "tsv", "json"})
        QTest::addRow("an empty key, %s", format)
            << QByteArray("A 1\r\n=X y\r\nB 2\r\n") << format << emptyKey;
    // The CSV reader takes lines of up to 16 MiB less a byte before the
    // LF; the CR of CR LF counts. Each of these is a byte or two past it.
    const qsizetype longest = (1 << 24) - 1;
    const auto longLine = [](const QByteArray &text) { return "A 1\r\nL " + text + "\r\nB 2\r\n"; };
    const auto tooLong = [](const char *format, qsizetype size) {
        return "t.fxt:2: error: the entry makes a " + QByteArray(format) + " line of " +
               QByteArray::number(size) +
               " bytes, longer than the 16777215 that import reads: "
               "export as JSON";
    };
    // The CSV line is "L,", the text and the CR: 2 + (longest - 2) + 1 = longest + 1 bytes.
    QTest::newRow("csv: a line a byte too long")
        << longLine(QByteArray(longest - 2, 'x')) << "csv" << tooLong("CSV", longest + 1);
    // (longest - 3) / 2 = 8388606 quotes, doubled to 16777212, plus the enclosing quotes, "L," and
    // the CR: 16777212 + 2 + 2 + 1 = longest + 2.
    QTest::newRow("csv: quotes doubled past the longest line")
        << longLine(QByteArray((longest - 3) / 2, '"')) << "csv" << tooLong("CSV", longest + 2);
    // 8388607 such bytes make two bytes each in UTF-8, 16777214, plus "L," and the CR: longest +
    // 2.
    QTest::newRow("csv: UTF-8 past the longest line")
        << longLine(QByteArray((longest - 1) / 2, '\xE9')) << "csv" << tooLong("CSV", longest + 2);
    // TSV lines end with LF alone, so the line is "L", a tab and the text: 2 + (longest - 1) =
    // longest + 1.
    QTest::newRow("tsv: a line a byte too long")
        << longLine(QByteArray(longest - 1, 'x')) << "tsv" << tooLong("TSV", longest + 1);
}

// Nothing is exported that import would refuse or read otherwise: the
// entry is named at its line, and nothing is written.
void TestCliExchange::exportRefusesWhatImportWouldNotGiveBack()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, format);
    QFETCH(QByteArray, finding);
    Fixtures fixtures;
    fixtures.add(QStringLiteral("t.fxt"), content);
    const FxtRun run = fixtures.run({"export", "--format", format, "t.fxt"});
    // The finding is followed by one summary line naming the file.
    QCOMPARE(run.err, finding + "\nt.fxt: not exported\n");
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.exitCode, 1);
}

void TestCliExchange::exportNeedsAFileReadWhole()
{
    Fixtures fixtures;
    fixtures.add(QStringLiteral("t.fxt"), "A 1\r\nB 2\r\nA 3\r\n");
    const FxtRun run = fixtures.run({"export", "t.fxt"});
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, QByteArray("t.fxt:3: error: the key \"A\" is already used on line 1 (keys "
                                 "are unique ignoring case)\n"
                                 "t.fxt: not exported: the editor cannot read it whole\n"));
    QCOMPARE(run.exitCode, 1);
}

void TestCliExchange::exportThenImportGivesTheSameEntries_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("format");
    const QByteArray tricky =
        "K1 Hello, \"world\"\r\nK2 caf\xE9 \x80\x81\x8D\x8F\x90\x9D\xFF\r\nK3\tX tab\r\n"
        "K4 \r\nK5   lead\r\nK6 a=b;c#d,e\r\nK7\t  tab-ended key\r\nK8 \\back\\slash\"\r\n"
        "K\xC9\x9F \x01mid\x7F"
        "end\r\n# comment\r\nK9=split text\r\n";
    // TSV cannot hold tabs, so its copy of the tricky entries has them turned into "_".
    const QByteArray noTabs = QByteArray(tricky).replace('\t', '_');
    for (const char *format : {"csv", "json"}) {
        QTest::addRow("tricky, %s", format) << tricky << format;
        // Each format gets the tricky entries and 3000 random ones.
        QTest::addRow("every byte, %s", format) << everyByteEntries(3000, true) << format;
    }
    QTest::newRow("tricky, tsv") << noTabs << "tsv";
    QTest::newRow("every byte, tsv") << everyByteEntries(3000, false) << "tsv";
    // The longest lines the CSV reader takes: "L,", the text and the CR;
    // "L", a tab and the text.
    const qsizetype longest = (1 << 24) - 1;
    // "L," + (longest - 3) + CR is exactly the longest line, so it must pass.
    QTest::newRow("the longest line, csv")
        << "A 1\r\nL " + QByteArray(longest - 3, 'x') + "\r\nB 2\r\n"
        << "csv";
    // "L", a tab and longest - 2 bytes is exactly the longest TSV line.
    QTest::newRow("the longest line, tsv")
        << "A 1\r\nL " + QByteArray(longest - 2, 'x') + "\r\nB 2\r\n"
        << "tsv";
    // longest + 1 quotes would make too long a CSV line even before doubling; JSON has no such
    // limit.
    QTest::newRow("a text longer than a CSV line, json")
        << "A 1\r\nL " + QByteArray(longest + 1, '"') + "\r\nB 2\r\n"
        << "json";
}

// The imported file is byte for byte what the editor saves for the
// exported one, and exports the same again.
void TestCliExchange::exportThenImportGivesTheSameEntries()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, format);
    Fixtures fixtures;
    fixtures.add(QStringLiteral("t.fxt"), content);
    const FxtRun exported = fixtures.run({"export", "--format", format, "t.fxt"});
    QCOMPARE(exported.err, QByteArray());
    // The file is named with the format as its extension, and import is given no --format, so the
    // extension chooses how it is read.
    fixtures.add(QStringLiteral("entries.") + format, exported.out);
    const FxtRun imported = fixtures.run({"import", "entries." + format, "-o", "back.fxt"});
    QCOMPARE(imported.err, QByteArray());
    QCOMPARE(imported.exitCode, 0);
    // The imported file is compared with what the editor would save, not with the input, since
    // saving drops comments and adds the header.
    QCOMPARE(fixtures.content(QStringLiteral("back.fxt")), savedByTheEditor(content));
    QCOMPARE(fixtures.run({"export", "--format", format, "back.fxt"}).out, exported.out);
}

void TestCliExchange::importsWhatSpreadsheetsWrite_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("entries");
    // Columns are found by their header names, in any order; an extra column is ignored.
    QTest::newRow("columns in another order, one more")
        << "in.csv" << QByteArray("notes,text,key\r\nn1,Hello,K1\r\n,\"a,b\",K2\r\n")
        << QByteArray("K1 Hello\r\nK2 a,b\r\n");
    // The byte-order mark is skipped and the UTF-8 text is stored as bytes of the code page.
    QTest::newRow("byte-order mark and CR LF (a spreadsheet's CSV UTF-8)")
        << "in.csv" << QByteArray("\xEF\xBB\xBFkey,text\r\nK,\xC3\xA9t\xC3\xA9\r\n")
        << QByteArray("K \xE9t\xE9\r\n");
    // Empty lines are skipped; the blank that starts K1's text is kept, so the saved line has two
    // blanks after the key.
    QTest::newRow("LF, empty lines, blanks kept")
        << "in.csv" << QByteArray("key,text\n\nK1, lead\n\nK2,\n")
        << QByteArray("K1  lead\r\nK2 \r\n");
    QTest::newRow("quoted fields")
        << "in.csv"
        << QByteArray("\"key\",\"text\"\r\n\"K1\",\"say \"\"hi\"\"\"\r\n\"K2\",\"\"\r\n")
        << QByteArray("K1 say \"hi\"\r\nK2 \r\n");
    QTest::newRow("tsv, quotes are characters")
        << "in.tsv" << QByteArray("key\ttext\nK1\t\"x\"\nK2\ta,b\n")
        << QByteArray("K1 \"x\"\r\nK2 a,b\r\n");
    QTest::newRow("json, pretty and with other members")
        << "in.json"
        << QByteArray(
               "[\n  {\n    \"text\": \"Hello\",\n    \"key\": \"K1\",\n    \"note\": 3\n  },\n"
               "  {\"key\": \"K2\", \"text\": \"caf\\u00e9 \\u20ac\"}\n]\n")
        << QByteArray("K1 Hello\r\nK2 caf\xE9 \x80\r\n");
    QTest::newRow("json, tabs and CR LF between tokens")
        << "in.json" << QByteArray("[\r\n\t{\"key\":\t\"K1\",\t\"text\": \"a\\tb\"}\r\n]\r\n")
        << QByteArray("K1 a\tb\r\n");
    // The last row is taken though it has no line end.
    QTest::newRow("LF, the last row without a line end")
        << "in.csv" << QByteArray("key,text\nK1,a\n\"K2\",\"b,\"\"c\"\"\"\n\"K\xC3\x89\",\xC3\xA9")
        << QByteArray("K1 a\r\nK2 b,\"c\"\r\nK\xC9 \xE9\r\n");
    QTest::newRow("no entries") << "in.csv" << QByteArray("key,text\r\n") << QByteArray();
    QTest::newRow("no entries, no line end") << "in.tsv" << QByteArray("key\ttext") << QByteArray();
}

void TestCliExchange::importsWhatSpreadsheetsWrite()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, entries);
    Fixtures fixtures;
    fixtures.add(name, input);
    const FxtRun run = fixtures.run({"import", name, "-o", "out.fxt"});
    QCOMPARE(run.err, QByteArray());
    // The count is the number of line ends in the expected entries; one gives "1 entry", two give
    // "2 entries", none "0 entries".
    QCOMPARE(run.out,
             QByteArray("out.fxt: ") +
                 (entries.isEmpty() ? "0 entries"
                                    : QByteArray::number(entries.count('\n')) +
                                          (entries.count('\n') == 1 ? " entry" : " entries")) +
                 " written\n");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(fixtures.content(QStringLiteral("out.fxt")), savedHeader + entries);
}

void TestCliExchange::importRefusesEntriesAtTheirLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("findings");
    const QString unique = QStringLiteral(" (keys are unique ignoring case)");
    const QString pages =
        QStringLiteral(" (874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257 or 1258)");
    // Lines count from the header row as 1; each duplicate names the line of the first use of its
    // key, ignoring case.
    QTest::newRow("duplicate keys, ignoring case of 8-bit letters too")
        << "in.csv"
        << QByteArray(
               "key,text\r\nA,1\r\n\xC3\x89T\xC3\x89,2\r\na,3\r\n\xC3\xA9t\xC3\xA9,4\r\nA,5\r\n")
        << QStringList{"4: error: the key \"a\" is already used on line 2" + unique,
                       "5: error: the key \"été\" is already used on line 3" + unique,
                       "6: error: the key \"A\" is already used on line 2" + unique};
    // Each of the rows 2 to 8 breaks one rule on keys, so each gets its own error.
    QTest::newRow("keys the file cannot keep")
        << "in.csv" << QByteArray("key,text\nA=B,x\nA B,x\n,x\n#A,x\n;A,x\n\tA,x\nA\t,\n")
        << QStringList{"2: error: the entry \"A=B\" cannot be kept: Key may not contain equals "
                       "sign (\"=\")",
                       "3: error: the entry \"A B\" cannot be kept: Key may not contain blanks, "
                       "line breaks or NUL "
                       "characters",
                       "4: error: the entry \"\" cannot be kept: Key may not be empty: an entry "
                       "without a key is not saved",
                       "5: error: the entry \"#A\" cannot be kept: Key may not start with \"#\" or "
                       "\";\": the line "
                       "would be read as a comment",
                       "6: error: the entry \";A\" cannot be kept: Key may not start with \"#\" or "
                       "\";\": the line "
                       "would be read as a comment",
                       "7: error: the entry \"\\tA\" cannot be kept: Key may not start with a "
                       "control character: "
                       "reading the file trims it",
                       "8: error: the entry \"A\\t\" cannot be kept: Key may not end with a "
                       "control character when "
                       "the text is empty: reading the file trims it"};
    // JSON entries are reported at the line where each one is.
    QTest::newRow("texts the file cannot keep")
        << "in.json"
        << QByteArray("[{\"key\": \"A\", \"text\": \"ends \"},\n {\"key\": \"B\", \"text\": "
                      "\"two\\nlines\"},\n"
                      " {\"key\": \"C\", \"text\": \"nul\\u0000\"},\n {\"key\": \"D\", \"text\": "
                      "\"tab\\t\"}]")
        << QStringList{
               "1: error: the entry \"A\" cannot be kept: Text may not end with blanks or control "
               "characters: "
               "reading the file trims them",
               "2: error: the entry \"B\" cannot be kept: Text may not contain line breaks or NUL "
               "characters",
               "3: error: the entry \"C\" cannot be kept: Text may not contain line breaks or NUL "
               "characters",
               "4: error: the entry \"D\" cannot be kept: Text may not end with blanks or control "
               "characters: reading the file trims them"};
    // Without --code-page, page 1252 is used; the last finding is fxt's own summary and so names
    // no input.
    QTest::newRow("characters the code page cannot hold")
        << "in.tsv"
        << QByteArray(
               "key\ttext\nOK\tcaf\xC3\xA9 \xE2\x82\xAC\nA\tcheck \xE2\x9C\x93\n\xE2\x86\x92\tx\n")
        << QStringList{"3: error: the entry \"A\" cannot be kept: The character \"✓\" (U+2713) "
                       "is not in code page 1252 (Western), so an FXT file cannot hold it",
                       "4: error: the entry \"→\" cannot be kept: The character \"→\" (U+2192) "
                       "is not in code page 1252 (Western), so an FXT file cannot hold it",
                       "fxt: 2 entries hold characters that code page 1252 (Western) cannot "
                       "hold; choose the page of the game's language with --code-page N" +
                           pages};
    // Counted by what the entries hold, whatever each was refused for.
    QTest::newRow("a character the code page cannot hold, among other refusals")
        << "in.tsv" << QByteArray("key\ttext\nA\tends \nB=\xE2\x9C\x93\tx\nC\tok\n")
        << QStringList{"2: error: the entry \"A\" cannot be kept: Text may not end with blanks or "
                       "control characters: reading the file trims them",
                       "3: error: the entry \"B=✓\" cannot be kept: Key may not contain equals "
                       "sign (\"=\")",
                       "fxt: 1 entry holds characters that code page 1252 (Western) cannot hold; "
                       "choose the page of the game's language with --code-page N" +
                           pages};
}

// Both refusal tables: the findings at their lines, nothing written.
void TestCliExchange::verifyImportIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, findings);
    Fixtures fixtures;
    fixtures.add(name, input);
    const FxtRun run = fixtures.run({"import", name, "-o", "out.fxt"});
    // The findings, each with the input's name, are followed by "nothing written".
    QCOMPARE(run.err, findingsOf(name, findings) + name.toUtf8() + ": nothing written\n");
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.exitCode, 1);
    // Only the input remains in the fixtures, so out.fxt was never created.
    QCOMPARE(fixtures.entries(), QStringList{name});
}

void TestCliExchange::importRefusesEntriesAtTheirLines()
{
    verifyImportIsRefused();
}

void TestCliExchange::importRefusesMalformedInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("findings");
    const QString quoting =
        QStringLiteral("error: a field with a double quote must be enclosed in double quotes, "
                       "and the quotes in it doubled");
    QTest::newRow("csv: empty")
        << "in.csv" << QByteArray()
        << QStringList{"1: error: the input is empty: it needs a header row naming the "
                       "columns \"key\" and \"text\""};
    QTest::newRow("csv: no key column")
        << "in.csv" << QByteArray("name,text\r\nA,1\r\n")
        << QStringList{"1: error: the header row does not name the column \"key\" "
                       "(it needs \"key\" and \"text\")"};
    QTest::newRow("csv: a column twice")
        << "in.csv" << QByteArray("key,text,key\r\n")
        << QStringList{"1: error: the header row names the column \"key\" twice"};
    QTest::newRow("csv: rows of the wrong length")
        << "in.csv" << QByteArray("key,text\r\nA,1\r\nB\r\nC,1,2\r\n")
        << QStringList{"3: error: the row has fewer fields than the header row"};
    QTest::newRow("csv: a line break in a quoted field")
        << "in.csv" << QByteArray("key,text\r\nA,\"two\r\nlines\"\r\n")
        << QStringList{"2: error: a quoted field does not end on this line (an entry cannot hold a "
                       "line break)"};
    QTest::newRow("csv: stray quotes")
        << "in.csv" << QByteArray("key,text\r\nA,\"x\"y\r\nB,a\"b\"c\r\nC,\"ok\"\r\n")
        << QStringList{"2: " + quoting, "3: " + quoting};
    QTest::newRow("csv: a stray quote after right ones")
        << "in.csv" << QByteArray("key,text\r\nA,\"x,\"\"y\"\"\"\r\nB,1\n\nC,2\r\nD,a\"b\"c\r\n")
        << QStringList{"6: " + quoting};
    QTest::newRow("csv: not UTF-8") << "in.csv" << QByteArray("key,text\r\nA,ok\r\nB,caf\xE9\r\n")
                                    << QStringList{"3: error: the row is not UTF-8 text"};
    // The length 19 keeps the NUL byte inside the data.
    QTest::newRow("csv: NUL byte") << "in.csv" << QByteArray("key,text\r\nA,1\r\nB,2\0\r\n", 19)
                                   << QStringList{"3: error: a NUL byte: the input is not text"};
    QTest::newRow("binary")
        << "in.csv" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
        << QStringList{"1: error: the header row does not name the column \"key\" (it needs "
                       "\"key\" and \"text\")",
                       "3: error: a NUL byte: the input is not text"};
    QTest::newRow("csv: CR line ends")
        << "in.csv" << QByteArray("key,text\rA,1\rB,2\r")
        << QStringList{"1: error: CSV line ends must be LF or CR LF, not CR alone"};
    QTest::newRow("csv: a CR alone at the end")
        << "in.csv" << QByteArray("key,text\r\nA,1\r\nB,2\r")
        << QStringList{"3: error: CSV line ends must be LF or CR LF, not CR alone"};
    QTest::newRow("csv: a CR alone inside a line")
        << "in.csv" << QByteArray("key,text\r\nA,1\r\nB,\"x\ry\"\r\n")
        << QStringList{"3: error: CSV line ends must be LF or CR LF, not CR alone"};
    QTest::newRow("csv: a line longer than the reader takes")
        << "in.csv"
        << "key,text\r\nA,1\r\nB," + QByteArray(1 << 24, 'x') + "\r\nC,3\r\nD,a\"b\"c\r\n"
        << QStringList{"3: error: the line is longer than the 16777215 bytes import reads"};
    QTest::newRow("tsv: CR line ends")
        << "in.tsv" << QByteArray("key\ttext\rA\t1\r")
        << QStringList{"1: error: TSV line ends must be LF or CR LF, not CR alone"};
    QTest::newRow("tsv: a tab too many")
        << "in.tsv" << QByteArray("key\ttext\nA\t1\t2\n")
        << QStringList{"2: error: the row has more fields than the header row"};
    QTest::newRow("json: syntax error")
        << "in.json" << QByteArray("[\n {\"key\": \"A\", \"text\": \"1\"},\n {\"key\": }\n]")
        << QStringList{"3: error: malformed JSON: object is missing after a comma"};
    QTest::newRow("json: no array")
        << "in.json" << QByteArray("{\"key\": \"A\", \"text\": \"1\"}")
        << QStringList{"1: error: the JSON is no array of entries ([{\"key\": ..., "
                       "\"text\": ...}, ...])"};
    QTest::newRow("json: entries of the wrong shape")
        << "in.json"
        << QByteArray(
               "[\n  {\"key\": \"A\", \"text\": \"1\"},\n  [\"B\", \"2\"],\n  {\"key\": \"C\"},\n"
               "  {\"key\": \"D\", \"text\": 4}, \"E\",\n  {\"key\": \"F\", \"text\": \"}, {\"}\n]")
        << QStringList{"3: error: the entry is no object with the strings \"key\" and \"text\"",
                       "4: error: the entry is no object with the strings \"key\" and \"text\"",
                       "5: error: the entry is no object with the strings \"key\" and \"text\"",
                       "5: error: the entry is no object with the strings \"key\" and \"text\""};
    QTest::newRow("json: a member twice")
        << "in.json"
        << QByteArray("[\n  {\"key\": \"A\", \"text\": \"1\"},\n"
                      "  {\"key\": \"A\", \"key\": \"B\", \"text\": \"2\"}\n]")
        << QStringList{"3: error: the object names the member \"key\" twice"};
    QTest::newRow("json: a member twice, once with an escape")
        << "in.json"
        << QByteArray("[{\"text\": \"1\",\n  \"key\": \"A\",\n  \"k\\u0065y\": \"B\"}]")
        << QStringList{"3: error: the object names the member \"key\" twice"};
    // Member names are checked in nested objects too, not only in the entries.
    QTest::newRow("json: a member twice in an object inside an entry")
        << "in.json"
        << QByteArray("[{\"key\": \"A\", \"text\": \"1\", \"note\": {\"by\": 1, \"by\": 2}}]")
        << QStringList{"1: error: the object names the member \"by\" twice"};
    QTest::newRow("json: raw control characters in strings")
        << "in.json"
        << QByteArray("[\n  {\"key\": \"A\", \"text\": \"a\tb\"},\n"
                      "  {\"key\": \"B\", \"text\": \"a\x01\"},\n  {\"key\": \"C\x1F\", \"text\": "
                      "\"c\"}\n]")
        << QStringList{"2: error: a raw control character (U+0009) in a string: JSON writes it as "
                       "an escape, \\t",
                       "3: error: a raw control character (U+0001) in a string: JSON writes it as "
                       "an escape, \\u0001",
                       "4: error: a raw control character (U+001F) in a string: JSON writes it as "
                       "an escape, \\u001f"};
    QTest::newRow("json: quotes escaped in strings")
        << "in.json" << QByteArray("[\n  {\"key\": \"G\", \"text\": \"q\\\"}, [\\\\\"},\n  7\n]")
        << QStringList{"3: error: the entry is no object with the strings \"key\" and \"text\""};
}

void TestCliExchange::importRefusesMalformedInput()
{
    verifyImportIsRefused();
}

// A large CSV or TSV file is read in halves on two threads; what it gives,
// the entries or each problem at its line, is what a file read row by row
// gives, whichever half a row is in.
void TestCliExchange::importReadsALargeInputAsASmallOne_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("entries"); // what is written, when nothing is refused
    QTest::addColumn<QStringList>("findings");
    const LargeInput large;
    constexpr int middle = LargeInput::middle;
    // line gives the line number as text, for building the expected findings.
    const auto line = [](int row) { return QString::number(LargeInput::line(row)); };
    // Rows of other lengths move the middle by a row or so: those on its
    // either side are all of a kind.
    QTest::newRow("csv: quotes, 8-bit letters and empty texts around the middle")
        << "in.csv"
        << large.input(',', {{middle - 1, "\"K1\","},
                             {middle, "\"K\",\"say \"\"hi\"\", you\""},
                             {middle + 1, "caf\xC3\xA9,d\xC3\xA9j\xC3\xA0 vu"},
                             {middle + 2, "\"K2\","},
                             {LargeInput::rows - 1, "\xC3\x89T\xC3\x89,\"\"\"\""}})
        << large.entries({{middle - 1, "K1 "},
                          {middle, "K say \"hi\", you"},
                          {middle + 1, "caf\xE9 d\xE9j\xE0 vu"},
                          {middle + 2, "K2 "},
                          {LargeInput::rows - 1, "\xC9T\xC9 \""}})
        << QStringList();
    QTest::newRow("tsv: quotes are characters")
        << "in.tsv" << large.input('\t', {{middle + 1, "\"Q\"\t\"a\"\"b"}})
        << large.entries({{middle + 1, "\"Q\" \"a\"\"b"}}) << QStringList();
    QTest::newRow("csv: a key of the first half again in the second, another case")
        << "in.csv" << large.input(',', {{9000, "k000010,x"}}) << QByteArray()
        << QStringList{line(9000) + ": error: the key \"k000010\" is already used on line " +
                       line(10) + " (keys are unique ignoring case)"};
    QTest::newRow("csv: a key twice within the second half")
        << "in.csv" << large.input(',', {{9000, "DUP,1"}, {11000, "dup,2"}}) << QByteArray()
        << QStringList{line(11000) + ": error: the key \"dup\" is already used on line " +
                       line(9000) + " (keys are unique ignoring case)"};
    QTest::newRow("csv: refused entries in both halves")
        << "in.csv" << large.input(',', {{100, "#A,x"}, {9000, "A B,x"}}) << QByteArray()
        << QStringList{line(100) + ": error: the entry \"#A\" cannot be kept: Key may not "
                                   "start with \"#\" or \";\": the line would be read as a "
                                   "comment",
                       line(9000) + ": error: the entry \"A B\" cannot be kept: Key may not "
                                    "contain blanks, line breaks or NUL characters"};
    // Both rows are padded to 26 bytes so the middle stays on them; the quoted field opens on the
    // middle row and closes on the next, across the split.
    QTest::newRow("csv: a quoted field over the line break between the halves")
        << "in.csv"
        << large.input(',', {{middle, QByteArray("A,\"two").leftJustified(26, '_')},
                             {middle + 1, QByteArray("lines\",B").leftJustified(26, '_')}})
        << QByteArray()
        << QStringList{line(middle) + ": error: a quoted field does not end on this line (an "
                                      "entry cannot hold a line break)"};
    QTest::newRow("csv: a row of the wrong length in the second half")
        << "in.csv" << large.input(',', {{middle + 1, "A,1,2"}}) << QByteArray()
        << QStringList{line(middle + 1) + ": error: the row has more fields than the header row"};
    QTest::newRow("csv: no UTF-8 in the second half")
        << "in.csv" << large.input(',', {{9000, "A,caf\xE9"}}) << QByteArray()
        << QStringList{line(9000) + ": error: the row is not UTF-8 text"};
    // Row 9000 ends with its own CR LF, so another empty line follows it; that line is skipped,
    // and all 12000 entries are still written.
    QTest::newRow("tsv: an empty line in the second half, skipped")
        << "in.tsv" << large.input('\t', {{9000, "A\t1\r\n"}}) << large.entries({{9000, "A 1"}})
        << QStringList();
}

void TestCliExchange::importReadsALargeInputAsASmallOne()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, entries);
    QFETCH(QStringList, findings);
    // Rows with findings are checked like any refused import.
    if (!findings.isEmpty()) {
        verifyImportIsRefused();
        return;
    }
    Fixtures fixtures;
    fixtures.add(name, input);
    const FxtRun run = fixtures.run({"import", name, "-o", "out.fxt"});
    QCOMPARE(run.err, QByteArray());
    // Every row gives an entry, so the count is always 12000.
    QCOMPARE(run.out, "out.fxt: " + QByteArray::number(LargeInput::rows) + " entries written\n");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(fixtures.content(QStringLiteral("out.fxt")), savedHeader + entries);
}

void TestCliExchange::importReplacesTheOutputOnlyWhenDone()
{
    Fixtures fixtures;
    const QByteArray old = savedHeader + "OLD kept\r\n";
    fixtures.add(QStringLiteral("out.fxt"), old);
    fixtures.add(QStringLiteral("bad.csv"), "key,text\r\nA,1\r\na,2\r\n");
    fixtures.add(QStringLiteral("good.csv"), "key,text\r\nNEW 1,\r\n");
    // bad.csv has A and a, duplicates ignoring case, so the import fails and the old file is kept.
    QCOMPARE(fixtures.run({"import", "bad.csv", "-o", "out.fxt"}).exitCode, 1);
    QCOMPARE(fixtures.content(QStringLiteral("out.fxt")), old);
    QCOMPARE(fixtures.run({"import", "good.csv", "-o", "out.fxt"}).exitCode,
             1); // a blank in the key
    QCOMPARE(fixtures.content(QStringLiteral("out.fxt")), old);
    // Adding the name again replaces good.csv's content, now with a key the file can keep;
    // --output is the long form of -o.
    fixtures.add(QStringLiteral("good.csv"), "key,text\r\nNEW,1\r\n");
    const FxtRun run = fixtures.run({"import", "good.csv", "--output", "out.fxt"});
    QCOMPARE(run.out, QByteArray("out.fxt: 1 entry written\n"));
    QCOMPARE(fixtures.content(QStringLiteral("out.fxt")), savedHeader + "NEW 1\r\n");
    // No other files remain in the fixtures after the three runs.
    QCOMPARE(fixtures.entries(), (QStringList{"bad.csv", "good.csv", "out.fxt"}));
}

void TestCliExchange::importReadsStandardInputAndWritesStandardOutput()
{
    Fixtures fixtures;
    // "-" as input reads standard input, and "-" as output writes the saved file to standard
    // output instead of a summary.
    FxtRun run = fixtures.run({"import", "-", "-o", "-"}, "key,text\nA,1\n");
    QCOMPARE(run.out, savedHeader + "A 1\r\n");
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // The format of standard input is named; --format wins over an extension.
    run = fixtures.run({"import", "-", "--format", "json", "-o", "-"},
                       "[{\"key\": \"A\", \"text\": \"1\"}]");
    QCOMPARE(run.out, savedHeader + "A 1\r\n");
    fixtures.add(QStringLiteral("entries.txt"), "key\ttext\nA\t1\n");
    run = fixtures.run({"import", "-f", "tsv", "entries.txt", "-o", "-"});
    QCOMPARE(run.out, savedHeader + "A 1\r\n");
    // Standard input has no extension, so without --format "[]" is read as CSV and fails as a
    // header row.
    run = fixtures.run({"import", "-", "-o", "-"}, "[]");
    QCOMPARE(
        run.err,
        QByteArray(
            "<stdin>:1: error: the header row does not name the column \"key\" (it needs \"key\" "
            "and \"text\")\n<stdin>: nothing written\n"));
    QCOMPARE(run.out, QByteArray());
    // None of the runs wrote a file: only the one the test added is there.
    QCOMPARE(fixtures.entries(), QStringList{"entries.txt"});
}

// The bytes of a Russian mod are Windows-1251: --code-page 1251 exports
// them as Cyrillic, and import gives back the same bytes.
void TestCliExchange::codePageChoosesHowBytesAreRead()
{
    Fixtures fixtures;
    const QByteArray cyrillic =
        savedHeader + "\xcf\xd0\xc8\xc2\xc5\xd2 \xec\xe8\xf0\r\n"; // ПРИВЕТ мир
    fixtures.add(QStringLiteral("ru.fxt"), cyrillic);
    const FxtRun exported = fixtures.run({QStringLiteral("export"), QStringLiteral("--code-page"),
                                          QStringLiteral("1251"), QStringLiteral("ru.fxt")});
    QCOMPARE(exported.exitCode, 0);
    QCOMPARE(
        QString::fromUtf8(exported.out),
        QStringLiteral("key,text\r\n\u041f\u0420\u0418\u0412\u0415\u0422,\u043c\u0438\u0440\r\n"));
    fixtures.add(QStringLiteral("ru.csv"), exported.out);
    const FxtRun imported = fixtures.run({QStringLiteral("import"), QStringLiteral("--code-page"),
                                          QStringLiteral("1251"), QStringLiteral("ru.csv"),
                                          QStringLiteral("-o"), QStringLiteral("back.fxt")});
    QCOMPARE(imported.exitCode, 0);
    // Export then import on the same page gives the file back byte for byte.
    QCOMPARE(fixtures.content(QStringLiteral("back.fxt")), cyrillic);
    // The same bytes on the Western page are Western letters, and Cyrillic
    // typed for import cannot be held there.
    const FxtRun western = fixtures.run({QStringLiteral("export"), QStringLiteral("--code-page"),
                                         QStringLiteral("1252"), QStringLiteral("ru.fxt")});
    QCOMPARE(
        QString::fromUtf8(western.out),
        QStringLiteral("key,text\r\n\u00cf\u00d0\u00c8\u00c2\u00c5\u00d2,\u00ec\u00e8\u00f0\r\n"));
    const FxtRun refused = fixtures.run({QStringLiteral("import"), QStringLiteral("--code-page"),
                                         QStringLiteral("1252"), QStringLiteral("ru.csv"),
                                         QStringLiteral("-o"), QStringLiteral("west.fxt")});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("so an FXT file cannot hold it"), refused.err.constData());
    // The refused import leaves no west.fxt behind.
    QVERIFY(!fixtures.entries().contains(QStringLiteral("west.fxt")));
    // check shows keys decoded by the page: a duplicate ignoring Cyrillic case.
    fixtures.add(QStringLiteral("dup.fxt"),
                 "\xcf\xd0\xc8\xc2\xc5\xd2 a\r\n\xef\xf0\xe8\xe2\xe5\xf2 b\r\n");
    const FxtRun checked = fixtures.run({QStringLiteral("check"), QStringLiteral("--code-page"),
                                         QStringLiteral("1251"), QStringLiteral("dup.fxt")});
    // check exits 1 because the two keys are the same ignoring case once decoded on page 1251.
    QCOMPARE(checked.exitCode, 1);
    QVERIFY2(checked.err.contains(
                 "dup.fxt:2: error: the key \"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\" "
                 "is already used on line 1"),
             checked.err.constData());
}

void TestCliExchange::anUnknownCodePageIsAUsageError()
{
    Fixtures fixtures;
    fixtures.add(QStringLiteral("a.fxt"), "A 1\r\n");
    // 932 and 65001 are numbers outside the list, and "x" is no number; each is refused the same
    // way.
    for (const QString &page :
         {QStringLiteral("932"), QStringLiteral("x"), QStringLiteral("65001")}) {
        const FxtRun run = fixtures.run({QStringLiteral("check"), QStringLiteral("--code-page"),
                                         page, QStringLiteral("a.fxt")});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, ("fxt: Unknown code page \"" + page +
                           "\": 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257 or 1258.\n"
                           "Try \"fxt check --help\" for more information.\n")
                              .toUtf8());
    }
    const FxtRun help = fixtures.run({QStringLiteral("--help")});
    // The program's help must list the option with its value.
    QVERIFY2(help.out.contains("--code-page <N>"), help.out.constData());
}

// A Qt Test main without a GUI; the .moc include is needed since the Q_OBJECT class is declared in
// this file.
QTEST_GUILESS_MAIN(TestCliExchange)
#include "tst_cli_exchange.moc"
