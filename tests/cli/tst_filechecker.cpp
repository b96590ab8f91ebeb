// FileChecker in this process: a file checked in two halves at once gives
// every finding, in the same order, the same counts and lines, and leaves
// the game the same keys for the next file of the set, as a check on one
// thread does.

#include "support/fxtrun.h"

#include "filechecker.h"

#include <QTest>

using namespace glossmere;

namespace {

// Entry lines "KEYnnnnn text of n", numbered from first, ended by brk.
QByteArray entries(int first, int count, const QByteArray &brk = "\r\n")
{
    QByteArray lines;
    for (int n = first; n < first + count; ++n)
        lines += "KEY" + QByteArray::number(n).rightJustified(5, '0') + " text of " +
                 QByteArray::number(n) + brk;
    return lines;
}

const QByteArray header = "# Created with Glossmere 0.1 by Tavrenik\r\n"
                          "#  Quorvath rocks for creating Sanny Builder and CLEO\r\n"
                          "\r\n";

// A file of 2,000 entries, with between them: early after the first 500
// (in the first half), late after 1,500 (in the second).
QByteArray around(const QByteArray &early, const QByteArray &late, const QByteArray &brk = "\r\n")
{
    return header + entries(0, 500, brk) + early + entries(500, 1000, brk) + late +
           entries(1500, 500, brk);
}

// A finding as a line of the report, and what the check came to.
struct Checked
{
    QStringList findings;
    QList<qsizetype> outcome;
};

// Checks contents as one set of files, each on threads, and tells all of
// it: the later files' findings show which keys the game has from the
// earlier ones.
Checked checkSet(const QList<QByteArray> &contents, int threads)
{
    QStringList names;
    for (qsizetype i = 0; i < contents.size(); ++i)
        names << QStringLiteral("f%1.fxt").arg(i);
    GameReading::Keys keys;
    Checked checked;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        const FileChecker::Outcome outcome = FileChecker::check(
            contents[i], i, names, keys, i == contents.size() - 1, true,
            [&](const Finding &finding) {
                checked.findings << QStringLiteral("%1:%2:%3: %4")
                                        .arg(i)
                                        .arg(finding.line)
                                        .arg(int(finding.severity))
                                        .arg(finding.message);
            },
            threads);
        const FileChecker::Counts &counts = outcome.counts;
        checked.outcome << counts.entries << counts.errors << counts.warnings << counts.notes
                        << outcome.stopLine << outcome.gameStopLine;
    }
    return checked;
}

void compareChecks(const QByteArray &content, int threads)
{
    // Alone, and as the first file of a set whose second file has every
    // key again, in lower case, which replaces every text the game has.
    for (const QList<QByteArray> &set :
         {QList<QByteArray>{content}, QList<QByteArray>{content, content.toLower()}}) {
        const Checked one = checkSet(set, 1);
        const Checked halves = checkSet(set, threads);
        QCOMPARE(halves.findings, one.findings);
        QCOMPARE(halves.outcome, one.outcome);
    }
}

} // namespace

class TestFileChecker : public QObject
{
    Q_OBJECT

private slots:
    void checksInHalvesAsOnOneThread_data();
    void checksInHalvesAsOnOneThread();
    void checksTheReadersCorpusInHalvesAsOnOneThread_data();
    void checksTheReadersCorpusInHalvesAsOnOneThread();
};

