// The line of the file each entry is on, as Go to counts it: against the
// editor's reading of the same content (what `fxt check` and the messages
// count by), on random files of entries, comments, empty lines and every
// kind of line break; then after a save, against the reading of what was
// written.

#include "codepage.h"
#include "editorreading.h"
#include "fxtformat.h"
#include "fxtreader.h"
#include "linenumbers.h"
#include "support/entries.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <random>
#include <vector>

using namespace glossmere;

class TestEntryLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CodePage::select(1252); }
    void linesAgreeWithTheReading();
    void numbersKeptAsAPlainListWould_data();
    void numbersKeptAsAPlainListWould();
};

namespace {

// The line of each entry of content, 0 for one it does not hold.
QList<qsizetype> linesRead(QByteArrayView content, qsizetype entries)
{
    const EditorReading reading(content);
    QList<qsizetype> lines;
    for (qsizetype i = 0; i < entries; ++i)
        lines.append(reading.lineOfEntry(i));
    return lines;
}

QList<qsizetype> linesOf(const EntryTable &table)
{
    QList<qsizetype> lines;
    for (qsizetype i = 0; i < table.entryCount(); ++i)
        lines.append(table.lineOf(i));
    return lines;
}

// The first entry on line or after it, by a plain look at every entry.
qsizetype firstFrom(const QList<qsizetype> &lines, qsizetype line)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] > 0 && lines[i] >= line)
            return i;
    }
    return -1;
}

} // namespace

void TestEntryLines::linesAgreeWithTheReading()
{
    QRandomGenerator random(20261219);
    const char *const breaks[] = {"\r\n", "\n", "\r"};
    for (int round = 0; round < 100; ++round) {
        QByteArray content;
        int entries = 0;
        const int lines = 1 + int(random.bounded(60));
        for (int i = 0; i < lines; ++i) {
            switch (random.bounded(5)) {
            case 0:
                content += "# a comment";
                break;
            case 1:
                break; // an empty line
            default:
                content += "K" + QByteArray::number(i) + " text " + QByteArray::number(i);
                ++entries;
            }
            content += breaks[random.bounded(3)];
        }
        EntryTable table;
        FxtReader::load(content, table, QStringLiteral("random"));
        QCOMPARE(table.entryCount(), entries);
        QCOMPARE(linesOf(table), linesRead(content, entries));
        for (qsizetype line = 0; line <= lines + 1; ++line)
            QCOMPARE(table.entryFromLine(line), firstFrom(linesOf(table), line));

        // Edited, added and removed entries: an added one has no line, the
        // others keep theirs.
        if (table.entryCount() > 1) {
            table.setText(0, QByteArray("edited"));
            table.setKey(0, QByteArray("EDITED"));
            table.deleteRow(int(table.entryCount()) - 1);
        }
        QList<qsizetype> kept = linesOf(table);
        table.setCurrentRow(0);
        table.insert("NEW", "added");
        kept.prepend(0);
        QCOMPARE(linesOf(table), kept);
        for (qsizetype line = 0; line <= lines + 1; ++line)
            QCOMPARE(table.entryFromLine(line), firstFrom(kept, line));

        // After a save: the lines of what was written; an entry without a
        // key has none.
        table.insert(QByteArray(), "no key");
        const QByteArray written = FxtFormat::serialize(table);
        table.linesWritten(FxtFormat::headerLineCount, FxtFormat::hasLine);
        QList<qsizetype> expected;
        qsizetype keyed = 0;
        const QList<qsizetype> writtenLines = linesRead(written, table.entryCount());
        for (qsizetype i = 0; i < table.entryCount(); ++i)
            expected.append(table.keyOf(i).isEmpty() ? 0 : writtenLines[keyed++]);
        QCOMPARE(linesOf(table), expected);
    }
}

