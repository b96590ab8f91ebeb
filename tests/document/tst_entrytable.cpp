/*
 * Tests for EntryTable, a Qt item model of key and text entries kept in the order they were added.
 * The model always shows at least one row, so an empty table shows one blank row that is not an
 * entry. Its current row decides where append and insert put an entry. Keys stay unique regardless
 * of case, and edits, bulk loads and file reads must keep them so. Each test gets a fresh table
 * from init(), watched by a QAbstractItemModelTester. The last test replays thousands of random
 * edits against a plain list of entries.
 */
#include "fxtreader.h"
#include "support/entries.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace glossmere;

// Each slot runs on the table that init() makes just before it, so no test sees another's entries
// or current row.
class TestEntryTable : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void emptyTableShowsOneBlankRowThatIsNoEntry();
    void appendFillsABlankCurrentEntryOnly();
    void appendCutsTheKeyAtItsFirstEquals_data();
    void appendCutsTheKeyAtItsFirstEquals();
    void keysAreUniqueIgnoringCase_data();
    void keysAreUniqueIgnoringCase();
    void orderIsKeptNeverSorted();
    void aBulkLoadTakesBytesBesideTheContent_data();
    void aBulkLoadTakesBytesBesideTheContent();
    void textForKeyIgnoresCase();
    void insertGoesBeforeTheCurrentRow();
    void deleteRowMovesTheCurrentRowOffTheLastRow_data();
    void deleteRowMovesTheCurrentRowOffTheLastRow();
    void deleteRowOnAnEmptyTableFails();
    void clearPutsTheCurrentRowOnTheFirstRow_data();
    void clearPutsTheCurrentRowOnTheFirstRow();
    void editsKeepKeysUnique();
    void editingTheBlankRowOfAnEmptyTableMakesAnEntry();
    void textThatTheCodePageCannotHoldIsRefused();
    void rewritesSurviveCompaction();
    void randomOperationsMatchASimpleList_data();
    void randomOperationsMatchASimpleList();

private:
    // The table under test, replaced by init() before each test function and each data row.
    std::unique_ptr<EntryTable> m_table;
    // Checks every signal of m_table for model consistency, reporting through QtTest; it holds a
    // pointer to m_table, so it must never outlive the table it watches.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// The tester is dropped before the table is replaced, so it never watches a model that is being
