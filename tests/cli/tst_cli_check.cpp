// fxt check: every problem of a file, at its line, and what the editor
// makes of the file: the reader of the document core is run on the same
// files to hold fxt to it.

#include "support/fxtrun.h"
#include "systemtexts.h"

#include "documenterror.h"
#include "entrytable.h"
#include "fxtformat.h"
#include "fxtlinescanner.h"
#include "fxtreader.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace glossmere;

namespace {

// The expected standard error of "fxt check t.fxt": each of lines after "t.fxt:".
QByteArray findingsOf(const QStringList &lines)
{
    QByteArray err;
    for (const QString &line : lines)
        err += "t.fxt:" + line.toUtf8() + '\n';
    return err;
}

// How many entries the lines before line number of content hold, by the
// core's scanner and line parser.
qsizetype entriesBefore(const QByteArray &content, qsizetype number)
{
    qsizetype entries = 0;
    FxtLineScanner scanner(content);
    FxtLineScanner::Line raw;
    while (scanner.next(raw) && raw.number < number) {
        if (FxtFormat::parse(content, raw.start, raw.end).kind == FxtFormat::Line::Entry)
            ++entries;
    }
    return entries;
}

} // namespace

class TestCliCheck : public QObject
{
    Q_OBJECT

private slots:
    void reportsEveryProblemAtItsLine_data();
    void reportsEveryProblemAtItsLine();
    void agreesWithTheEditorsReader_data();
    void agreesWithTheEditorsReader();
    void checksEveryFileAndSummarisesEach();
    void namesAndKeysAreShownAsTheyAre();
    void inputsThatCannotBeRead_data();
    void inputsThatCannotBeRead();
    void unreadableFile();
    void standardInputThatCannotBeRead();
};

