// GameReading: what the game's text loader makes of each line, where that
// differs from the editor's reading, the keys it takes across files, and
// the files of a folder it reads.

#include "codepage.h"
#include "entrytable.h"
#include "fxtformat.h"
#include "fxtlinescanner.h"
#include "gamereading.h"

#include <QRandomGenerator>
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
    {Difference::EndsFile, "EndsFile"},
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
    void theStoppingLineOfASaveIsTheGamesReadingOfIt();
    void loneCrsJoinTheEditorsLines();
    void aCtrlZEndsTheFile_data();
    void aCtrlZEndsTheFile();
    void keysCompareInAsciiUpperCase_data();
    void keysCompareInAsciiUpperCase();
    void theSpellingOfALaterKeyDecidesWhichTextStays_data();
    void theSpellingOfALaterKeyDecidesWhichTextStays();
    void keysTheFoldAloneWouldPairStayApart();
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
    row("8-bit letters in the key", "\xC9t\xE9 x\r\n", "entry \xC9t\xE9|x", "None");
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

    // A Ctrl+Z ends the file: the line is read up to it, and no line after it.
    row("a Ctrl+Z in the text", "KEY te\x1Axt\r\nB 2\r\n", "entry KEY|te", "EndsFile");
    row("a Ctrl+Z in the key", "KE\x1AY x\r\nB 2\r\n", "nothing", "EndsFile");
    row("a Ctrl+Z at the line's start", "\x1AKEY x\r\nB 2\r\n", "nothing", "EndsFile");
    row("a Ctrl+Z in lines a lone CR joins", "A 1\rB\x1A 2\r\n", "entry A|1\rB", "EndsFile");
    row("255 characters before a Ctrl+Z", lineOf(255) + "\x1A" + QByteArray(10, 'y') + "\r\n",
        "entry K|" + QByteArray(253, 'x'), "EndsFile");
    row("256 characters before a Ctrl+Z", lineOf(256) + "\x1A\r\n", "too long", "StopsReading");
    row("other control characters end nothing", "KEY a\x1B_\x1C\r\n", "entry KEY|a\x1B_\x1C",
        "OtherText");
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

// The line Save asks about is the one the game stops at in the file the
// save writes: checked against the game's reading of that file, on random
// tables with keys, keys left empty and texts around the limit.
void TestGameReading::theStoppingLineOfASaveIsTheGamesReadingOfIt()
{
    QRandomGenerator random(20261217);
    for (int round = 0; round < 300; ++round) {
        EntryTable table;
        const int entries = random.bounded(12);
        for (int i = 0; i < entries; ++i) {
            const QByteArray key =
                random.bounded(5) == 0 ? QByteArray() : "K" + QByteArray::number(i);
            const qsizetype textLength =
                random.bounded(4) == 0 ? 250 + random.bounded(10) : random.bounded(20);
            table.append(key, QByteArray(textLength, 't'));
        }
        const QByteArray saved = FxtFormat::serialize(table);
        const QList<Line> lines = gameLines(saved);
        const auto stopping = GameReading::firstStoppingLine(table);
        const bool gameStops = !lines.isEmpty() && lines.constLast().kind == Line::TooLong;
        QCOMPARE(stopping.has_value(), gameStops);
        if (!gameStops)
            continue;
        const Line &stop = lines.constLast();
        QCOMPARE(stopping->line, stop.number);
        QCOMPARE(stopping->length, stop.length());
        QCOMPARE(table.keyOf(stopping->entry),
                 QByteArrayView(saved).sliced(stop.start, table.keyOf(stopping->entry).size()));
        // Every line after it in the file is an entry the game never reads.
        QCOMPARE(stopping->entriesAfter, FxtLineScanner::lineCount(saved) - stop.number);
    }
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

void TestGameReading::aCtrlZEndsTheFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArrayList>("reading");
    QTest::newRow("mid-file") << QByteArray("A 1\r\nB 2\x1A"
                                            "3\r\nC 3\r\n")
                              << QByteArrayList{"1: entry A|1", "2: entry B|2, the end"};
    QTest::newRow("at a line's start") << QByteArray("A 1\r\n\x1A"
                                                     "B 2\r\nC 3\r\n")
                                       << QByteArrayList{"1: entry A|1", "2: nothing, the end"};
    QTest::newRow("with LF breaks") << QByteArray("A 1\nB\x1A 2\nC 3\n")
                                    << QByteArrayList{"1: entry A|1", "2: nothing, the end"};
    QTest::newRow("in the last line")
        << QByteArray("A 1\r\nB 2\x1A") << QByteArrayList{"1: entry A|1", "2: entry B|2, the end"};
    // The CR before it is the last character of the game's last line.
    QTest::newRow("after a lone CR") << QByteArray("A 1\r\x1A\r\nB 2\r\n")
                                     << QByteArrayList{"1: entry A|1\r", "2: nothing, the end"};
    QTest::newRow("the last byte, after a break")
        << QByteArray("A 1\r\n\x1A") << QByteArrayList{"1: entry A|1", "2: nothing, the end"};
    QTest::newRow("the first of two") << QByteArray("A \x1A"
                                                    "1\r\n\x1A"
                                                    "B 2\r\n")
                                      << QByteArrayList{"1: entry A|, the end"};
    QTest::newRow("none") << QByteArray("A 1\r\nB 2\r\n")
                          << QByteArrayList{"1: entry A|1", "2: entry B|2"};
}