// destroyed; a new tester is then attached to the new table.
void TestEntryTable::init()
{
    m_tester.reset();
    m_table = std::make_unique<EntryTable>();
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_table.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// An empty table reports one row with an empty key and empty text, but entryCount() 0. The two
// counts differ only here, where the shown row is not stored.
void TestEntryTable::emptyTableShowsOneBlankRowThatIsNoEntry()
{
    EntryTable &t = *m_table;
    QCOMPARE(t.rowCount(), 1);
    QCOMPARE(t.rowCount(), 1);
    QCOMPARE(t.entryCount(), 0);
    QCOMPARE(t.keyAtRow(0), QByteArray());
    QCOMPARE(t.currentRow(), 0);
    QCOMPARE(t.data(t.index(0, 1)).toString(), QString());
}

// append() returns the row it used. It fills the current row only when that row is blank;
// otherwise it adds at the end and leaves the current row where it was. In the trace, K1 fills row
// 0, a blank entry then goes to row 1 and K2 to row 2. Only after setCurrentRow(1) does K3 take
// the blank row.
void TestEntryTable::appendFillsABlankCurrentEntryOnly()
{
    EntryTable &t = *m_table;
    QCOMPARE(t.append(QByteArray(), QByteArray()), 0);
    QCOMPARE(t.entryCount(), 1);
    QCOMPARE(t.rowCount(), 1); // looks the same as before
    QCOMPARE(t.append(QByteArray(), QByteArray()), 0);
    QCOMPARE(t.entryCount(), 1); // the blank current entry took it

    QCOMPARE(t.append("K1", "one"), 0); // fills the blank entry
    QCOMPARE(entriesOf(t), (Entries{{"K1", "one"}}));

    // The current row holds a non-blank entry: a blank entry goes to the end.
    QCOMPARE(t.append(QByteArray(), QByteArray()), 1);
    QCOMPARE(t.currentRow(), 0);
    QCOMPARE(t.append("K2", "two"), 2); // the blank entry is not current
    QCOMPARE(entriesOf(t), (Entries{{"K1", "one"}, {"", ""}, {"K2", "two"}}));
    QCOMPARE(t.currentRow(), 0);

    t.setCurrentRow(1);
    QCOMPARE(t.append("K3", "three"), 1);
    QCOMPARE(entriesOf(t), (Entries{{"K1", "one"}, {"K3", "three"}, {"K2", "two"}}));
}

// A key given to append() is cut at its first "=". On a new line, what follows the "=" is put
// before the text, joined by "=": "A=B" with "C" stores "A" and "B=C", and "A=" with no text
// stores "A" and "=". When the key fills a blank entry, that rest is dropped instead.
void TestEntryTable::appendCutsTheKeyAtItsFirstEquals_data()
{
    QTest::addColumn<bool>("intoBlankEntry");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Entry>("stored");
    QTest::newRow("new line") << false << QByteArray("A=B") << QByteArray("C") << Entry{"A", "B=C"};
    QTest::newRow("new line, two equals")
        << false << QByteArray("A=B=D") << QByteArray("C") << Entry{"A", "B=D=C"};
    QTest::newRow("new line, key starts with equals")
        << false << QByteArray("=x") << QByteArray("y") << Entry{"", "x=y"};
    QTest::newRow("new line, empty text")
        << false << QByteArray("A=") << QByteArray() << Entry{"A", "="};
    QTest::newRow("blank entry") << true << QByteArray("A=B") << QByteArray("C") << Entry{"A", "C"};
    QTest::newRow("text with equals stays")
        << false << QByteArray("A") << QByteArray("x=y") << Entry{"A", "x=y"};
}

void TestEntryTable::appendCutsTheKeyAtItsFirstEquals()
{
    QFETCH(bool, intoBlankEntry);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, text);
    QFETCH(Entry, stored);
    EntryTable &t = *m_table;
    // Row 0 holds FIRST and stays current, so the appended key goes to row 1 either way; with
    // intoBlankEntry it fills a blank entry there.
    t.append("FIRST", "1");
    if (intoBlankEntry) {
        t.append(QByteArray(), QByteArray());
        t.setCurrentRow(1);
    }
    t.append(key, text);
    QCOMPARE(entriesOf(t), (Entries{{"FIRST", "1"}, stored}));
}

// The refusal names the second key as typed, after the cut at "=". Two empty keys never clash.
void TestEntryTable::keysAreUniqueIgnoringCase_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("failure");
    QTest::newRow("same") << QByteArray("Key1") << QByteArray("Key1")
                          << "A key with the name of \"Key1\" already exists";
    QTest::newRow("other case") << QByteArray("Key1") << QByteArray("KEY1")
                                << "A key with the name of \"KEY1\" already exists";
    QTest::newRow("latin letters")
        << QByteArray("CAF\xC9") << QByteArray("caf\xE9")
        << QString::fromUtf8("A key with the name of \"café\" already exists");
    QTest::newRow("cut at equals") << QByteArray("Key1") << QByteArray("key1=x")
                                   << "A key with the name of \"key1\" already exists";
    // The index hashes keys eight bytes at a time, the last ones in loads
    // that overlap: every length finds the other spelling, an 8-bit
    // letter among ASCII ones too.
    for (const int length : {1, 3, 4, 7, 8, 9, 15, 16, 17}) {
        // For lengths above 4, the byte at length/2 is 0xC9 and its lower case is 0xE9. For 9
        // bytes that gives "ABCD\xC9FGHI" against "abcd\xE9fghi".
        QByteArray upper;
        for (int i = 0; i < length; ++i)
            upper += i == length / 2 && length > 4 ? '\xC9' : char('A' + i);
        const QByteArray lower = QString::fromLatin1(upper).toLower().toLatin1();
        QTest::addRow("other case, %d bytes", length)
            << upper << lower
            << QStringLiteral("A key with the name of \"%1\" already exists")
                   .arg(QString::fromLatin1(lower));
        // The same key with only its last byte changed must not clash, which tests that the last,
        // partial load of the hash is compared too.
        QByteArray last = upper;
        last[length - 1] = 'Z';
        QTest::addRow("last of %d bytes differs", length) << upper << last << QString();
    }
    QTest::newRow("different") << QByteArray("Key1") << QByteArray("Key2") << QString();
    QTest::newRow("empty keys") << QByteArray() << QByteArray() << QString();
}

