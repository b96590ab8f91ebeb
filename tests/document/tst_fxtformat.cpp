/*
 * Tests reading and writing the fxt text format: FxtReader parses bytes into an EntryTable,
 * FxtFormat::serialize renders a table after savedHeader, and FxtWriter saves a table to a path.
 * Helpers convert between a table and a plain Entries list, collect a failure's message through
 * failureOf, and read or write files directly. The tests cover how a line splits into key and
 * text, reading that stops at the first duplicate key or NUL byte, round trips, byte-for-byte
 * saving, kept permissions, and messages that name the absolute path. A two-thread read is
 * compared field by field with a one-thread read over a resource corpus and over generated files.
 */
#include "fxtformat.h"
#include "fxtreader.h"
#include "fxtwriter.h"
#include "savedheader.h"
#include "support/entries.h"
#include "systemtexts.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

using namespace glossmere;

namespace {

// Entries read before a failure stay in the table and are returned. With no failure pointer, a
// non-empty message is only logged, so tests that expect success pass a pointer and compare the
// message themselves.
Entries load(const QByteArray &content, QString *failure = nullptr)
{
    EntryTable table;
    const QString message =
        failureOf([&] { FxtReader::load(content, table, QStringLiteral("test.fxt")); });
    if (failure)
        *failure = message;
    else if (!message.isEmpty())
        qWarning() << "unexpected failure:" << message;
    return entriesOf(table);
}

// Entries are appended in order, including ones with an empty key, so that the writer's skipping
// of them can be checked.
QByteArray serialize(const Entries &entries)
{
    EntryTable table;
    for (const Entry &e : entries)
        table.append(e.key, e.text);
    return FxtFormat::serialize(table);
}

// An unopenable file yields a marker rather than empty bytes, so it cannot match an expected empty
// content by accident.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// A failed check here records the failure and returns from this helper only; the calling test
// carries on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// All a read leaves: the entries, their lines, the failure and where it was.
struct Reading
{
    Entries entries;
    QList<qsizetype> lines;
    QList<qsizetype> foundAt; // where the table finds each entry's key
    QString failure;
    // kind stays -1 when the read raised no DocumentError, and the line fields keep their zero
    // defaults.
    int kind = -1;
    qsizetype line = 0;
    QByteArray lineKey;
    qsizetype firstLine = 0;
    qsizetype lineCount = 0;
    qsizetype existingEntry = -1;
};

// Whatever the table holds after a failure is still collected. For every entry this records its
// line and the index that entryWithKey returns for its key.
Reading readOn(int threads, const QByteArray &content)
{
    EntryTable table;
    Reading reading;
    try {
        FxtReader::load(content, table, QStringLiteral("test.fxt"), threads);
    } catch (const DocumentError &error) {
        reading.failure = error.message();
        reading.kind = error.kind();
        reading.line = error.line();
        reading.lineKey = error.lineKey();
        reading.firstLine = error.firstLine();
        reading.lineCount = error.lineCount();
        reading.existingEntry = error.existingEntry();
    }
    reading.entries = entriesOf(table);
    for (qsizetype i = 0; i < table.entryCount(); ++i) {
        reading.lines.append(table.lineOf(i));
        reading.foundAt.append(table.entryWithKey(table.keyOf(i)));
    }
    return reading;
}

// A file of a few thousand lines of every kind the reader tells apart:
// keys cut at "=", comments, empty lines, every kind of break, a key or a
// text too long to pack, hundreds of comments in a row; in most files a key
// that an earlier line has (in other case, or cut at "="), anywhere, and in
// some a NUL byte.
QByteArray randomContent(int seed)
{
    // Seeding from the row number makes each generated file the same on every run.
    QRandomGenerator random{quint32(seed)};
    // One set is chosen per file, and each line then picks one of its three breaks, so only the
    // third set mixes CRLF, LF and CR.
    const char *const breakSets[][3] = {
        {"\r\n", "\r\n", "\r\n"}, {"\n", "\n", "\n"}, {"\r\n", "\n", "\r"}, {"\r", "\r", "\r"}};
    const auto &breaks = breakSets[random.bounded(4)];
    const int lines = 1 + random.bounded(4000);
    // In three files out of five, one line (found with random.bounded, so anywhere in the file)
    // repeats an earlier key; -1 means no line does.
    const int again = random.bounded(5) < 3 ? random.bounded(lines) : -1; // the line of a key twice
    QList<QByteArray> keys;
    QByteArray content;
    for (int i = 0; i < lines; ++i) {
        QByteArray key = (random.bounded(2) ? "K" : "k") + QByteArray::number(i);
        // About one key in fifty carries a byte above 0x7F.
        if (random.bounded(50) == 0)
            key += "\xC9";
        // The repeated key is either upper-cased, which clashes because keys compare without case,
        // or given "=cut", which the reader cuts back to the earlier key. If no key has been
        // written yet, the line keeps its own fresh key.
        if (i == again && !keys.isEmpty()) {
            key = keys[random.bounded(keys.size())];
            key = random.bounded(2) ? key.toUpper() : key + "=cut";
        }
        // The repeating line is forced to the default case, so it is always written as a plain key
        // line.
        switch (i == again ? 39 : random.bounded(40)) {
        case 0:
            content += "# comment";
            break;
        case 1:
            content += "; comment";
            break;
        case 2:
            break;
        case 3:
            content += " \t ";
            break;
        case 4:
            // The reader cuts the key at "=" and moves "rest" to the front of the text, so only
            // the plain key is remembered for reuse.
            content += key + "=rest text " + QByteArray::number(i);
            keys.append(key);
            break;
        case 5:
            // A token starting with "=" cuts to an empty key; the entry exists but is not indexed,
            // and it is not remembered as a key.
            content += "=" + key + " no key";
            break;
        case 6:
            if (random.bounded(10) == 0) {
                // This key runs past 17000 bytes and is never reused.
                content += key + QByteArray(17000, 'k') + " long key";
            } else if (random.bounded(10) == 0) {
                content += key + " " + QByteArray(70000, 't');
                keys.append(key);
            } else if (random.bounded(5) == 0) {
                // 900 "#" characters, with every "###" turned into "#" plus a break, give 300
                // one-character comment lines in a row.
                content += QByteArray(300 * 3, '#').replace("###", QByteArray("#") + breaks[0]);
            }
            break;
        case 7:
            // Blanks before the key are dropped, and the trailing blanks of the text are dropped
            // too.
            content += "  " + key + "  spaced text  ";
            keys.append(key);
            break;
        default:
            content += key + " text " + QByteArray::number(i);
            keys.append(key);
        }
        content += breaks[random.bounded(3)];
    }
    // Seeds 7, 14, ... 56 insert one NUL byte; bounded(size + 1) lets it land after the last byte
    // as well.
    if (seed % 7 == 0)
        content.insert(random.bounded(content.size() + 1), '\0');
    return content;
}

} // namespace