void TestCliCheck::reportsEveryProblemAtItsLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("findings");
    QTest::addColumn<QByteArray>("summary");
    const QByteArray h = savedHeader; // lines 1 to 3
    const QString header =
        QStringLiteral("1: warning: the file does not start with the Glossmere header: "
                       "the next save writes it");
    const QString unique = QStringLiteral(" (keys are unique ignoring case)");

    QTest::newRow("formatted") << h + "A 1\r\nB two words\r\nC \x80\xFF\r\n"
                               << QStringList{} << QByteArray("t.fxt: 3 entries, no problems");
    QTest::newRow("each duplicate against the first use")
        << h + "Key1 x\r\nKEY2 y\r\nkey1 z\r\nKEY1 w\r\n"
        << QStringList{"6: error: the key \"key1\" is already used on line 4" + unique,
                       "7: error: the key \"KEY1\" is already used on line 4" + unique}
        << QByteArray("t.fxt: 4 entries, 2 errors, 0 warnings; the editor stops reading at line 6");
    QTest::newRow("8-bit letters fold")
        << h + "\xC9T\xC9 a\r\n\xE9t\xE9 b\r\n\x8A\x9F c\r\n\x9A\xFF d\r\n"
        << QStringList{"5: error: the key \"été\" is already used on line 4" + unique,
                       "7: error: the key \"šÿ\" is already used on line 6" + unique}
        << QByteArray("t.fxt: 4 entries, 2 errors, 0 warnings; the editor stops reading at line 5");
    QTest::newRow("the multiplication sign is no letter")
        << h + "\xD7 a\r\n\xF7 b\r\n"
        << QStringList{} << QByteArray("t.fxt: 2 entries, no problems");
    QTest::newRow("key cut at equals, then a duplicate")
        << h + "A 1\r\nA=B 2\r\n"
        << QStringList{"5: error: the key \"A\" is already used on line 4" + unique,
                       "5: warning: the key \"A=B\" holds \"=\": it is read as the key \"A\" with "
                       "the text \"B=2\""}
        << QByteArray("t.fxt: 2 entries, 1 error, 1 warning; the editor stops reading at line 5");
    QTest::newRow("equals without a blank")
        << h + "A=B\r\n"
        << QStringList{"4: warning: the key \"A=B\" holds \"=\": it is read as the key \"A\" with "
                       "the text \"B=\""}
        << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning");
    QTest::newRow("key starting with equals")
        << h + "=X y\r\n=Z w\r\n"
        << QStringList{"4: warning: the key \"=X\" starts with \"=\": the entry has no key, and "
                       "the next save drops it",
                       "5: warning: the key \"=Z\" starts with \"=\": the entry has no key, and "
                       "the next save drops it"}
        << QByteArray("t.fxt: 2 entries, 0 errors, 2 warnings");
    QTest::newRow("NUL byte: nothing after it is read")
        << h + QByteArray("A 1\r\nB 2\0tail\r\nA 3\r\nC", 26)
        << QStringList{"5: error: a NUL byte: the editor reads nothing after it"}
        << QByteArray("t.fxt: 2 entries, 1 error, 0 warnings; the editor stops reading at line 5");
    QTest::newRow("NUL byte after a line break")
        << h + QByteArray("A 1\r\n\0", 6)
        << QStringList{"5: error: a NUL byte: the editor reads nothing after it"}
        << QByteArray("t.fxt: 1 entry, 1 error, 0 warnings; the editor stops reading at line 5");
    QTest::newRow("duplicate, then NUL byte")
        << h + QByteArray("A 1\r\na 2\r\n\0", 13)
        << QStringList{"5: error: the key \"a\" is already used on line 4" + unique,
                       "6: error: a NUL byte: the editor reads nothing after it"}
        << QByteArray("t.fxt: 2 entries, 2 errors, 0 warnings; the editor stops reading at line 5");
    QTest::newRow("byte-order mark of a UTF-8 file")
        << "\xEF\xBB\xBF" + h + "A 1\r\n"
        << QStringList{header,
                       "1: warning: the file starts with a UTF-8 byte-order mark: it becomes part "
                       "of the first key, \"ï»¿#\"",
                       "2: warning: the next save drops this comment",
                       "3: warning: the next save drops this empty line"}
        << QByteArray("t.fxt: 2 entries, 0 errors, 4 warnings");
    QTest::newRow("trailing blanks of a text")
        << h + "KEY Hello \t\r\n"
        << QStringList{"4: warning: blanks at the end of the line are trimmed: the text is read as "
                       "\"Hello\""}
        << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning");
    QTest::newRow("the blank a save writes after an empty text")
        << h + "KEY \r\n"
        << QStringList{"4: warning: the text of \"KEY\" is empty"}
        << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning");
    QTest::newRow("more blanks after an empty text")
        << h + "KEY \t\r\nOTHER\r\n"
        << QStringList{"4: warning: the text of \"KEY\" is empty",
                       "4: warning: blanks at the end of the line are trimmed",
                       "5: warning: the text of \"OTHER\" is empty"}
        << QByteArray("t.fxt: 2 entries, 0 errors, 3 warnings");
    QTest::newRow("leading blanks")
        << h + " \tKEY  spaced text\r\n"
        << QStringList{"4: warning: blanks at the start of the line are trimmed"}
        << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning");
    QTest::newRow("a tab does not separate key and text")
        << h + "KEY\tHello there\r\n"
        << QStringList{"4: warning: the key \"KEY\\tHello\" holds a control character: only a "
                       "blank separates the "
                       "key from the text"}
        << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning");
    QTest::newRow("comments and empty lines after the header")
        << h + "; note\r\nA 1\r\n\r\n \t\r\n# more\r\n"
        << QStringList{"4: warning: the next save drops this comment",
                       "6: warning: the next save drops this empty line",
                       "7: warning: the next save drops this empty line",
                       "8: warning: the next save drops this comment"}
        << QByteArray("t.fxt: 1 entry, 0 errors, 4 warnings");
    QTest::newRow("no header") << QByteArray("A 1\r\n") << QStringList{header}
                               << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning");
    QTest::newRow("someone else's header")
        << QByteArray("# Made by hand\r\n\r\nA 1\r\n")
        << QStringList{header, "1: warning: the next save drops this comment",
                       "2: warning: the next save drops this empty line"}
        << QByteArray("t.fxt: 1 entry, 0 errors, 3 warnings");
    QTest::newRow("empty file") << QByteArray() << QStringList{header}
                                << QByteArray("t.fxt: 0 entries, 0 errors, 1 warning");
    QTest::newRow("header with LF breaks") << QByteArray(h).replace("\r\n", "\n") + "A 1\nB 2\n"
                                           << QStringList{"1: warning: the line ends with LF: the "
                                                          "next save ends every line with CR LF"}
                                           << QByteArray("t.fxt: 2 entries, 0 errors, 1 warning");
    QTest::newRow("CR breaks, last line without a break")
        << h + "A 1\rB 2\rC 3"
        << QStringList{"4: warning: the line ends with CR: the next save ends every line with CR "
                       "LF",
                       "6: warning: the last line has no line break: the next save ends it with CR "
                       "LF"}
        << QByteArray("t.fxt: 3 entries, 0 errors, 2 warnings");
    QTest::newRow("LF CR is two breaks")
        << h + "A 1\n\rB 2\r\n"
        << QStringList{"4: warning: the line ends with LF: the next save ends every line with CR "
                       "LF",
                       "5: warning: the next save drops this empty line",
                       "5: warning: the line ends with CR: the next save ends every line with CR "
                       "LF"}
        << QByteArray("t.fxt: 2 entries, 0 errors, 3 warnings");
    QTest::newRow("quotes and controls are shown escaped")
        << h + "A\"\\\x01 x\r\nA\"\\\x01 y\r\n"
        << QStringList{"4: warning: the key \"A\\\"\\\\\\x01\" holds a control character: only a "
                       "blank "
                       "separates the key from the text",
                       "5: error: the key \"A\\\"\\\\\\x01\" is already used on line 4" + unique,
                       "5: warning: the key \"A\\\"\\\\\\x01\" holds a control character: only a "
                       "blank "
                       "separates the key from the text"}
        << QByteArray("t.fxt: 2 entries, 1 error, 2 warnings; the editor stops reading at line 5");
}

