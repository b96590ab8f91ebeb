// Finding a text in the table: where next and previous go, round the ends,
// letter case by the code page, the count; then random tables against a
// plain search over the decoded cells.

#include "codepage.h"
#include "entrysearch.h"
#include "fxtreader.h"
#include "support/entries.h"

#include <QRandomGenerator>
#include <QTest>

using namespace glossmere;

namespace {

using Place = EntrySearch::Position;

// Renders a match as "ENTRY,COLUMN,OFFSET+LENGTH" or "none", so the data tables can hold plain
// strings. For example, entry 0, text column 1, offset 15, length 4 gives "0,1,15+4".
QString describe(const std::optional<EntrySearch::Match> &match)
{
    if (!match)
        return QStringLiteral("none");
    return QStringLiteral("%1,%2,%3+%4")
        .arg(match->position.entry)
        .arg(match->position.column)
        .arg(match->position.offset)
        .arg(match->length);
}

// "ENTRY,COLUMN,OFFSET"
Place placeFrom(const QString &text)
{
    // Missing or unreadable parts become 0 through value() and toInt(), so "9" alone reads as
    // entry 9, column 0, offset 0.
    const QStringList parts = text.split(u',');
    return {parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt()};
}

void fill(EntryTable &table, const Entries &entries)
{
    for (const Entry &entry : entries)
        table.append(entry.key, entry.text);
}

} // namespace

class TestEntrySearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nextAndPrevious_data();
    void nextAndPrevious();
    void count_data();
    void count();
    void aTextTheCodePageCannotHoldFindsNothing();
    void randomTablesAgreeWithAPlainSearch();
};

void TestEntrySearch::initTestCase()
{
    CodePage::select(1252);
}

void TestEntrySearch::nextAndPrevious_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("next");     // "ENTRY,COLUMN,OFFSET+LENGTH" or "none"
    QTest::addColumn<QString>("previous"); // the last one before from

    // Column 0 is the key and column 1 the text. Ignoring case, "city" matches entry 0's text at
    // 15 and entry 1's key at 0 and its text at 4, in that order.
    const Entries mod{
        {"INTRO", "Welcome to the city"}, {"CITY_1", "The City never sleeps"}, {"BYE", "Goodbye"}};
    QTest::newRow("in a text, from the start") << mod << "city"
                                               << "0,0,0"
                                               << "0,1,15+4"
                                               << "1,1,4+4";
    // A match starting exactly at from is the next one. No match lies before 0,1,15, so previous
    // wraps round to the last match, 1,1,4.
    QTest::newRow("at from itself") << mod << "city"
                                    << "0,1,15"
                                    << "0,1,15+4"
                                    << "1,1,4+4";
    // Within one entry the key comes before the text: from 0,1,16 the next match is the key of
    // entry 1.
    QTest::newRow("a key before its text") << mod << "city"
                                           << "0,1,16"
                                           << "1,0,0+4"
                                           << "0,1,15+4";
    QTest::newRow("case ignored") << mod << "CiTy"
                                  << "1,0,1"
                                  << "1,1,4+4"
                                  << "1,0,0+4";
    QTest::newRow("round the end to the first entry") << mod << "welcome"
                                                      << "1,0,0"
                                                      << "0,1,0+7"
                                                      << "0,1,0+7";
    QTest::newRow("round the start to the last entry") << mod << "bye"
                                                       << "0,0,0"
                                                       << "2,0,0+3"
                                                       << "2,1,4+3";
    // From offset 16, inside the match at 15, that match starts before from. Next therefore wraps
    // all the way round to it, and previous finds it too.
    QTest::newRow("the only match, from inside it") << mod << "sleeps"
                                                    << "1,1,16"
                                                    << "1,1,15+6"
                                                    << "1,1,15+6";
    QTest::newRow("not there") << mod << "night"
                               << "1,0,0"
                               << "none"
                               << "none";
    QTest::newRow("no match in an empty table") << Entries{} << "a"
                                                << "0,0,0"
                                                << "none"
                                                << "none";
    QTest::newRow("an empty text finds nothing") << mod << ""
                                                 << "0,0,0"
                                                 << "none"
                                                 << "none";
    // A place past the last entry sorts after every match. Next wraps to the first match, and
    // previous is the last one.
    QTest::newRow("a place past the end starts over") << mod << "city"
                                                      << "9,0,0"
                                                      << "0,1,15+4"
                                                      << "1,1,4+4";
    QTest::newRow("blanks are characters") << mod << "o t"
                                           << "0,0,0"
                                           << "0,1,9+3"
                                           << "0,1,9+3";
    // In "aaaa" the matches of "aa" are at 0 and 2 only. From 1 the next is 2 and the previous is
    // 0.
    QTest::newRow("matches do not overlap") << Entries{{"K", "aaaa"}} << "aa"
                                            << "0,1,1"
                                            << "0,1,2+2"
                                            << "0,1,0+2";
    // In "aaa" only offset 0 matches, since a match at 1 would overlap it. From 1 the next wraps
    // back to 0.
    QTest::newRow("an overlapping place is no match") << Entries{{"K", "aaa"}} << "aa"
                                                      << "0,1,1"
                                                      << "0,1,0+2"
                                                      << "0,1,0+2";
    // The accented capital and small letter match each other, so the search folds case through the
    // code page and not only for ASCII.
    QTest::newRow("accented letters by the code page")
        << Entries{{"K", "Caf\xC9"}, {"L", "caf\xE9"}} << "CAF\u00e9"
        << "0,1,1"
        << "1,1,0+4"
        << "0,1,0+4";
    QTest::newRow("longer than the cell") << Entries{{"K", "ab"}} << "abc"
                                          << "0,0,0"
                                          << "none"
                                          << "none";
    // The empty key of entry 1 holds nothing to find. From 0,0,1 the second "A" of "AA" is next
    // and the first is previous.
    QTest::newRow("keys of entries without text")
        << Entries{{"AA", ""}, {"", "aa"}, {"BB", ""}} << "a"
        << "0,0,1"
        << "0,0,1+1"
        << "0,0,0+1";
}