class TestFxtFormat : public QObject
{
    Q_OBJECT

private slots:
    void readsLines_data();
    void readsLines();
    void readingStopsAtAFailure_data();
    void readingStopsAtAFailure();
    void writesTheHeaderAndEntriesWithAKey_data();
    void writesTheHeaderAndEntriesWithAKey();
    void roundTripKeepsEntries_data();
    void roundTripKeepsEntries();
    void unchangedFileIsSavedByteForByte();
    void savingReplacesTheFileAndKeepsItsPermissions();
    void savingOverAFileHeldByAnotherProgram();
    void fileErrorsNameThePath_data();
    void fileErrorsNameThePath();
    void twoThreadsReadAsOne_data();
    void twoThreadsReadAsOne();
};

void TestFxtFormat::readsLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Entries>("entries");
    // Only the first blank after the key separates it from the text; further blanks stay in the
    // text, while trailing blanks and tabs are dropped.
    QTest::newRow("blanks around")
        << QByteArray("  KEY   Hello  world  ") << Entries{{"KEY", "  Hello  world"}};
    QTest::newRow("tabs around") << QByteArray("\tKEY Hello\t") << Entries{{"KEY", "Hello"}};
    QTest::newRow("no blank: key, empty text") << QByteArray("KEY") << Entries{{"KEY", ""}};
    QTest::newRow("key and blank only") << QByteArray("KEY \r\n") << Entries{{"KEY", ""}};
    // A tab does not separate, so it stays inside the key token.
    QTest::newRow("tab is no separator")
        << QByteArray("KEY\tHello there") << Entries{{"KEY\tHello", "there"}};
    QTest::newRow("comment after blanks") << QByteArray("   # note") << Entries{};
    QTest::newRow("semicolon comment") << QByteArray("; note") << Entries{};
    QTest::newRow("hash comment") << QByteArray("#KEY text") << Entries{};
    QTest::newRow("no trailing comments") << QByteArray("KEY a # b") << Entries{{"KEY", "a # b"}};
    // The key token is cut at "=", and its remainder moves to the front of the text followed by
    // "=": "A=B C" gives key "A" and text "B=C".
    QTest::newRow("equals in key") << QByteArray("A=B C") << Entries{{"A", "B=C"}};
    QTest::newRow("equals in key, no blank") << QByteArray("A=B") << Entries{{"A", "B="}};
    QTest::newRow("two blanks after key") << QByteArray("KEY  text") << Entries{{"KEY", " text"}};
    QTest::newRow("controls inside stay") << QByteArray("KEY a\x01\x7f"
                                                        "b")
                                          << Entries{{"KEY", "a\x01\x7f"
                                                             "b"}};
    QTest::newRow("8-bit bytes stay") << QByteArray("K\xC9Y \x9F\x80\x81\x8D\x8F\x90\x9D\xFF")
                                      << Entries{{"K\xC9Y", "\x9F\x80\x81\x8D\x8F\x90\x9D\xFF"}};
    QTest::newRow("every kind of line break")
        << QByteArray("A 1\r\nB 2\nC 3\rD 4\n\rE 5")
        << Entries{{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}};
    QTest::newRow("CR only") << QByteArray("A 1\rB 2\r") << Entries{{"A", "1"}, {"B", "2"}};
    QTest::newRow("empty lines") << QByteArray("\r\n\r\n  \t \nA 1\n\n") << Entries{{"A", "1"}};
    // A byte-order mark is not skipped: its bytes start the first token, so the "#" after them no
    // longer begins a comment.
    QTest::newRow("byte-order mark before a comment")
        << QByteArray("\xEF\xBB\xBF#KEY text\r\n") << Entries{{"\xEF\xBB\xBF#KEY", "text"}};
    QTest::newRow("byte-order mark, no blank")
        << QByteArray("\xEF\xBB\xBF#KEY") << Entries{{"\xEF\xBB\xBF#KEY", ""}};
    QTest::newRow("header lines are comments") << savedHeader + "A 1\r\n" << Entries{{"A", "1"}};
    QTest::newRow("empty file") << QByteArray() << Entries{};
}

