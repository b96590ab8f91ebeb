// GameReading: what the game's text loader makes of each line, where that
// differs from the editor's reading, the keys it takes across files, and
// the files of a folder it reads.

#include "codepage.h"
#include "gamereading.h"

#include <QTest>

#include <algorithm>

using namespace glossmere;

namespace {

using Difference = GameReading::Difference;
using Line = GameReading::Line;

constexpr struct
{
    Difference difference;
    const char *name;
} differenceNames[] = {
    {Difference::None, "None"},
    {Difference::StopsReading, "StopsReading"},
    {Difference::JoinedLines, "JoinedLines"},
    {Difference::CommentInKey, "CommentInKey"},
    {Difference::SplitKey, "SplitKey"},
    {Difference::NoKey, "NoKey"},
    {Difference::NoBlank, "NoBlank"},
    {Difference::EmptiedText, "EmptiedText"},
    {Difference::OtherText, "OtherText"},
    {Difference::OtherEntry, "OtherEntry"},
};

QByteArray nameOf(Difference difference)
{
    for (const auto &named : differenceNames) {
        if (named.difference == difference)
            return named.name;
    }
    return "?";
}

QList<Line> gameLines(const QByteArray &content)
{
    QList<Line> lines;
    GameReading(content).read([&](const Line &line) { lines.append(line); });
    return lines;
}

// What the game reads from a line, in words: "entry KEY|text", "comment",
// "nothing" or "too long".
QByteArray described(const QByteArray &content, const Line &line)
{
    switch (line.kind) {
    case Line::Entry:
        return "entry " + content.mid(line.keyStart, line.keyLength) + '|' +
               content.mid(line.textStart, line.textLength);
    case Line::Comment:
        return "comment";
    case Line::Nothing:
        return "nothing";
    case Line::TooLong:
        return "too long";
    }
    return "?";
}

QByteArray lineOf(qsizetype length)
{
    return "K " + QByteArray(length - 2, 'x');
}

} // namespace

class TestGameReading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void readsEachLine_data();
    void readsEachLine();
    void lineBreaksGiveTheSameEntries_data();
    void lineBreaksGiveTheSameEntries();
    void aLineTooLongEndsTheReading_data();
    void aLineTooLongEndsTheReading();
    void loneCrsJoinTheEditorsLines();
    void keysCompareInUpperCase_data();
    void keysCompareInUpperCase();
    void theFirstOfEqualKeysStays();
    void readsTheFxtFilesOfAFolderInNameOrder();
};

void TestGameReading::initTestCase()
{
    CodePage::select(1252);
}

void TestGameReading::cleanup()
{
    CodePage::select(1252);
}

