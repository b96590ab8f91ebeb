// Replacing what a search finds: random tables against a plain replace of
// the decoded cells, keys kept to the rules as typing keeps them; Replace
// all as one step of the history that undoes and redoes whole.

#include "codepage.h"
#include "entryreplace.h"
#include "entryrules.h"
#include "fxtreader.h"
#include "support/entries.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using namespace glossmere;

class TestEntryReplace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomTablesAgreeWithAPlainReplace();
    void replaceAllIsOneStepHoldingWhatChanged();
    void aReplacementNoCellMayHoldChangesNothing_data();
    void aReplacementNoCellMayHoldChangesNothing();
};

void TestEntryReplace::initTestCase()
{
    CodePage::select(1252);
}

namespace {

QByteArray folded(QByteArrayView key)
{
    return CodePage::decode(key).toCaseFolded().toUtf8();
}

} // namespace

// Tables of short random keys and texts of a few letters (both cases,
// accented too), some read from a file and edited since; a random text
// replaced by a random replacement, with and without match case. The model:
// each cell's matches replaced left to right, a key left as it is when
// typing would refuse the edit or when the key it would get is another
// entry's by then, in table order.
void TestEntryReplace::randomTablesAgreeWithAPlainReplace()
{
    QRandomGenerator random(20261218);
    const QByteArray letters = "aAbB\xE9\xC9";
    auto randomCell = [&](int shortest, int longest, const QByteArray &from) {
        QByteArray cell;
        const int length = shortest + int(random.bounded(longest - shortest + 1));
        for (int i = 0; i < length; ++i)
            cell += from.at(int(random.bounded(int(from.size()))));
        return cell;
    };
    for (int round = 0; round < 300; ++round) {
        EntryTable table;
        table.history().setEnabled(true);
        const int entries = 1 + int(random.bounded(200));
        QByteArray content;
        QSet<QByteArray> keys;
        for (int i = 0; i < entries; ++i) {
            const QByteArray key = randomCell(1, 4, letters);
            if (keys.contains(folded(key)))
                continue;
            keys.insert(folded(key));
            const QByteArray text = randomCell(0, 10, letters + " ");
            if (round % 2 == 0)
                table.append(key, text);
            else
                content += key + ' ' + text + "\r\n";
        }
        if (round % 2 == 1) {
            FxtReader::load(content, table, QStringLiteral("random"));
            table.history().setEnabled(true);
            for (int edit = 0; edit < 5 && table.entryCount() > 0; ++edit)
                table.setText(int(random.bounded(int(table.entryCount()))),
                              randomCell(0, 10, letters));
        }
        const Entries before = entriesOf(table);
        const bool matchCase = random.bounded(2) == 0;
        const QString text = CodePage::decode(randomCell(1, 2, letters));
        // A blank in the replacement is refused in keys, taken in texts.
        const QString replacement = CodePage::decode(randomCell(0, 3, letters + " "));

        Entries expected = before;
        QSet<QByteArray> taken;
        for (const Entry &entry : before)
            taken.insert(folded(entry.key));
        qsizetype replaced = 0;
        QList<qsizetype> left;
        const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            for (int column = 0; column < 2; ++column) {
                QByteArray &cell = column == 0 ? expected[i].key : expected[i].text;
                const QString was = CodePage::decode(cell);
                QString now;
                qsizetype matches = 0;
                qsizetype from = 0;
                for (qsizetype at = was.indexOf(text, 0, sensitivity); at >= 0;
                     at = was.indexOf(text, from, sensitivity)) {
                    now += was.sliced(from, at - from) + replacement;
                    from = at + text.size();
                    ++matches;
                }
                if (matches == 0)
                    continue;
                now += was.sliced(from);
                const QByteArray bytes = *CodePage::encode(now);
                if (column == 0) {
                    const bool refused = !EntryRules::keyEditProblem(was, now).isEmpty() ||
                                         (!bytes.isEmpty() && folded(bytes) != folded(cell) &&
                                          taken.contains(folded(bytes)));
                    if (refused) {
                        left.append(i);
                        continue;
                    }
                    taken.remove(folded(cell));
                    if (!bytes.isEmpty())
                        taken.insert(folded(bytes));
                }
                cell = bytes;
                replaced += matches;
            }
        }

        const std::size_t steps = table.history().stepCount();
        const EntryReplace::Result result =
            EntryReplace::replaceAll(table, EntrySearch(text, matchCase), replacement);
        QCOMPARE(entriesOf(table), expected);
        QCOMPARE(result.replaced, replaced);
        QList<qsizetype> leftEntries;
        for (const EntryReplace::LeftKey &key : result.keysLeft)
            leftEntries.append(key.entry);
        QCOMPARE(leftEntries, left);
        const bool changed = expected != before;
        QCOMPARE(table.history().stepCount(), steps + (changed ? 1 : 0));
        if (!changed)
            continue;
        QVERIFY(table.undo());
        QCOMPARE(entriesOf(table), before);
        QVERIFY(table.redo());
        QCOMPARE(entriesOf(table), expected);
    }
}

