// fxt diff: two files compared by key, ignoring case, in the order of the
// new one.

#include "support/fxtrun.h"
#include "systemtexts.h"

#include <QTest>
#include <cerrno>

using namespace glossmere;

// Data-driven cases for fxt diff: each _data slot fills rows for the slot of the same name.
class TestCliDiff : public QObject
{
    Q_OBJECT

private slots:
    void comparesByKey_data();
    void comparesByKey();
    void readsStandardInput();
    void fileNotReadWholeIsTrouble_data();
    void fileNotReadWholeIsTrouble();
};

// The exit code is not a column: the test derives it from the expected output, 0 when it ends with
// "no differences" and 1 otherwise.
void TestCliDiff::comparesByKey_data()
{
    QTest::addColumn<QByteArray>("oldContent");
    QTest::addColumn<QByteArray>("newContent");
    QTest::addColumn<QByteArray>("out");
    // Some rows start with the saved header and some do not, so diff must read files either way.
    const QByteArray h = savedHeader;
    const QByteArray same = "old.fxt -> new.fxt: no differences\n";
    // The new file has LF line ends and no final line end, yet it matches the old file's CR LF
    // lines.
    QTest::newRow("same entries") << h + "A 1\r\nB 2\r\n" << QByteArray("A 1\nB 2") << same;
    QTest::newRow("order, case of keys, comments and breaks do not count")
        << h + "Key 1\r\nOTHER 2\r\n"
        << QByteArray("# new\nother 2\nKEY 1\n") << same;
    QTest::newRow("8-bit letters fold")
        << QByteArray("\xC9T\xC9 summer\r\n") << QByteArray("\xE9t\xE9 summer\r\n") << same;
    // A line starting with "=" gives an entry with an empty key; such entries are left out on both
    // sides, so their differing texts are not reported.
    QTest::newRow("entries without a key are not compared")
        << QByteArray("A 1\r\n=X y\r\n") << QByteArray("A 1\r\n=Z w\r\n") << same;
    // Traced: A and a match ignoring case; B is gone, so it is reported as removed before C's
    // change, since it followed A in old; E and F are added where new has them, and D is the same.
    QTest::newRow("added, removed and changed, in the order of new")
        << h + "A 1\r\nB 2\r\nC 3\r\nD 4\r\n"
        << h + "a 1\r\nC three\r\nE 5\r\nD 4\r\nF 6\r\n"
        << QByteArray("removed B \"2\"\n"
                      "changed C \"3\" -> \"three\"\n"
                      "added   E \"5\"\n"
                      "added   F \"6\"\n"
                      "old.fxt -> new.fxt: 2 added, 1 removed, 1 changed\n");
    // New holds B then A. R1 has nothing before it in old, so it comes first; R4 follows B; R2 and
    // R3 follow A, in old order. That gives R1, R4, R2, R3.
    QTest::newRow("removed entries go after the entry before them")
        << QByteArray("R1 x\r\nA 1\r\nR2 y\r\nR3 z\r\nB 2\r\nR4 w\r\n")
        << QByteArray("B 2\r\nA 1\r\n")
        << QByteArray("removed R1 \"x\"\n"
                      "removed R4 \"w\"\n"
                      "removed R2 \"y\"\n"
                      "removed R3 \"z\"\n"
                      "old.fxt -> new.fxt: 0 added, 4 removed, 0 changed\n");
    // A trailing blank is no change: reading trims it.
    QTest::newRow("blanks, quotes and control characters can be seen")
        << QByteArray("A say \"hi\"\r\nB a\tb\r\nC x\r\n")
        << QByteArray("A say \"hi\" \r\nB a\tb\x01"
                      "c\r\nC x=\\\r\n")
        << QByteArray("changed B \"a\\tb\" -> \"a\\tb\\x01c\"\n"
                      "changed C \"x\" -> \"x=\\\\\"\n"
                      "old.fxt -> new.fxt: 0 added, 0 removed, 2 changed\n");
    QTest::newRow("8-bit texts in UTF-8")
        << QByteArray("K caf\xE9\r\n") << QByteArray("K caf\xE9 \x80\x81\r\n")
        << QByteArray("changed K \"café\" -> \"café €\\x81\"\n"
                      "old.fxt -> new.fxt: 0 added, 0 removed, 1 changed\n");
    // An empty old file has no entries, so every entry of new is reported as added.
    QTest::newRow("from nothing")
        << QByteArray() << QByteArray("A 1\r\n")
        << QByteArray("added   A \"1\"\nold.fxt -> new.fxt: 1 added, 0 removed, 0 changed\n");
}

void TestCliDiff::comparesByKey()
{
    QFETCH(QByteArray, oldContent);
    QFETCH(QByteArray, newContent);
    QFETCH(QByteArray, out);
    Fixtures fixtures;
    fixtures.add(QStringLiteral("old.fxt"), oldContent);
    fixtures.add(QStringLiteral("new.fxt"), newContent);
    const FxtRun run = fixtures.run({"diff", "old.fxt", "new.fxt"});
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, out.endsWith("no differences\n") ? 0 : 1);
}

void TestCliDiff::readsStandardInput()
{
    Fixtures fixtures;
    fixtures.add(QStringLiteral("new.fxt"), "A 1\r\nB 2\r\n");
    // "-" reads the old side from the given standard input, and the summary names it "<stdin>".
    const FxtRun run = fixtures.run({"diff", "-", "new.fxt"}, "A 1\n");
    QCOMPARE(run.out,
             QByteArray("added   B \"2\"\n<stdin> -> new.fxt: 1 added, 0 removed, 0 changed\n"));
    QCOMPARE(run.exitCode, 1);
}

void TestCliDiff::fileNotReadWholeIsTrouble_data()
{
    QTest::addColumn<QByteArray>("newContent");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("duplicate key")
        << QByteArray("A 1\r\nB 2\r\na 3\r\n")
        << QByteArray("new.fxt:3: error: the key \"a\" is already used on line 1 (keys are "
                      "unique ignoring case)\n"
                      "new.fxt: not compared: the editor cannot read it whole\n");
    // The length 6 is given so the NUL byte is kept; a C string would end before it.
    QTest::newRow("NUL byte")
        << QByteArray("A 1\r\n\0", 6)
        << QByteArray("new.fxt:2: error: a NUL byte: the editor reads nothing after it\n"
                      "new.fxt: not compared: the editor cannot read it whole\n");
    // An empty err marks the row where new.fxt is never created; the test then builds the expected
    // open error itself.
    QTest::newRow("missing") << QByteArray() << QByteArray();
}

// As for diff(1), trouble is 2, not the 1 of files that differ.
void TestCliDiff::fileNotReadWholeIsTrouble()
{
    QFETCH(QByteArray, newContent);
    QFETCH(QByteArray, err);
    Fixtures fixtures;
    fixtures.add(QStringLiteral("old.fxt"), "A 1\r\n");
    if (!err.isEmpty())
        fixtures.add(QStringLiteral("new.fxt"), newContent);
    else
        err = "fxt: Cannot open file \"" +
              QDir::toNativeSeparators(fixtures.filePath(QStringLiteral("new.fxt"))).toUtf8() +
              "\". " + SystemTexts::fileNotFound().toUtf8() + "\n";
    const FxtRun run = fixtures.run({"diff", "old.fxt", "new.fxt"});
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.exitCode, 2);
}

QTEST_GUILESS_MAIN(TestCliDiff)
#include "tst_cli_diff.moc"