void TestFxtFormat::readsLines()
{
    QFETCH(QByteArray, content);
    QFETCH(Entries, entries);
    QString failure;
    QCOMPARE(load(content, &failure), entries);
    QCOMPARE(failure, QString());
}

void TestFxtFormat::readingStopsAtAFailure_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("failure");
    // The expected message names the file made absolute against the current directory, with native
    // separators.
    const QString nul =
        QStringLiteral("File \"%1\" contains a NUL byte; the lines after it were not read")
            .arg(QDir::toNativeSeparators(
                QDir::current().absoluteFilePath(QStringLiteral("test.fxt"))));
    // Reading stops at the clash: "Key2" is never read, and the message quotes the key as it
    // appears on the clashing line.
    QTest::newRow("duplicate key")
        << QByteArray("Key1 x\r\nKEY1 y\r\nKey2 z\r\n") << Entries{{"Key1", "x"}}
        << "A key with the name of \"KEY1\" already exists";
    QTest::newRow("duplicate after cut at equals")
        << QByteArray("A 1\nA=B 2\n") << Entries{{"A", "1"}}
        << "A key with the name of \"A\" already exists";
    // The explicit length keeps the bytes after the embedded NUL, which would otherwise end the
    // literal. The text before the NUL on that line is still kept.
    QTest::newRow("NUL in a line")
        << QByteArray("A 1\r\nB 2\0tail\r\nC 3\r\n", 21) << Entries{{"A", "1"}, {"B", "2"}} << nul;
    QTest::newRow("NUL first") << QByteArray("\0A 1", 4) << Entries{} << nul;
    // The duplicate comes first in line order, so it is reported and the later NUL is never
    // reached.
    QTest::newRow("duplicate before NUL") << QByteArray("A 1\nA 2\n\0", 9) << Entries{{"A", "1"}}
                                          << "A key with the name of \"A\" already exists";
}

void TestFxtFormat::readingStopsAtAFailure()
{
    QFETCH(QByteArray, content);
    QFETCH(Entries, entries);
    QFETCH(QString, failure);
    QString actual;
    QCOMPARE(load(content, &actual), entries);
    QCOMPARE(actual, failure);
}