void TestFileChecker::checksInHalvesAsOnOneThread_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("threads");
    const QByteArray tooLong = "LONG " + QByteArray(300, 'x') + "\r\n";
    QTest::newRow("no problem") << around("", "") << 2;
    QTest::newRow("no header") << entries(0, 2000) << 2;
    QTest::newRow("problems in the second half")
        << around("", "  TRIMMED text  \r\nK=EY text\r\nEMPTY\r\n# dropped\r\n\r\n") << 2;
    QTest::newRow("problems in both halves")
        << around("EARLY text \r\n=KEY text\r\n", "LATE text \r\n; dropped\r\n") << 2;
    QTest::newRow("a key twice in the second half")
        << around("", "TWICE one\r\nTWICE two\r\n") << 2;
    QTest::newRow("a key twice in the first half") << around("TWICE one\r\nTWICE two\r\n", "") << 2;
    QTest::newRow("a key first in the first half, again in the second")
        << around("TWICE one\r\n", "TWICE two\r\n") << 2;
    QTest::newRow("the same, in another case") << around("TWICE one\r\n", "twice two\r\n") << 2;
    QTest::newRow("the same, after a \"=\"") << around("TWICE=one\r\n", "TWICE two\r\n") << 2;
    QTest::newRow("a \";\" comment in the first half: the game's keys differ from there")
        << around(";KEY00010 text\r\n", "") << 2;
    QTest::newRow("the same, and a key twice in the second half")
        << around(";KEY00010 text\r\n", "TWICE one\r\nTWICE two\r\n") << 2;
    QTest::newRow("a \";\" comment in the second half")
        << around("", ";KEY00010 text\r\n;KEY01700 text\r\n") << 2;
    QTest::newRow("the game's key of a line in the first half, the editor's of one in the second")
        << around("SPLIT\tKEY text\r\n", "SPLIT text\r\n") << 2;
    QTest::newRow("a key the game reads otherwise in the second half")
        << around("", "TAB\tKEY text\r\nHASH#KEY text\r\n") << 2;
    QTest::newRow("a NUL byte in the first half")
        << around(QByteArray("NUL\0 text\r\n", 11), "") << 2;
    QTest::newRow("a NUL byte in the second half")
        << around("", QByteArray("NUL\0 text\r\n", 11)) << 2;
    QTest::newRow("a line too long for the game in the first half") << around(tooLong, "") << 2;
    QTest::newRow("a line too long for the game in the second half") << around("", tooLong) << 2;
    QTest::newRow("a Ctrl+Z in the first half") << around("END\x1A text\r\n", "") << 2;
    QTest::newRow("a Ctrl+Z in the second half") << around("", "END\x1A text\r\n") << 2;
    QTest::newRow("LF lines in both halves") << around("LF text\n", "LF text2\n") << 2;
    QTest::newRow("LF lines in the second half") << around("", "LF text\nLF2 text\n") << 2;
    QTest::newRow("LF alone") << around("", "", "\n") << 2;
    QTest::newRow("a lone CR in both halves: lines the game joins")
        << around("CR text\rJOINED text\r\n", "CR2 text\rJOINED2 text\r\n") << 2;
    QTest::newRow("a lone CR in both halves, on lines the game reads as empty")
        << around("\r\r\n", "\r\r\n") << 2;
    QTest::newRow("a lone CR in the second half") << around("", "CR text\r") << 2;
    QTest::newRow("no line break at the end") << around("", "").chopped(2) << 2;
    QTest::newRow("a byte-order mark") << "\xEF\xBB\xBF" + around("", "") << 2;
    QTest::newRow("one line") << QByteArray("ONE line") << 2;
    QTest::newRow("empty") << QByteArray() << 2;
    // About 23 bytes a line: 229 KB on one thread, 277 KB on two.
    QTest::newRow("below the size for two threads") << header + entries(0, 10000) + "LATE text \r\n"
                                                    << 0;
    QTest::newRow("above it") << header + entries(0, 12000) + "LATE text \r\n" << 0;
}

void TestFileChecker::checksInHalvesAsOnOneThread()
{
    QFETCH(QByteArray, content);
    QFETCH(int, threads);
    compareChecks(content, threads);
}

void TestFileChecker::checksTheReadersCorpusInHalvesAsOnOneThread_data()
{
    addReaderCorpusRows();
}

// The edge cases the reader is fuzzed from, split where they happen to be.
void TestFileChecker::checksTheReadersCorpusInHalvesAsOnOneThread()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("the reader's fuzz corpus is missing");
    compareChecks(readFile(path), 2);
}

QTEST_GUILESS_MAIN(TestFileChecker)
#include "tst_filechecker.moc"