// Standard error holds the findings as FILE:LINE: severity: message, in the
// order of the lines; standard output the summary.
void TestCliCheck::reportsEveryProblemAtItsLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, findings);
    QFETCH(QByteArray, summary);
    Fixtures fixtures;
    fixtures.add(QStringLiteral("t.fxt"), content);
    const FxtRun run = fixtures.run({"check", "t.fxt"});
    QCOMPARE(run.err, findingsOf(findings));
    QCOMPARE(run.out, summary + '\n');
    QCOMPARE(run.exitCode, findings.isEmpty() ? 0 : 1);
    QCOMPARE(fixtures.content(QStringLiteral("t.fxt")), content);
}

void TestCliCheck::agreesWithTheEditorsReader_data()
{
    addReaderCorpusRows();
}

// On the edge cases the reader is fuzzed from: check finds an error exactly
// when the reader fails, the reader's entries are those before the line
// where check says it stops, and a file read whole has the entries check
// counts.
void TestCliCheck::agreesWithTheEditorsReader()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("the reader's fuzz corpus is missing");
    const QByteArray content = readFile(path);
    EntryTable table;
    bool readWhole = true;
    try {
        FxtReader::load(content, table, path);
    } catch (const DocumentError &) {
        readWhole = false;
    }
    const FxtRun run = runFxt(QDir::tempPath(), {"check", "-"}, content);
    QCOMPARE(run.err.contains(": error: "), !readWhole);
    QCOMPARE(run.exitCode, run.err.isEmpty() ? 0 : 1);
    const QRegularExpressionMatch summary =
        QRegularExpression(
            QStringLiteral("^<stdin>: (\\d+) entr(y|ies), .*?(stops reading at line (\\d+))?\\n$"))
            .match(QString::fromUtf8(run.out));
    QVERIFY2(summary.hasMatch(), run.out.constData());
    if (readWhole) {
        QCOMPARE(summary.captured(1).toLongLong(), table.entryCount());
    } else if (const qsizetype stop = summary.captured(4).toLongLong();
               run.err.contains(":" + QByteArray::number(stop) + ": error: a NUL byte")) {
        // The part of the line before the NUL byte is read.
        QCOMPARE(entriesBefore(content.first(content.indexOf('\0')), stop + 1), table.entryCount());
    } else {
        QCOMPARE(entriesBefore(content, stop), table.entryCount());
    }
}