// Both append() and insert() are checked. clear() in between makes the second half start from the
// same single entry.
void TestEntryTable::keysAreUniqueIgnoringCase()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, failure);
    EntryTable &t = *m_table;
    t.append(first, "one");
    QCOMPARE(failureOf([&] { t.append(second, "two"); }), failure);
    // A refused key adds nothing: the count stays at the one entry from before.
    QCOMPARE(t.entryCount(), failure.isEmpty() ? 2 : 1); // unchanged after a failure
    t.clear();
    t.append(first, "one");
    QCOMPARE(failureOf([&] { t.insert(second, "two"); }), failure);
    QCOMPARE(t.entryCount(), failure.isEmpty() ? 2 : 1);
}

// An import puts the entries it had to decode beside those that point
// into its input: each keeps its place, its line, and its key in the
// index, on either thread of the check.
void TestEntryTable::aBulkLoadTakesBytesBesideTheContent_data()
{
    QTest::addColumn<bool>("twoThreads");
    QTest::addColumn<QByteArray>("lastKey"); // added as bytes of the caller's
    QTest::addColumn<QByteArray>("keys");    // what the table holds, joined by "|"
    QTest::addColumn<qsizetype>("failedLine");
    QTest::addColumn<qsizetype>("firstLine");
    for (const bool twoThreads : {false, true}) {
        const char *threads = twoThreads ? "two threads" : "one thread";
        QTest::addRow("own keys, %s", threads)
            << twoThreads << QByteArray("LAST") << QByteArray("AA|CAF\xC9|X|BB|LAST")
            << qsizetype(0) << qsizetype(0);
        QTest::addRow("an own key twice, %s", threads)
            << twoThreads << QByteArray("caf\xE9") << QByteArray("AA|CAF\xC9|X|BB") << qsizetype(5)
            << qsizetype(2);
    }
}

void TestEntryTable::aBulkLoadTakesBytesBesideTheContent()
{
    QFETCH(bool, twoThreads);
    QFETCH(QByteArray, lastKey);
    QFETCH(QByteArray, keys);
    QFETCH(qsizetype, failedLine);
    QFETCH(qsizetype, firstLine);
    EntryTable &t = *m_table;
    qsizetype line = 0;
    qsizetype lineOfFirst = 0;
    try {
        // The load is built inside try, so a DocumentError thrown by index() is caught here.
        EntryTable::BulkLoad load(t, "AA one\nBB two\n");
        load.reserve({2, 3});
        const auto hash = [](QByteArrayView key) { return KeyIndex::hashKey(key); };
        EntryTable::BulkLoad::Part &first = load.part(0);
        first.add({0, 2, 3, 3, -1, hash("AA"), 1});
        first.addOwn("CAF\xC9", "own text", hash("CAF\xC9"), 2);
        EntryTable::BulkLoad::Part &second = load.part(1);
        second.setLinesBefore(2);
        second.addOwn("X", "", hash("X"), 1);
        second.add({7, 2, 10, 3, -1, hash("BB"), 2});
        second.addOwn(lastKey, "last", hash(lastKey), 3);
        load.index(twoThreads);
    } catch (const DocumentError &error) {
        line = error.line();
        lineOfFirst = error.firstLine();
    }
    QCOMPARE(line, failedLine);
    QCOMPARE(lineOfFirst, firstLine);
    QByteArrayList held;
    for (qsizetype i = 0; i < t.entryCount(); ++i)
        held.append(t.keyOf(i).toByteArray());
    QCOMPARE(held.join('|'), keys);
    QCOMPARE(t.textOf(1), QByteArrayView("own text"));
    // X was added with empty text, so its text reads back empty.
    QCOMPARE(t.textOf(2), QByteArrayView());
    QCOMPARE(t.textOf(3), QByteArrayView("two"));
    QCOMPARE(t.lineOf(1), 2);
    QCOMPARE(t.lineOf(3), 4);
    // The key index was built in both rows, so lookups regardless of case find the 8-bit letter
    // and the own key X.
    QCOMPARE(t.entryWithKey("caf\xE9"), 1);
    QCOMPARE(t.entryWithKey("x"), 2);
}