void TestGameReading::readsEachLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("reading");
    QTest::addColumn<QByteArray>("difference");
    const auto row = [](const char *name, const QByteArray &content, const QByteArray &reading,
                        const QByteArray &difference) {
        QTest::newRow(name) << content << reading << difference;
    };

    // Where the game and the editor agree.
    row("key and text", "KEY some text\r\n", "entry KEY|some text", "None");
    row("the blank a save writes after an empty text", "KEY \r\n", "entry KEY|", "None");
    row("comment", "# note\r\n", "comment", "None");
    row("empty line", "\r\n", "nothing", "None");
    row("a tab after a key without a text", "KEY\t\r\n", "entry KEY|", "None");
    row("a slash is no comment", "A/B x\r\n", "entry A/B|x", "None");
    row("# and // after the key are text", "KEY a#b //c\r\n", "entry KEY|a#b //c", "None");
    row("a blank before the # of a text", "KEY  #x\r\n", "entry KEY| #x", "None");
    row("a lone ; gives nothing", ";\r\n", "nothing", "None");
    // The game's entry without a key is no entry, nor is the editor's comment.
    row("indented comment", "  # note\r\n", "entry | # note", "None");
    row("blanks only", " \t\r\n", "entry |\t", "None");
    row("a key starting with =, a comment to the game", "=#B x\r\n", "comment", "None");
    // Lines a lone CR joins, which give the game what they give the editor.
    row("comments joined", "# a\r# b\r\n", "comment", "None");
    row("an empty text joined to an empty line", "KEY\r\r\n", "entry KEY|", "None");

    // Where they differ, each in the smallest line that shows it.
    row("# in the key", "AB#C text\r\n", "comment", "CommentInKey");
    row("// in the key", "A//B text\r\n", "comment", "CommentInKey");
    row("// ending the key", "AB// text\r\n", "comment", "CommentInKey");
    row("# in the part of the key the editor keeps", "A#=B x\r\n", "comment", "CommentInKey");
    row("tab in the key", "KEY\tHello there\r\n", "entry KEY|Hello there", "SplitKey");
    row("vertical tab in the key", "KEY\vHello there\r\n", "entry KEY|Hello there", "SplitKey");
    row("form feed in the key", "KEY\fHello\r\n", "entry KEY|Hello", "SplitKey");
    row("text starting with #", "KEY #hidden\r\n", "entry KEY|", "EmptiedText");
    row("text of a # only", "KEY #\r\n", "entry KEY|", "EmptiedText");
    row("leading blank", " KEY x\r\n", "entry |KEY x", "NoKey");
    row("leading tab", "\tKEY x\r\n", "entry |KEY x", "NoKey");
    row("no blank", "ALONE\r\n", "nothing", "NoBlank");
    row("no blank, a key with =", "A=B\r\n", "nothing", "NoBlank");
    row("no blank, a control character trimmed", "KEY\x01\r\n", "nothing", "NoBlank");
    row("trailing blanks", "KEY x \t\r\n", "entry KEY|x \t", "OtherText");
    row("blanks after an empty text", "KEY \t\r\n", "entry KEY|\t", "OtherText");
    row("a lone CR at the end of the file", "KEY x\r", "entry KEY|x\r", "OtherText");
    row("a key holding =", "A=B 2\r\n", "entry A=B|2", "OtherEntry");
    row("a key starting with =", "=X y\r\n", "entry =X|y", "OtherEntry");
    row("; comment", "; note\r\n", "entry ;|note", "OtherEntry");
    row("a control character before the key", "\x01KEY x\r\n", "entry \x01KEY|x", "OtherEntry");
    row("a lone CR joins two entries", "A 1\rB 2\r\n", "entry A|1\rB 2", "JoinedLines");
    row("a lone CR ends the key", "KEY\rnext x\r\n", "entry KEY|next x", "JoinedLines");
    row("a lone CR before CR LF", "A 1\r\r\n", "entry A|1\r", "JoinedLines");
    row("a lone CR starts the line", "\rA 1\r\n", "entry |A 1", "JoinedLines");

    row("255 characters", lineOf(255) + "\r\n", "entry K|" + QByteArray(253, 'x'), "None");
    row("256 characters", lineOf(256) + "\r\n", "too long", "StopsReading");
    row("256 characters with a lone CR",
        QByteArray(100, 'x') + '\r' + QByteArray(155, 'y') + "\r\n", "too long", "StopsReading");
}

// The first line of content as the game reads it, and how that differs from
// the editor's reading of it.
void TestGameReading::readsEachLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, reading);
    QFETCH(QByteArray, difference);
    const QList<Line> lines = gameLines(content);
    QCOMPARE(lines.size(), 1);
    const Line &line = lines.first();
    QCOMPARE(described(content, line), reading);
    QCOMPARE(nameOf(line.difference), difference);
    // What a caller's lookup of the key is handed to prefetch.
    const QByteArray key = content.mid(line.keyStart, line.keyLength);
    QCOMPARE(line.hash, line.hasKey() ? GameReading::hashKey(key) : 0u);
}