// The game reads the lines before a Ctrl+Z, and its own up to it, and
// stops: the editor's lines after it are no part of its reading.
void TestGameReading::aCtrlZEndsTheFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArrayList, reading);
    QByteArrayList read;
    for (const Line &line : gameLines(content)) {
        read.append(QByteArray::number(line.number) + ": " + described(content, line) +
                    (line.endsFile ? ", the end" : ""));
        QCOMPARE(line.endsFile, line.difference == Difference::EndsFile);
    }
    QCOMPARE(read, reading);
}

void TestGameReading::keysCompareInAsciiUpperCase_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("same");
    QTest::addColumn<bool>("asTheEditor"); // comparesKeysAsTheEditor, of both keys
    const auto row = [](const char *name, int page, const QByteArray &a, const QByteArray &b,
                        bool same, bool asTheEditor) {
        QTest::newRow(name) << page << a << b << same << asTheEditor;
    };
    row("ASCII", 1252, "Msn1_a", "MSN1_A", true, true);
    row("other letters", 1252, "MSN1", "MSN2", false, true);
    row("other lengths", 1252, "MSN", "MSN1", false, true);
    // toupper in the C library's default locale knows the ASCII letters only.
    row("Western É and é", 1252, "\xC9T\xC9", "\xE9T\xE9", false, false);
    row("Western É and é, ASCII letters paired", 1252, "\xC9T\xC9", "\xC9t\xC9", true, false);
    row("Western Ÿ and ÿ", 1252, "\x9F", "\xFF", false, false);
    row("no case: × and ÷", 1252, "\xD7", "\xF7", false, true);
    row("ASCII on the Cyrillic page", 1251, "msn1", "MSN1", true, true);
    row("Cyrillic Ж and ж", 1251, "\xC6", "\xE6", false, false);
    row("Cyrillic ПРИВЕТ and привет", 1251, "\xCF\xD0\xC8\xC2\xC5\xD2", "\xEF\xF0\xE8\xE2\xE5\xF2",
        false, false);
    row("Cyrillic, ASCII letters paired", 1251, "\xC6_a", "\xC6_A", true, false);
    // Keys are looked at eight bytes at a time: the letter in the first
    // eight, and after them.
    row("Cyrillic Ж and ж starting a long key", 1251, QByteArray("\xC6") + "_MISSION",
        QByteArray("\xE6") + "_MISSION", false, false);
    row("Cyrillic Ж and ж ending an eight-byte key", 1251, "MISSIO_\xC6", "MISSIO_\xE6", false,
        false);
    row("Cyrillic Ж and ж ending a long key", 1251, "MISSION_\xC6", "MISSION_\xE6", false, false);
    row("a long ASCII key", 1251, "mission_12", "MISSION_12", true, true);
    row("Greek Σ and ς", 1253, "\xD3", "\xF2", false, false);
    row("Greek micro sign and μ", 1253, "\xB5", "\xEC", false, false);
    // The Turkish page's dotless ı is no ASCII letter: toupper leaves it.
    row("Turkish I and i", 1254, "ID", "iD", true, true);
    row("Turkish ı and I", 1254, "\xFD", "I", false, true);
    row("Turkish ı and i", 1254, QByteArray("\xFD") + 'D', "iD", false, true);
    row("Turkish İ and i", 1254, "\xDD", "i", false, true);
    row("Turkish Ş and ş", 1254, "\xDE", "\xFE", false, false);
}

// sameKey, and the keys the game takes: a key equal to one taken conflicts
// with it. Where the editor's index may serve for the game's, the editor
// pairs the keys as the game does.
void TestGameReading::keysCompareInAsciiUpperCase()
{
    QFETCH(int, page);
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, same);
    QFETCH(bool, asTheEditor);
    CodePage::select(page);
    QCOMPARE(GameReading::sameKey(a, b), same);
    QCOMPARE(GameReading::sameKey(b, a), same);
    QCOMPARE(GameReading::comparesKeysAsTheEditor(a) && GameReading::comparesKeysAsTheEditor(b),
             asTheEditor);
    if (asTheEditor)
        QCOMPARE(CodePage::equalsIgnoringCase(a, b), same);
    for (const auto &[first, second] : {std::pair{a, b}, std::pair{b, a}}) {
        GameReading::Keys keys;
        QVERIFY(!keys.add(first, GameReading::hashKey(first), {0, 1}));
        const auto conflict = keys.add(second, GameReading::hashKey(second), {0, 2});
        QCOMPARE(conflict.has_value(), same);
        if (same)
            QCOMPARE(conflict->earlier.line, 1);
    }
}