void TestEntryTable::orderIsKeptNeverSorted()
{
    EntryTable &t = *m_table;
    for (const char *key : {"zeta", "Alpha", "mid", "BETA"})
        t.append(QByteArray(key), "x");
    QCOMPARE(t.keyAtRow(0), "zeta");
    QCOMPARE(t.keyAtRow(1), "Alpha");
    QCOMPARE(t.keyAtRow(2), "mid");
    QCOMPARE(t.keyAtRow(3), "BETA");
    // Column 0 of the model shows the key and column 1 the text.
    QCOMPARE(t.data(t.index(3, 0)).toString(), QStringLiteral("BETA"));
    QCOMPARE(t.data(t.index(1, 1)).toString(), QStringLiteral("x"));
}

void TestEntryTable::textForKeyIgnoresCase()
{
    EntryTable &t = *m_table;
    t.append("ABC", "the text");
    t.append(QByteArray(), "keyless");
    QCOMPARE(t.textForKey("abc"), "the text");
    QCOMPARE(t.textForKey("AbC"), "the text");
    QCOMPARE(t.textForKey("abd"), QByteArray());
    // The empty key is a key like any other: looking it up finds the keyless entry. An unknown key
    // gives an empty array.
    QCOMPARE(t.textForKey(""), "keyless");
}

void TestEntryTable::insertGoesBeforeTheCurrentRow()
{
    EntryTable &t = *m_table;
    // insert() into the empty table fills its blank row, just as append() would.
    t.insert("ONLY", "into empty");
    QCOMPARE(entriesOf(t), (Entries{{"ONLY", "into empty"}}));
    t.append("LAST", "x");
    t.setCurrentRow(1);
    t.insert(QByteArray(), QByteArray()); // a blank entry; it is the current row now
    QCOMPARE(entriesOf(t), (Entries{{"ONLY", "into empty"}, {"", ""}, {"LAST", "x"}}));
    QCOMPARE(t.currentRow(), 1);
    // The current row keeps its number, so it now holds the inserted entry rather than LAST.
    QVERIFY(t.isBlank(1));
}

void TestEntryTable::deleteRowMovesTheCurrentRowOffTheLastRow_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<QByteArray>("keysAfter");
    // Each row gives entries, current row, deleted row, current row afterwards and the remaining
    // keys. The current row ends up on the last entry when it would pass the end: with 3 entries,
    // current 2 and row 0 deleted, it moves to 1.
    QTest::newRow("last of three, current") << 3 << 2 << 2 << 1 << QByteArray("K1,K2");
    QTest::newRow("middle of three, current") << 3 << 1 << 1 << 1 << QByteArray("K1,K3");
    QTest::newRow("first of three, last current") << 3 << 2 << 0 << 1 << QByteArray("K2,K3");
    QTest::newRow("only entry") << 1 << 0 << 0 << 0 << QByteArray();
}

void TestEntryTable::deleteRowMovesTheCurrentRowOffTheLastRow()
{
    QFETCH(int, entries);
    QFETCH(int, current);
    QFETCH(int, deleted);
    QFETCH(int, currentAfter);
    QFETCH(QByteArray, keysAfter);
    EntryTable &t = *m_table;
    for (int i = 1; i <= entries; ++i)
        t.append("K" + QByteArray::number(i), "t");
    t.setCurrentRow(current);
    // currentRowChanged carries the new row and then the old one, and it is emitted only when the
    // row really moved.
    QSignalSpy moves(&t, &EntryTable::currentRowChanged);
    t.deleteRow(deleted);
    QCOMPARE(t.currentRow(), currentAfter);
    // The grid learns of the move (it raises its click notification then).
    const QList<QList<QVariant>> expectedMoves =
        currentAfter == current ? QList<QList<QVariant>>{}
                                : QList<QList<QVariant>>{{currentAfter, current}};
    QCOMPARE(moves, expectedMoves);
    QByteArrayList keys;
    for (const Entry &e : entriesOf(t))
        keys.append(e.key);
    QCOMPARE(keys.join(','), keysAfter);
    // A deleted key is free again.
    t.append("K" + QByteArray::number(deleted + 1), "again");
}