void TestGameReading::lineBreaksGiveTheSameEntries_data()
{
    QTest::addColumn<QByteArray>("lineBreak");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
}

void TestGameReading::lineBreaksGiveTheSameEntries()
{
    QFETCH(QByteArray, lineBreak);
    const QByteArray content =
        "# head" + lineBreak + "A one" + lineBreak + "B two" + lineBreak + "C";
    const QList<Line> lines = gameLines(content);
    QByteArrayList read;
    for (const Line &line : lines) {
        read.append(QByteArray::number(line.number) + ": " + described(content, line));
        QCOMPARE(nameOf(line.difference), line.number == 4 ? "NoBlank" : "None");
    }
    QCOMPARE(read,
             (QByteArrayList{"1: comment", "2: entry A|one", "3: entry B|two", "4: nothing"}));
}

void TestGameReading::aLineTooLongEndsTheReading_data()
{
    QTest::addColumn<QByteArray>("lineBreak");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<qsizetype>("linesRead");
    for (const QByteArray &lineBreak : {QByteArray("\r\n"), QByteArray("\n")}) {
        const QByteArray name = lineBreak == "\n" ? "LF" : "CR LF";
        QTest::addRow("255 characters, %s", name.constData())
            << lineBreak << qsizetype(255) << qsizetype(3);
        QTest::addRow("256 characters, %s", name.constData())
            << lineBreak << qsizetype(256) << qsizetype(2);
        QTest::addRow("1000 characters, %s", name.constData())
            << lineBreak << qsizetype(1000) << qsizetype(2);
    }
}

// Nothing after a line too long is read: not even the lines that fit.
void TestGameReading::aLineTooLongEndsTheReading()
{
    QFETCH(QByteArray, lineBreak);
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, linesRead);
    const QByteArray content = "A 1" + lineBreak + lineOf(length) + lineBreak + "B 2" + lineBreak;
    const QList<Line> lines = gameLines(content);
    QCOMPARE(lines.size(), linesRead);
    QCOMPARE(lines[1].length(), length);
    QCOMPARE(lines[1].kind == Line::TooLong, linesRead == 2);
}

// A joined line carries the numbers the editor gives the lines it holds, so
// that what follows it is numbered as the editor numbers it.
void TestGameReading::loneCrsJoinTheEditorsLines()
{
    const QByteArray content = "A 1\rB 2\rC 3\r\nD 4\n\rE 5";
    QList<std::pair<qsizetype, qsizetype>> numbers;
    QByteArrayList read;
    for (const Line &line : gameLines(content)) {
        numbers.append({line.number, line.lastNumber});
        read.append(described(content, line));
    }
    QCOMPARE(numbers, (QList<std::pair<qsizetype, qsizetype>>{{1, 3}, {4, 4}, {5, 6}}));
    QCOMPARE(read, (QByteArrayList{"entry A|1\rB 2\rC 3", "entry D|4", "entry |E 5"}));
}

void TestGameReading::keysCompareInUpperCase_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("ASCII") << 1252 << QByteArray("Msn1_a") << QByteArray("MSN1_A") << true;
    QTest::newRow("other letters") << 1252 << QByteArray("MSN1") << QByteArray("MSN2") << false;
    QTest::newRow("other lengths") << 1252 << QByteArray("MSN") << QByteArray("MSN1") << false;
    QTest::newRow("Western É and é")
        << 1252 << QByteArray("\xC9T\xC9") << QByteArray("\xE9t\xE9") << true;
    QTest::newRow("Western Ÿ and ÿ") << 1252 << QByteArray("\x9F") << QByteArray("\xFF") << true;
    QTest::newRow("no case: × and ÷") << 1252 << QByteArray("\xD7") << QByteArray("\xF7") << false;
    QTest::newRow("Cyrillic Ж and ж") << 1251 << QByteArray("\xC6") << QByteArray("\xE6") << true;
    QTest::newRow("Greek Σ and ς") << 1253 << QByteArray("\xD3") << QByteArray("\xF2") << true;
    QTest::newRow("Greek σ and ς") << 1253 << QByteArray("\xF3") << QByteArray("\xF2") << true;
    QTest::newRow("Greek micro sign and μ")
        << 1253 << QByteArray("\xB5") << QByteArray("\xEC") << true;
    // The one pair the editor's folding tells apart: ı is I in upper case.
    QTest::newRow("Turkish ı and I") << 1254 << QByteArray("\xFD") << QByteArray("I") << true;
    QTest::newRow("Turkish ı and i") << 1254
                                     << QByteArray("\xFD"
                                                   "D")
                                     << QByteArray("iD") << true;
    QTest::newRow("Turkish İ and i") << 1254 << QByteArray("\xDD") << QByteArray("i") << false;
    QTest::newRow("Turkish İ and ı") << 1254 << QByteArray("\xDD") << QByteArray("\xFD") << false;
}