void TestFxtFormat::writesTheHeaderAndEntriesWithAKey_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QByteArray>("file");
    // Even an empty table is written with the header.
    QTest::newRow("empty table") << Entries{} << savedHeader;
    QTest::newRow("entries") << Entries{{"A", "one"}, {"b", " two "}}
                             << savedHeader + "A one\r\nb  two \r\n";
    // An empty text still gets its separating blank, which reads back as the same empty text.
    QTest::newRow("empty text keeps its blank") << Entries{{"KEY", ""}} << savedHeader + "KEY \r\n";
    // Entries whose key is empty are left out, whatever their text.
    QTest::newRow("no key, not written") << Entries{{"A", "1"}, {"", "lost"}, {"", ""}, {"B", "2"}}
                                         << savedHeader + "A 1\r\nB 2\r\n";
    // The writer splits the key at "=" the way the reader does, so the file reads back as key "A"
    // with text "B=C".
    QTest::newRow("equals goes into the text")
        << Entries{{"A=B", "C"}} << savedHeader + "A B=C\r\n";
}

void TestFxtFormat::writesTheHeaderAndEntriesWithAKey()
{
    QFETCH(Entries, entries);
    QFETCH(QByteArray, file);
    QCOMPARE(serialize(entries), file);
}

void TestFxtFormat::roundTripKeepsEntries_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("plain") << QByteArray("A 1\nB two words\n");
    QTest::newRow("empty text") << QByteArray("KEY \nOTHER x");
    QTest::newRow("line without blank") << QByteArray("LONELY\r\n");
    QTest::newRow("leading blanks of text") << QByteArray("K    spaced out");
    QTest::newRow("tab in key") << QByteArray("K\tX y");
    QTest::newRow("equals") << QByteArray("A=B C\nD E=F\n");
    QTest::newRow("8-bit") << QByteArray("\x80\x81 \x8D\x8F\x90\x9D\xFF");
    QTest::newRow("comments and header") << savedHeader + "#x\n;y\nA b\n";
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF#A b\n");
}

// read -> write -> read gives the same entries, and writing is stable.
void TestFxtFormat::roundTripKeepsEntries()
{
    QFETCH(QByteArray, content);
    EntryTable first;
    FxtReader::load(content, first, QStringLiteral("a.fxt"));
    const QByteArray written = FxtFormat::serialize(first);
    EntryTable second;
    FxtReader::load(written, second, QStringLiteral("b.fxt"));
    // Both reads go through serialize, so a second pass showing the same bytes means one write
    // already reaches a stable form.
    QCOMPARE(entriesOf(second), entriesOf(first));
    QCOMPARE(FxtFormat::serialize(second), written);
}

void TestFxtFormat::unchangedFileIsSavedByteForByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("canonical.fxt"));
    // The content is already in saved form, with the header, CRLF breaks and one blank after each
    // key, so reading and writing must reproduce it exactly, high bytes included.
    const QByteArray content =
        savedHeader + "MSN1_a Hello world\r\nMSN1_b \xC9t\xE9 \x80\r\nEMPTY \r\n";
    writeFile(path, content);
    EntryTable table;
    FxtReader::read(path, table);
    QCOMPARE(table.entryCount(), 3);
    FxtWriter::write(table, path);
    QCOMPARE(readFile(path), content);
}

void TestFxtFormat::savingReplacesTheFileAndKeepsItsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.fxt"));
    // The old content is longer than the new one, so a leftover tail would show in the comparison
    // below.
    writeFile(path, "OLD text\r\nmuch longer content than what replaces it\r\n");
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                             QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(path, permissions));
    // What the system makes of them: all of them on POSIX, whether the
    // file is read-only on Windows.
    const QFileDevice::Permissions before = QFile::permissions(path);
    EntryTable table;
    table.append("NEW", "x");
    FxtWriter::write(table, path);
    QCOMPARE(readFile(path), savedHeader + "NEW x\r\n");
    QCOMPARE(QFile::permissions(path), before);
    // Hidden files are listed too, so any temporary or backup file left beside the target would
    // fail the check.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("shared.fxt")});
}