void TestEntrySearch::nextAndPrevious()
{
    QFETCH(Entries, entries);
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, next);
    QFETCH(QString, previous);
    EntryTable table;
    fill(table, entries);
    const EntrySearch search(text);
    QCOMPARE(describe(search.next(table, placeFrom(from))), next);
    QCOMPARE(describe(search.previous(table, placeFrom(from))), previous);
}

void TestEntrySearch::count_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("place");
    // The place is taken within a single entry; matches in earlier entries are not counted.
    QTest::addColumn<int>("before"); // matches of place's entry before place

    const Entries cities{{"CITY", "city, City and CITY"}, {"X", "no"}, {"city2", "Cityscape"}};
    // The key "CITY" and the text matches at 0, 6 and 15 make 4; entry 2 adds its key and
    // "Cityscape", giving 6. Before 0,1,6 lie the key and the text match at 0: 2.
    QTest::newRow("keys and texts") << cities << "city" << 6 << "0,1,6" << 2;
    QTest::newRow("the key only before the text") << cities << "city" << 6 << "0,1,0" << 1;
    QTest::newRow("in the key") << cities << "city" << 6 << "2,0,0" << 0;
    QTest::newRow("none") << cities << "town" << 0 << "0,0,0" << 0;
    // "aaaaa" holds "aa" at 0 and 2; both start before offset 4.
    QTest::newRow("not overlapping") << Entries{{"K", "aaaaa"}} << "aa" << 2 << "0,1,4" << 2;
    QTest::newRow("nothing for an empty text") << cities << "" << 0 << "0,1,6" << 0;
}

void TestEntrySearch::count()
{
    QFETCH(Entries, entries);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, place);
    QFETCH(int, before);
    EntryTable table;
    fill(table, entries);
    const EntrySearch search(text);
    // The end index is excluded: counts over [0,1) and [1,n) must add up to [0,n).
    QCOMPARE(search.count(table, 0, table.entryCount()), qsizetype(count));
    // Counted in parts, the parts add up.
    QCOMPARE(search.count(table, 0, 1) + search.count(table, 1, table.entryCount()),
             qsizetype(count));
    QCOMPARE(search.countBefore(table, placeFrom(place)), qsizetype(before));
}

void TestEntrySearch::aTextTheCodePageCannotHoldFindsNothing()
{
    EntryTable table;
    table.append("K", "a ? b"); // a question mark is no stand-in for it
    const EntrySearch search(QStringLiteral("a \u0414"));
    // unencodableAt is 2, the index of the first character the code page cannot hold. Such a
    // search is not empty but finds and counts nothing, and "?" on its own is an ordinary
    // character.
    QCOMPARE(search.unencodableAt(), 2);
    QVERIFY(!search.isEmpty());
    QVERIFY(!search.next(table, {}));
    QVERIFY(!search.previous(table, {}));
    QCOMPARE(search.count(table, 0, 1), 0);
    QCOMPARE(EntrySearch(QStringLiteral("a ?")).unencodableAt(), -1);
}