// The line numbers' own store, against a plain list of numbers, through the
// ways its callers set them: a read (in order, a block at a time in place,
// what did not fit set after), single changes, shifts and renumbering.
void TestEntryLines::numbersKeptAsAPlainListWould_data()
{
    QTest::addColumn<int>("gapEvery");  // a line without an entry every n lines, or 0
    QTest::addColumn<int>("jumpEvery"); // a jump of 300 lines every n entries, or 0
    QTest::newRow("an entry a line") << 0 << 0;
    QTest::newRow("comments here and there") << 37 << 0;
    QTest::newRow("comments every other line") << 2 << 0;
    QTest::newRow("long stretches of comments") << 0 << 200;
    QTest::newRow("both") << 5 << 90;
}

void TestEntryLines::numbersKeptAsAPlainListWould()
{
    QFETCH(int, gapEvery);
    QFETCH(int, jumpEvery);
    QRandomGenerator random(20261218u + std::uint32_t(gapEvery * 1000 + jumpEvery));
    constexpr std::uint32_t ids = 1000; // some blocks, the last one partly used
    LineNumbers numbers;
    std::vector<std::uint32_t> plain(ids, 0);
    const auto agree = [&](const char *after) {
        QCOMPARE(numbers.size(), plain.size());
        for (std::uint32_t id = 0; id < plain.size(); ++id) {
            if (numbers.at(id) != plain[id])
                QFAIL(qPrintable(QStringLiteral("after %1, id %2: %3, not %4")
                                     .arg(QLatin1String(after))
                                     .arg(id)
                                     .arg(numbers.at(id))
                                     .arg(plain[id])));
        }
        QCOMPARE(numbers.at(std::uint32_t(plain.size()) + 5), 0u);
    };

    // Read: in order, in place where it fits, the rest after.
    numbers.reserve(ids);
    numbers.assign(ids);
    std::uint32_t line = 2;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> aside;
    for (std::uint32_t id = 0; id < ids; ++id) {
        if (gapEvery > 0 && random.bounded(gapEvery) == 0)
            ++line;
        if (jumpEvery > 0 && id % std::uint32_t(jumpEvery) == std::uint32_t(jumpEvery) - 1)
            line += 300;
        plain[id] = ++line;
        if (!numbers.setInPlace(id, line))
            aside.emplace_back(id, line);
    }
    for (const auto &[id, at] : aside)
        numbers.set(id, at);
    agree("the read");

    // Lines shifted, from a block's first id on.
    const std::uint32_t from = LineNumbers::blockSize * 2;
    numbers.shift(from, ids, 10);
    for (std::uint32_t id = from; id < ids; ++id) {
        if (plain[id] != 0)
            plain[id] += 10;
    }
    agree("a shift");

    // Edits: an id that takes another entry has no line; a line set anew;
    // the same line set again; ids past the end.
    for (int i = 0; i < 300; ++i) {
        const auto id = std::uint32_t(random.bounded(ids));
        std::uint32_t at = 0;
        switch (random.bounded(4)) {
        case 0:
            break;
        case 1:
            at = plain[id];
            break;
        case 2:
            at = plain[id] == 0 ? 0 : plain[id] + std::uint32_t(random.bounded(3));
            break;
        default:
            at = 1 + std::uint32_t(random.bounded(5000));
        }
        numbers.set(id, at);
        plain[id] = at;
    }
    numbers.set(ids + 130, 7);
    plain.resize(ids + 131, 0);
    plain[ids + 130] = 7;
    agree("edits");

    // Numbered anew, as after a save: in the order of the ids, and in
    // another order.
    for (bool inOrder : {true, false}) {
        numbers.assign(plain.size());
        std::vector<std::uint32_t> order(plain.size());
        for (std::uint32_t id = 0; id < order.size(); ++id)
            order[id] = id;
        if (!inOrder)
            std::shuffle(order.begin(), order.end(), std::mt19937(7));
        std::uint32_t next = 2;
        for (std::uint32_t id : order) {
            plain[id] = id % 11 == 3 ? 0 : ++next;
            if (plain[id] != 0)
                numbers.set(id, plain[id]);
        }
        agree(inOrder ? "numbering in order" : "numbering in another order");
    }
}

QTEST_MAIN(TestEntryLines)
#include "tst_entrylines.moc"
