// The line of the file each entry is on, as Go to counts it: against the
// editor's reading of the same content (what `fxt check` and the messages
// count by), on random files of entries, comments, empty lines and every
// kind of line break; then after a save, against the reading of what was
// written.

#include "codepage.h"
#include "editorreading.h"
#include "fxtformat.h"
#include "fxtreader.h"
#include "support/entries.h"

#include <QRandomGenerator>
#include <QTest>

using namespace glossmere;

class TestEntryLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CodePage::select(1252); }
    void linesAgreeWithTheReading();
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

QTEST_MAIN(TestEntryLines)
#include "tst_entrylines.moc"