void TestGameReading::theSpellingOfALaterKeyDecidesWhichTextStays_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArrayList>("keys"); // on lines 1, 2, ...
    // Of each key: "new", "ignored N" (the text of line N stays) or
    // "replaces N" (the text of line N is lost).
    QTest::addColumn<QByteArrayList>("outcomes");
    const auto row = [](const char *name, int page, const QByteArrayList &keys,
                        const QByteArrayList &outcomes) {
        QTest::newRow(name) << page << keys << outcomes;
    };
    row("upper case after lower: ignored", 1252, {"shared", "SHARED"}, {"new", "ignored 1"});
    row("lower case after upper: replaces", 1252, {"SHARED", "shared"}, {"new", "replaces 1"});
    row("one lower-case letter replaces", 1252, {"SHARED", "SHAREd"}, {"new", "replaces 1"});
    row("the same spelling in lower case replaces", 1252, {"shared", "shared"},
        {"new", "replaces 1"});
    row("the same spelling in upper case is ignored", 1252, {"SHARED", "SHARED"},
        {"new", "ignored 1"});
    row("no letters: ignored", 1252, {"1_2", "1_2"}, {"new", "ignored 1"});
    // After a replacement the table holds the later line's text.
    row("a third in upper case, after a replacement", 1252, {"SHARED", "shared", "SHARED"},
        {"new", "replaces 1", "ignored 2"});
    row("a third in lower case, after a replacement", 1252, {"SHARED", "shared", "Shared"},
        {"new", "replaces 1", "replaces 2"});
    row("a third in lower case, after an upper case one", 1252, {"shared", "SHARED", "sHARED"},
        {"new", "ignored 1", "replaces 1"});
    // The letters toupper leaves as they are count as upper case.
    row("Cyrillic lower case twice: ignored", 1251,
        {"\xEF\xF0\xE8\xE2\xE5\xF2", "\xEF\xF0\xE8\xE2\xE5\xF2"}, {"new", "ignored 1"});
    row("Cyrillic with an ASCII lower-case letter: replaces", 1251,
        {"\xEF\xF0\xE8\xE2\xE5\xF2_A", "\xEF\xF0\xE8\xE2\xE5\xF2_a"}, {"new", "replaces 1"});
    row("Cyrillic in both cases: two keys", 1251,
        {"\xCF\xD0\xC8\xC2\xC5\xD2", "\xEF\xF0\xE8\xE2\xE5\xF2"}, {"new", "new"});
}

void TestGameReading::theSpellingOfALaterKeyDecidesWhichTextStays()
{
    QFETCH(int, page);
    QFETCH(QByteArrayList, keys);
    QFETCH(QByteArrayList, outcomes);
    CodePage::select(page);
    GameReading::Keys table;
    QByteArrayList found;
    for (qsizetype line = 1; line <= keys.size(); ++line) {
        const QByteArray &key = keys[line - 1];
        const auto conflict = table.add(key, GameReading::hashKey(key), {0, line});
        if (!conflict) {
            found.append("new");
            continue;
        }
        QCOMPARE(conflict->replaced, GameReading::replacesText(key));
        found.append((conflict->replaced ? "replaces " : "ignored ") +
                     QByteArray::number(conflict->earlier.line));
    }
    QCOMPARE(found, outcomes);
}

// Keys the editor's fold would pair and the game does not stay apart, and
// those it pairs stay paired, as more keys are taken, across files.
void TestGameReading::keysTheFoldAloneWouldPairStayApart()
{
    CodePage::select(1251);
    GameReading::Keys keys;
    const QByteArray hello = "\xCF\xD0\xC8\xC2\xC5\xD2_A"; // ПРИВЕТ_A
    QVERIFY(!keys.add(hello, GameReading::hashKey(hello), {0, 4}));
    QByteArrayList more;
    for (int i = 0; i < 5000; ++i)
        more.append("\xC6" + QByteArray::number(i)); // Ж0, Ж1, ...
    for (const QByteArray &key : more)
        QVERIFY(!keys.add(key, GameReading::hashKey(key), {1, 7}));
    const QByteArray lower = "\xEF\xF0\xE8\xE2\xE5\xF2_A"; // привет_A
    QVERIFY(!keys.add(lower, GameReading::hashKey(lower), {2, 8}));
    const QByteArray replacing = "\xCF\xD0\xC8\xC2\xC5\xD2_a";
    auto conflict = keys.add(replacing, GameReading::hashKey(replacing), {2, 9});
    QVERIFY(conflict && conflict->replaced);
    QCOMPARE(conflict->earlier.file, 0);
    QCOMPARE(conflict->earlier.line, 4);
    conflict = keys.add(hello, GameReading::hashKey(hello), {3, 1});
    QVERIFY(conflict && !conflict->replaced);
    QCOMPARE(conflict->earlier.file, 2);
    QCOMPARE(conflict->earlier.line, 9);
    QVERIFY(!keys.add("\xE6"
                      "4999",
                      GameReading::hashKey("\xE6"
                                           "4999"),
                      {3, 2})); // ж4999
    conflict = keys.add("\xC6"
                        "4999",
                        GameReading::hashKey("\xC6"
                                             "4999"),
                        {3, 3});
    QVERIFY(conflict);
    QCOMPARE(conflict->earlier.file, 1);
    QCOMPARE(conflict->earlier.line, 7);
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