void TestEntryTable::deleteRowOnAnEmptyTableFails()
{
    EntryTable &t = *m_table;
    // The blank row of an empty table is no entry, so deleting it fails and leaves the one shown
    // row.
    QCOMPARE(failureOf([&] { t.deleteRow(0); }), QStringLiteral("List index out of bounds (0)"));
    QCOMPARE(t.entryCount(), 0);
    QCOMPARE(t.rowCount(), 1);
    t.append("A", "a");
    QCOMPARE(failureOf([&] { t.deleteRow(1); }), QStringLiteral("List index out of bounds (1)"));
    QCOMPARE(t.entryCount(), 1);
}

void TestEntryTable::clearPutsTheCurrentRowOnTheFirstRow_data()
{
    QTest::addColumn<int>("current");
    QTest::newRow("first row") << 0;
    QTest::newRow("second row") << 1;
    QTest::newRow("fourth row") << 3;
}

void TestEntryTable::clearPutsTheCurrentRowOnTheFirstRow()
{
    QFETCH(int, current);
    EntryTable &t = *m_table;
    for (int i = 1; i <= 4; ++i)
        t.append("K" + QByteArray::number(i), "t");
    t.setCurrentRow(current);
    // clear() moves the current row to 0, signalling only when it was elsewhere; K1 must be free
    // afterwards.
    QSignalSpy moves(&t, &EntryTable::currentRowChanged);
    t.clear();
    const QList<QList<QVariant>> expectedMoves =
        current == 0 ? QList<QList<QVariant>>{} : QList<QList<QVariant>>{{0, current}};
    QCOMPARE(moves, expectedMoves);
    QCOMPARE(t.currentRow(), 0);
    QCOMPARE(t.entryCount(), 0);
    t.append("K1", "free again");
}

void TestEntryTable::editsKeepKeysUnique()
{
    EntryTable &t = *m_table;
    t.append("One", "1");
    t.append("Two", "2");
    // setKey() refuses another entry's key in another case and keeps the old key.
    QCOMPARE(failureOf([&] { t.setKey(1, QByteArray("ONE")); }),
             QStringLiteral("A key with the name of \"ONE\" already exists"));
    QCOMPARE(t.keyAtRow(1), "Two");
    t.setKey(1, QByteArray("TWO")); // its own key in another case
    QCOMPARE(t.keyAtRow(1), "TWO");
    // The second argument is the row asking: row 1 may keep its own key, while row 0 would clash
    // with it.
    QVERIFY(!t.isKeyTaken("two", 1));
    QVERIFY(t.isKeyTaken("two", 0));
    t.setKey(0, QByteArray("Three"));
    t.append("one", "the old key is free"); // the renamed key left the index
    // Unlike append(), setKey() refuses a key containing "=" instead of cutting it.
    QCOMPARE(failureOf([&] { t.setKey(0, QByteArray("a=b")); }),
             QStringLiteral("Key may not contain equals sign (\"=\")"));
    t.setKey(0, QByteArray());
    t.setKey(1, QByteArray()); // any number of empty keys
    t.setText(1, QByteArray("new text"));
    QCOMPARE(entriesOf(t), (Entries{{"", "1"}, {"", "new text"}, {"one", "the old key is free"}}));
    QCOMPARE(failureOf([&] { t.setText(8, QByteArray("x")); }),
             QStringLiteral("List index out of bounds (8)"));
}