// Tables of random short cells of a few letters (both cases, accented
// too), searched from random places: next, previous and the counts must be
// what a plain search of the decoded, case-folded cells gives.
void TestEntrySearch::randomTablesAgreeWithAPlainSearch()
{
    // A fixed seed makes every round the same on each run.
    QRandomGenerator random(20261217);
    const QByteArray letters = "aAbB \xE9\xC9";
    auto randomCell = [&](int longest) {
        QByteArray cell;
        const int length = int(random.bounded(longest + 1));
        for (int i = 0; i < length; ++i)
            cell += letters.at(int(random.bounded(int(letters.size()))));
        return cell;
    };
    for (int round = 0; round < 200; ++round) {
        EntryTable table;
        int entries = 1 + int(random.bounded(3000));
        if (round % 2 == 0) {
            // Each key starts with its number, so keys are distinct whatever letters follow.
            for (int i = 0; i < entries; ++i)
                table.append(QByteArray::number(i) + randomCell(2), randomCell(12));
        } else {
            // Read from a file, with a comment line here and there, then
            // edited: cells in the file's bytes, in order and not, and cells
            // of their own.
            QByteArray content;
            for (int i = 0; i < entries; ++i) {
                // Comment lines between entries must be skipped by the reader and never become
                // entries or matches.
                content += "K" + QByteArray::number(i) + ' ' + randomCell(12) + "\r\n";
                if (random.bounded(10) == 0)
                    content += "# " + randomCell(8) + "\n";
            }
            FxtReader::load(content, table, QStringLiteral("random"));
            // Edits cycle through insert at a random current row, set a text, and delete. A row is
            // deleted only while more than one remains.
            for (int edit = 0; edit < 30; ++edit) {
                const int row = int(random.bounded(int(table.entryCount())));
                if (edit % 3 == 0) {
                    table.setCurrentRow(row);
                    table.insert("N" + QByteArray::number(edit), randomCell(12));
                } else if (edit % 3 == 1) {
                    table.setText(row, randomCell(12));
                } else if (table.entryCount() > 1) {
                    table.deleteRow(row);
                }
            }
            // Inserts and deletes changed the count, so the number of entries is read again.
            entries = int(table.entryCount());
        }
        // The last character comes from the first six letters, so the search text is 1 to 4
        // characters and never empty.
        const QString text = CodePage::decode(randomCell(3) + letters.at(int(random.bounded(6))));
        const QString folded = text.toCaseFolded();

        // Every match in order, by a plain search of the decoded cells.
        QList<Place> matches;
        // forEachEntry visits entries in table order, and the captured counter numbers them.
        // matches thus end up sorted by entry, then column, then offset, which lower_bound needs.
        table.forEachEntry(
            [&, entry = qsizetype(0)](QByteArrayView key, QByteArrayView cellText) mutable {
                const QByteArrayView cells[] = {key, cellText};
                for (int column = 0; column < 2; ++column) {
                    const QString cell = CodePage::decode(cells[column]).toCaseFolded();
                    // The next search starts past the whole match, so matches never overlap, as in
                    // the "aaaa" case above.
                    for (qsizetype at = cell.indexOf(folded); at >= 0;
                         at = cell.indexOf(folded, at + folded.size()))
                        matches.append({entry, column, at});
                }
                ++entry;
            });

        const EntrySearch search(text);
        QCOMPARE(search.count(table, 0, entries), matches.size());
        for (int probe = 0; probe < 20; ++probe) {
            // Offsets go up to 13 and may lie past a cell's end, like the "9,0,0" case above.
            const Place from{qsizetype(random.bounded(entries)), int(random.bounded(2)),
                             qsizetype(random.bounded(14))};
            // firstAfter is the first match at or after from. Next wraps to the first match when
            // none follows, and previous wraps to the last when none comes before.
            const auto firstAfter = std::lower_bound(matches.begin(), matches.end(), from);
            std::optional<Place> next;
            std::optional<Place> previous;
            if (!matches.isEmpty()) {
                next = firstAfter == matches.end() ? matches.first() : *firstAfter;
                previous = firstAfter == matches.begin() ? matches.last() : *(firstAfter - 1);
            }
            const auto foundNext = search.next(table, from);
            const auto foundPrevious = search.previous(table, from);
            QCOMPARE(foundNext.has_value(), next.has_value());
            QCOMPARE(foundPrevious.has_value(), previous.has_value());
            if (next) {
                QVERIFY(foundNext->position == *next);
                QVERIFY(foundPrevious->position == *previous);
                // Each match is as long as the search text, since the cells here use one byte per
                // character.
                QCOMPARE(foundNext->length, text.size());
                // The count before a match is its index among all matches.
                const qsizetype index =
                    std::lower_bound(matches.begin(), matches.end(), *next) - matches.begin();
                // Whole entries before next's entry, plus the matches before it within its own
                // entry, must give its index in the sorted list.
                QCOMPARE(search.count(table, 0, next->entry) + search.countBefore(table, *next),
                         index);
            }
        }
    }
}

QTEST_MAIN(TestEntrySearch)
#include "tst_entrysearch.moc"