void TestCliCheck::checksEveryFileAndSummarisesEach()
{
    Fixtures fixtures;
    fixtures.add(QStringLiteral("a.fxt"), savedHeader + "A 1\r\n");
    fixtures.add(QStringLiteral("b.fxt"), savedHeader + "B 1\r\nb 2\r\n");
    const FxtRun run =
        fixtures.run({"check", "a.fxt", "-", "missing.fxt", "b.fxt"}, savedHeader + "S \r\n");
    QCOMPARE(
        run.out,
        QByteArray("a.fxt: 1 entry, no problems\n"
                   "<stdin>: 1 entry, 0 errors, 1 warning\n"
                   "b.fxt: 2 entries, 1 error, 0 warnings; the editor stops reading at line 5\n"));
    QCOMPARE(
        run.err,
        "<stdin>:4: warning: the text of \"S\" is empty\n"
        "fxt: Cannot open file \"" +
            QDir::toNativeSeparators(fixtures.filePath(QStringLiteral("missing.fxt"))).toUtf8() +
            "\". " + SystemTexts::fileNotFound().toUtf8() + "\n"
            "b.fxt:5: error: the key \"b\" is already used on line 4 (keys are unique ignoring "
            "case)\n");
    QCOMPARE(run.exitCode, 2); // a file could not be read: the worst wins
}

// Names and keys go into the messages as they are, whatever they hold.
void TestCliCheck::namesAndKeysAreShownAsTheyAre()
{
    Fixtures fixtures;
    fixtures.add(QStringLiteral("50%1 %2.fxt"), savedHeader + "K%1 a\r\nk%1 b\r\n");
    const FxtRun run = fixtures.run({"check", "50%1 %2.fxt"});
    QCOMPARE(run.err,
             QByteArray("50%1 %2.fxt:5: error: the key \"k%1\" is already used on line 4 (keys are "
                        "unique ignoring case)\n"));
    QCOMPARE(
        run.out,
        QByteArray(
            "50%1 %2.fxt: 2 entries, 1 error, 0 warnings; the editor stops reading at line 5\n"));
}

void TestCliCheck::inputsThatCannotBeRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("missing") << "missing.fxt"
                             << "Cannot open file \"%1\". " + SystemTexts::fileNotFound().toUtf8();
    QTest::newRow("folder") << "folder" << "Cannot open file \"%1\". " + SystemTexts::cRuntime(EISDIR).toUtf8();
#ifdef Q_OS_LINUX
    // Reading a process's memory from its start fails, even for root.
    QTest::newRow("read error") << "/proc/self/mem"
                                << QByteArray("Cannot read file \"%1\". Input/output error");
#endif
}

void TestCliCheck::inputsThatCannotBeRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, err);
    Fixtures fixtures;
    QVERIFY(QDir(fixtures.path()).mkdir(QStringLiteral("folder")));
    const FxtRun run = fixtures.run({"check", name});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err,
             "fxt: " +
                 QString::fromUtf8(err)
                     .arg(QDir::toNativeSeparators(QDir(fixtures.path()).absoluteFilePath(name)))
                     .toUtf8() +
                 '\n');
}

void TestCliCheck::unreadableFile()
{
    Fixtures fixtures;
    const QString path = fixtures.add(QStringLiteral("locked.fxt"), "A 1\r\n");
    const UnreadableFile unreadable(path);
    if (!unreadable.available())
        QSKIP(qPrintable(UnreadableFile::unavailableReason()));
    const FxtRun run = fixtures.run({"check", "locked.fxt"});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, "fxt: Cannot open file \"" + QDir::toNativeSeparators(path).toUtf8() + "\". " +
                          SystemTexts::cRuntime(EACCES).toUtf8() + "\n");
}

// Standard input has no path: it is named as in every other message.
void TestCliCheck::standardInputThatCannotBeRead()
{
    if (!hasPosixShell())
        QSKIP("needs a POSIX shell to give fxt a folder as its standard input");
    Fixtures fixtures;
    const FxtRun run = runFxtInShell(fixtures.path(), {}, {"check", "-"}, "< .");
    QCOMPARE(run.err, "fxt: Cannot read <stdin>. " + QByteArray(std::strerror(EISDIR)) + '\n');
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.exitCode, 2);
}

QTEST_GUILESS_MAIN(TestCliCheck)
#include "tst_cli_check.moc"