void TestEntryTable::editingTheBlankRowOfAnEmptyTableMakesAnEntry()
{
    EntryTable &t = *m_table;
    // Editing the shown blank row of an empty table turns it into an entry; these are the QString
    // overloads.
    t.setText(0, QStringLiteral("typed"));
    QCOMPARE(entriesOf(t), (Entries{{"", "typed"}}));
    t.clear();
    t.setKey(0, QStringLiteral("KEY"));
    QCOMPARE(entriesOf(t), (Entries{{"KEY", ""}}));
}

void TestEntryTable::textThatTheCodePageCannotHoldIsRefused()
{
    EntryTable &t = *m_table;
    // QString text is stored as code page 1252 bytes and decoded back for display.
    t.append(QStringLiteral("É"), QStringLiteral("€ and Š"));
    QCOMPARE(entriesOf(t), (Entries{{"\xC9", "\x80 and \x8A"}}));
    QCOMPARE(t.data(t.index(0, 1)).toString(), QStringLiteral("€ and Š"));
    const QString failure = QStringLiteral("The character \"Д\" (U+0414) is not in code page 1252 "
                                           "(Western), so an FXT file cannot hold it");
    // A character outside the code page is refused by append() and setText() alike, leaving the
    // table unchanged.
    QCOMPARE(failureOf([&] { t.append(QStringLiteral("K2"), QStringLiteral("Дa")); }), failure);
    QCOMPARE(failureOf([&] { t.setText(0, QStringLiteral("Дa")); }), failure);
    QCOMPARE(t.entryCount(), 1);
    QCOMPARE(t.textOf(0), "\x80 and \x8A");
}

void TestEntryTable::rewritesSurviveCompaction()
{
    EntryTable &t = *m_table;
    t.append("A", "a");
    t.append("B", "b");
    t.append("C", "c");
    // Each rewrite leaves about a kilobyte of old text behind.
    const QByteArray filler(1000, 'x');
    // Alternating rows leave the old text of each behind as garbage, until
    // the store compacts it away.
    for (int i = 0; i < 40000; ++i)
        t.setText(i % 2, filler + QByteArray::number(i));
    t.setKey(2, QByteArray("Renamed"));
    QVERIFY(t.memoryUsage() < 64u << 20);
    QCOMPARE(entriesOf(t),
             (Entries{{"A", filler + "39998"}, {"B", filler + "39999"}, {"Renamed", "c"}}));
    // The rename happens after the rewrites, and the index must still find it regardless of case.
    QCOMPARE(t.textForKey("renamed"), "c");
}

void TestEntryTable::randomOperationsMatchASimpleList_data()
{
    QTest::addColumn<int>("readingThreads"); // 0: no file read
    QTest::newRow("on an empty table") << 0;
    // Its order is runs of ids until an edit breaks one, most records are
    // packed, and its lines are kept a byte an entry.
    QTest::newRow("on a table read from a file") << 1;
    // The same, with free ids between the halves of the file, which new
    // entries take.
    QTest::newRow("on a table read on two threads") << 2;
}