// sameKey, and the keys the game takes: a key equal to one taken is refused.
void TestGameReading::keysCompareInUpperCase()
{
    QFETCH(int, page);
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, same);
    CodePage::select(page);
    QCOMPARE(GameReading::sameKey(a, b), same);
    QCOMPARE(GameReading::sameKey(b, a), same);
    for (const auto &[first, second] : {std::pair{a, b}, std::pair{b, a}}) {
        GameReading::Keys keys;
        QVERIFY(!keys.add(first, GameReading::hashKey(first), {0, 1}));
        const auto refused = keys.add(second, GameReading::hashKey(second), {0, 2});
        QCOMPARE(refused.has_value(), same);
        if (same)
            QCOMPARE(refused->line, 1);
    }
}

// The first file's key stays whatever follows; keys the fold alone would
// not match stay matched as more are taken.
void TestGameReading::theFirstOfEqualKeysStays()
{
    CodePage::select(1254);
    GameReading::Keys keys;
    const QByteArray turkish = "\xFD"
                               "D"; // ıD
    QVERIFY(!keys.add(turkish, GameReading::hashKey(turkish), {0, 4}));
    QByteArrayList more;
    for (int i = 0; i < 5000; ++i)
        more.append("\xFD" + QByteArray::number(i));
    for (const QByteArray &key : more)
        QVERIFY(!keys.add(key, GameReading::hashKey(key), {1, 7}));
    for (const QByteArray &later : {QByteArray("ID"), QByteArray("id"),
                                    QByteArray("\xFD"
                                               "d")}) {
        const auto first = keys.add(later, GameReading::hashKey(later), {2, 9});
        QVERIFY(first);
        QCOMPARE(first->file, 0);
        QCOMPARE(first->line, 4);
    }
    const auto first = keys.add("I4999", GameReading::hashKey("I4999"), {2, 10});
    QVERIFY(first);
    QCOMPARE(first->file, 1);
    QCOMPARE(first->line, 7);
}

void TestGameReading::readsTheFxtFilesOfAFolderInNameOrder()
{
    QStringList names{"b.fxt",  "a.fxt", "a_b.fxt", "notes.txt",    "ab.fxt", "A.FXT",
                      "10.fxt", "9.fxt", ".fxt",    "text.fxt.bak", "fxt",    "\u00C9t\u00E9.fxt",
                      "Z.Fxt"};
    names.removeIf([](const QString &name) { return !GameReading::isTextFile(name); });
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return GameReading::readsBefore(a, b); });
    // Upper case first ("_" comes after the letters), then by code units;
    // never by the locale, nor by the numbers in the names.
    QCOMPARE(names, (QStringList{".fxt", "10.fxt", "9.fxt", "A.FXT", "a.fxt", "ab.fxt", "a_b.fxt",
                                 "b.fxt", "Z.Fxt", "\u00C9t\u00E9.fxt"}));
}

QTEST_GUILESS_MAIN(TestGameReading)
#include "tst_gamereading.moc"