// Replace all is one step: one undo gives every cell back and one redo
// makes them again, the current cell put on the first; the step holds the
// words that changed, not the cells they are in.
void TestEntryReplace::replaceAllIsOneStepHoldingWhatChanged()
{
    EntryTable table;
    const QByteArray padding(200, 'x');
    for (int i = 0; i < 1000; ++i)
        table.append("K" + QByteArray::number(i),
                     padding + (i % 10 == 3 ? " wanted " : " other ") + padding);
    table.history().setEnabled(true);
    const Entries before = entriesOf(table);
    const EntryReplace::Result result =
        EntryReplace::replaceAll(table, EntrySearch(u"wanted"), u"sought");
    QCOMPARE(result.replaced, 100);
    QVERIFY(result.keysLeft.empty());
    QCOMPARE(table.history().stepCount(), std::size_t(1));
    QCOMPARE(table.textOf(3), QByteArray(padding + " sought " + padding));
    // The changed bytes are 100 times "wanted" and "sought": under 2 KB,
    // where the cells hold 80 KB.
    QVERIFY2(table.history().memoryUsage() < 4096,
             QByteArray::number(qulonglong(table.history().memoryUsage())));
    const Entries after = entriesOf(table);

    const auto undone = table.undo();
    QVERIFY(undone);
    QCOMPARE(undone->row, 3);
    QCOMPARE(undone->column, int(EntryTable::TextColumn));
    QCOMPARE(entriesOf(table), before);
    QVERIFY(table.redo());
    QCOMPARE(entriesOf(table), after);
}

void TestEntryReplace::aReplacementNoCellMayHoldChangesNothing_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("message");
    QTest::newRow("a character the code page lacks")
        << QStringLiteral("\u0414")
        << QStringLiteral("The character \"\u0414\" (U+0414) is not in code page 1252 (Western), "
                          "so an FXT file "
                          "cannot hold it");
    QTest::newRow("a line break") << QStringLiteral("a\nb")
                                  << QStringLiteral(
                                         "Text may not contain line breaks or NUL characters");
}

void TestEntryReplace::aReplacementNoCellMayHoldChangesNothing()
{
    QFETCH(QString, replacement);
    QFETCH(QString, message);
    EntryTable table;
    table.append("KEY", "a text");
    table.history().setEnabled(true);
    const Entries before = entriesOf(table);
    QCOMPARE(failureOf([&] { EntryReplace::replaceAll(table, EntrySearch(u"text"), replacement); }),
             message);
    QCOMPARE(failureOf([&] {
                 EntryReplace::replaceOne(table, *EntrySearch(u"text").next(table, {}),
                                          replacement);
             }),
             message);
    QCOMPARE(entriesOf(table), before);
    QCOMPARE(table.history().stepCount(), std::size_t(0));
}

QTEST_MAIN(TestEntryReplace)
#include "tst_entryreplace.moc"