// Thousands of random inserts, deletes, renames and rewrites against a plain
// list: the block splits of the row order, the backward shifts of the key
// index and the records moving between their packed and whole forms must
// never lose or misplace an entry, nor the line it was read from.
void TestEntryTable::randomOperationsMatchASimpleList()
{
    QFETCH(int, readingThreads);
    EntryTable &t = *m_table;
    // The tester is dropped before the loop, leaving the table unwatched for this test.
    m_tester.reset(); // the tester's checks per signal would take minutes
    Entries expected;
    QList<qsizetype> lines; // of each entry; 0 for one added since
    QSet<QByteArray> keys;  // lower case
    // A fixed seed makes every run replay the same steps.
    QRandomGenerator random(20261216);
    // Only 6000 distinct keys exist, so random keys often clash with those already held and
    // exercise refusals.
    auto keyFor = [&](quint32 n) { return "K" + QByteArray::number(n % 6000); };
    if (readingThreads > 0) {
        // Comments among the entries, once more of them than the lines of
        // a block of ids keep by a byte each; a key cut at "=" (its record
        // is kept whole) and a text too long for a packed one.
        QByteArray content;
        // Line numbers start at 1 and count the comment lines too.
        qsizetype line = 0;
        for (int i = 0; i < 3000; ++i) {
            // Every 50th entry is preceded by one comment line, and entry 2010 by 300.
            for (int c = 0; c < (i % 50 == 0 ? 1 : i == 2010 ? 300 : 0); ++c) {
                content += "# comment\r\n";
                ++line;
            }
            // File keys are "k" followed by even numbers below 6000, so lowered random keys clash
            // with about half of them.
            const QByteArray key = "k" + QByteArray::number(2 * i);
            QByteArray text = "t" + QByteArray::number(i);
            if (i == 1234)
                text += QByteArray(70000, 'x');
            if (i % 97 == 0) {
                // The line "k0=x t0" reads as key "k0" with text "x=t0", by the same cut at "="
                // that append() makes.
                content += key + "=x " + text + "\r\n";
                text = "x=" + text;
            } else {
                content += key + " " + text + "\r\n";
            }
            expected.append({key, text});
            lines.append(++line);
            keys.insert(key);
        }
        FxtReader::load(content, t, QStringLiteral("random.fxt"), readingThreads);
        QCOMPARE(entriesOf(t), expected);
    }
    for (int step = 0; step < 30000; ++step) {
        // Of the 11 outcomes, 0 to 4 add, 5 to 7 delete, 8 and 9 rename and 10 rewrites; an empty
        // list always adds.
        const int op = random.bounded(11);
        if (op < 5 || expected.isEmpty()) {
            const QByteArray key = keyFor(random.generate());
            const bool taken = keys.contains(key.toLower());
            // row may equal size, which makes the add an append at the end.
            const int row = random.bounded(int(expected.size()) + 1);
            t.setCurrentRow(row);
            // insert goes before the current row; one past the end is an append
            const QString failure = failureOf([&] {
                if (row >= expected.size())
                    t.append(key.toLower(), "t" + key);
                else
                    t.insert(key.toLower(), "t" + key);
            });
            // An add must fail exactly when the lower-case key is already held.
            QCOMPARE(failure.isEmpty(), !taken);
            if (!taken) {
                expected.insert(row, {key.toLower(), "t" + key});
                lines.insert(row, 0);
                keys.insert(key.toLower());
            }
        } else if (op < 8) {
            const int row = random.bounded(int(expected.size()));
            t.setCurrentRow(0);
            t.deleteRow(row);
            keys.remove(expected.takeAt(row).key.toLower());
            lines.removeAt(row);
        } else if (op == 10) {
            const int row = random.bounded(int(expected.size()));
            const QByteArray text = "text " + QByteArray::number(step);
            t.setText(row, text);
            expected[row].text = text;
        } else {
            const int row = random.bounded(int(expected.size()));
            // Renames use upper case, and renaming an entry to its own key in another case is
            // allowed.
            const QByteArray key = keyFor(random.generate()).toUpper();
            const QByteArray old = expected[row].key.toLower();
            const bool taken = keys.contains(key.toLower()) && old != key.toLower();
            QCOMPARE(failureOf([&] { t.setKey(row, key); }).isEmpty(), !taken);
            if (!taken) {
                keys.remove(old);
                keys.insert(key.toLower());
                expected[row].key = key;
            }
        }
    }
    // The bound is checked after the loop, so random edits must not have shrunk the table to few
    // rows.
    QVERIFY(expected.size() > 2048); // enough rows for several blocks
    QCOMPARE(entriesOf(t), expected);
    QList<qsizetype> linesNow;
    for (qsizetype i = 0; i < t.entryCount(); ++i)
        linesNow.append(t.lineOf(i));
    // Entries read from the file keep their line numbers through every shift, and added ones
    // report 0.
    QCOMPARE(linesNow, lines);
    // Every 97th row is checked by row and by lookup of its lower-case key, which also lands on
    // the entries whose key was cut at "=" in the file.
    for (qsizetype i = 0; i < expected.size(); i += 97) {
        QCOMPARE(t.keyAtRow(int(i)), expected[i].key);
        QCOMPARE(t.textForKey(expected[i].key.toLower()), expected[i].text);
    }
}

QTEST_MAIN(TestEntryTable)
#include "tst_entrytable.moc"