// Windows lets a program hold a file for its sole use; replacing it then
// fails, and the save must say so with the system's words and leave the
// old file and no temporary file behind.
void TestFxtFormat::savingOverAFileHeldByAnotherProgram()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held.fxt"));
    const QByteArray old = "OLD text\r\n";
    writeFile(path, old);
    {
        // The file is held only until the end of this block, so the checks after it see the file
        // released.
        const UnreadableFile held(path);
        if (!held.available() || !UnreadableFile::blocksReplacing())
            QSKIP("no program can hold a file for its sole use here");
        EntryTable table;
        table.append("NEW", "x");
        const QString message = failureOf([&] { FxtWriter::write(table, path); });
        const QString prefix =
            QStringLiteral("Cannot create file \"%1\". ").arg(QDir::toNativeSeparators(path));
        // The message must carry more than a few characters after the prefix, namely the system's
        // reason.
        QVERIFY2(message.startsWith(prefix) && message.size() > prefix.size() + 3,
                 qPrintable(message));
    }
    QCOMPARE(readFile(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("held.fxt")});
}

void TestFxtFormat::fileErrorsNameThePath_data()
{
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("failure");
    // Each row gives whether the call writes, a path relative to a fresh temporary folder, and a
    // message whose %1 is that path made absolute.
    QTest::newRow("read missing file") << false << "missing.fxt"
                                       << "Cannot open file \"%1\". " + SystemTexts::fileNotFound();
    QTest::newRow("read missing folder")
        << false << "nowhere/a.fxt"
        << "Cannot open file \"%1\". " + SystemTexts::pathNotFound();
    QTest::newRow("read a folder") << false << "folder"
                                   << "Cannot open file \"%1\". " + SystemTexts::cRuntime(EISDIR);
    QTest::newRow("write into missing folder")
        << true << "nowhere/a.fxt"
        << "Cannot create file \"%1\". " + SystemTexts::cRuntime(ENOENT);
    QTest::newRow("write onto a folder")
        << true << "folder"
        << "Cannot create file \"%1\". Filename refers to a directory";
}

void TestFxtFormat::fileErrorsNameThePath()
{
    QFETCH(bool, writing);
    QFETCH(QString, relativePath);
    QFETCH(QString, failure);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString oldCurrent = QDir::currentPath();
    // The relative path resolves inside the temporary folder. The working folder is restored
    // before any check, so a failing comparison cannot leave it changed.
    QDir::setCurrent(dir.path());
    EntryTable table;
    table.append("A", "1");
    EntryTable target;
    // The message names the path made absolute.
    const QString message = failureOf([&] {
        if (writing)
            FxtWriter::write(table, relativePath);
        else
            FxtReader::read(relativePath, target);
    });
    QDir::setCurrent(oldCurrent);
    QCOMPARE(message, failure.arg(QDir::toNativeSeparators(
                          QDir(dir.path()).absoluteFilePath(relativePath))));
    // A failed read adds nothing to the target table.
    QCOMPARE(target.entryCount(), 0);
    // A failed write leaves nothing behind in the folder, only the folder created above.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("folder")});
}

void TestFxtFormat::twoThreadsReadAsOne_data()
{
    QTest::addColumn<QByteArray>("content");
    // The corpus is read from the Qt resource system and must not be empty.
    const QDir corpus(QStringLiteral(":/corpus"));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::addRow("corpus %s", qPrintable(name)) << readFile(corpus.filePath(name));
    // Sixty generated files, eight of them with a NUL byte.
    for (int seed = 1; seed <= 60; ++seed)
        QTest::addRow("random %d", seed) << randomContent(seed);
}

// A file read on two threads, its halves and the halves of the key index
// each on one, gives what one thread reading it line by line gives: the
// same entries on the same lines, the same failure at the same line with
// the same lines around it, and an index that finds every key.
void TestFxtFormat::twoThreadsReadAsOne()
{
    QFETCH(QByteArray, content);
    const Reading one = readOn(1, content);
    const Reading two = readOn(2, content);
    QCOMPARE(two.entries, one.entries);
    QCOMPARE(two.lines, one.lines);
    QCOMPARE(two.failure, one.failure);
    QCOMPARE(two.kind, one.kind);
    QCOMPARE(two.line, one.line);
    QCOMPARE(two.lineKey, one.lineKey);
    QCOMPARE(two.firstLine, one.firstLine);
    QCOMPARE(two.lineCount, one.lineCount);
    QCOMPARE(two.existingEntry, one.existingEntry);
    // Every entry with a key is found at its own index, which also shows the keys are unique; an
    // entry with an empty key is not found.
    for (qsizetype i = 0; i < two.foundAt.size(); ++i)
        QCOMPARE(two.foundAt[i], one.entries[i].key.isEmpty() ? -1 : i);
    QCOMPARE(two.foundAt, one.foundAt);
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestFxtFormat)
#include "tst_fxtformat.moc"
