// GameMarks: the mark of each entry where the game reads the line a save
// writes for it otherwise than the editor, with `fxt check`'s words for
// it; how the marks follow the table's changes; the keys of the files the
// game reads before the table's (GameFolder); and, side by side with
// `fxt check`'s own checker, random tables saved beside random files.

#include "support/entries.h"

#include "codepage.h"
#include "entrytable.h"
#include "filecontent.h"
#include "fxtchecker.h"
#include "fxtfileset.h"
#include "fxtformat.h"
#include "gamechecker.h"
#include "gamefolder.h"
#include "gamemarks.h"
#include "gamewording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace glossmere;

namespace {

using Mark = GameMarks::Mark;

// Appends each entry in the given order, so the list's order becomes the table's row order, and
// the marks depend on which row comes first. A refused append throws DocumentError, which the
// random test catches around its own appends; this helper does not, so the lists given to it must
// hold no key twice.
void fill(EntryTable &table, const Entries &entries)
{
    for (const Entry &entry : entries)
        table.append(entry.key, entry.text);
}

// Entries written "KEY|text".
Entries parsed(const QByteArrayList &lines)
{
    // Each line here must hold a bar. The key is everything before the first bar and the text is
    // everything after it, so a text may itself hold bars: "K|a|b" gives key "K" and text "a|b".
    // "|text" gives an empty key.
    Entries entries;
    for (const QByteArray &line : lines) {
        const qsizetype bar = line.indexOf('|');
        entries.append({line.first(bar), line.sliced(bar + 1)});
    }
    return entries;
}

// Opening with WriteOnly truncates, so each save of the random test replaces the last one. The
// QVERIFY2 and QCOMPARE here return from this helper only; a failure is still recorded against the
// running test.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

// Tells the long-key warning apart from the others by a fragment of its wording. That warning
// alone only earns a look, while the others lose text. If GameWording rewords it, this fragment
// must follow.
bool isLongKeyWarning(const QString &message)
{
    return message.contains(QStringLiteral(" characters: the game's scripts reach it only by"));
}

// What `fxt check FOLDER` says of the game's reading of one of its files:
// the game's warnings of each line, and the line it stops at (0: none).
// Run as CheckCommand runs it, file after file of the set.
struct Checked
{
    // The target file's warnings, keyed by the line they were found on, in the order the checker
    // gave them.
    QHash<qsizetype, QStringList> warnings;
    // The line the game stops reading at. Zero means it reads the file to its end.
    qsizetype stopLine = 0;
};

// Every file of the set is checked in set order through one shared `keys`, so the keys of earlier
// files reach later ones. Only the findings of the file whose base name is fileName are kept. The
// loop breaks after that file, so files the game reads after it have no say.
Checked checkFolder(const QString &folder, const QString &fileName)
{
    FxtFileSet files(QStringLiteral("check"));
    files.add(folder);
    const QStringList names = files.displayNames();
    GameReading::Keys keys;
    QList<QByteArray> contents;
    Checked checked;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = files.files()[i].name;
        const bool target = QFileInfo(name).fileName() == fileName;
        // Holds the bytes of every file read so far until the loop ends.
        contents.append(FileContent::read(name));
        FxtChecker checker(contents.back());
        // The callback records findings only while the target file is being checked. Findings of
        // the earlier files still feed `keys` but are dropped here.
        GameChecker game(checker.content(), i, names, keys, checker.duplicates(),
                         i == names.size() - 1, true, [&](const Finding &finding) {
                             if (target)
                                 checked.warnings[finding.line].append(finding.message);
                         });
        // The checker first hands each key's hash to prefetch, then passes each line as the editor
        // reads it to take; finish closes the file and fixes stopLine.
        game.reserve(checker.entryBound());
        checker.run([&](std::uint32_t hash) { game.prefetch(hash); },
                    [&](const EditorReading::Line &line) { game.take(line); });
        game.finish();
        // Compares base names only, so a target in a subfolder of the set would also match.
        if (target) {
            checked.stopLine = game.stopLine();
            break;
        }
    }
    return checked;
}

// What the marks of table should be, entry by entry, by `fxt check` of
// the folder once the table is saved in it as fileName.
QList<GameMarks::Finding> expectedFindings(const EntryTable &table, const QString &folder,
                                           const QString &fileName)
{
    // The table is saved over any earlier m.fxt before the check, so the check always sees the
    // table as it is now.
    writeFile(QDir(folder).filePath(fileName), FxtFormat::serialize(table));
    const Checked checked = checkFolder(folder, fileName);
    QList<GameMarks::Finding> findings;
    qsizetype line = FxtFormat::headerLineCount;
    table.forEachEntry([&](QByteArrayView key, QByteArrayView) {
        GameMarks::Finding finding;
        // An entry with no line, such as one with an empty key, keeps the default finding and does
        // not advance the line. A finding is still appended, so the list's indexes stay those of
        // the entries.
        if (FxtFormat::hasLine(key)) {
            ++line;
            // Only lines after the stopping line take notRead. The stopping line itself falls
            // through to its own warnings.
            if (checked.stopLine > 0 && line > checked.stopLine) {
                finding = {Mark::LosesText, GameWording::notRead(checked.stopLine)};
            } else if (const QStringList warnings = checked.warnings.value(line);
                       !warnings.isEmpty()) {
                // A line whose warnings are all long-key warnings is only worth a look. Any other
                // warning loses text. The reasons are joined with newlines in the order the
                // checker found them.
                const bool onlyLong =
                    std::all_of(warnings.begin(), warnings.end(), isLongKeyWarning);
                finding = {onlyLong ? Mark::WorthALook : Mark::LosesText, warnings.join(u'\n')};
            }
        }
        findings.append(finding);
    });
    return findings;
}

// Lets QCOMPARE print a mark's name instead of a number when it fails. "?" covers an int from test
// data that is outside the enum.
const char *markName(Mark mark)
{
    switch (mark) {
    case Mark::None:
        return "None";
    case Mark::WorthALook:
        return "WorthALook";
    case Mark::LosesText:
        return "LosesText";
    }
    return "?";
}

// Random keys and texts of the kinds the game reads otherwise, from a few
// spellings so that keys meet: the same letters in other cases, a key the
// game ends at a tab where another key is the part before it.
class RandomEntries
{
public:
    // Seeded, so each data row replays the same tables and changes, and a failing seed can be run
    // again.
    explicit RandomEntries(quint32 seed) : m_random(seed) {}

    // below gives a value in [0, bound), and chance is true for `percent` of the 100 values
    // below(100) can give.
    int below(int bound) { return int(m_random.bounded(bound)); }
    bool chance(int percent) { return below(100) < percent; }

    QByteArray key()
    {
        // The stems share letters in other cases, such as "A" and "a" or "LONGKEY1" and
        // "LongKey1", so keys meet in the game's reading. Eight-letter stems give long-key
        // warnings.
        static const char *const stems[] = {"A",   "a",        "B",        "b",    "AB",
                                            "aB",  "Ab",       "\xC9",     "\xE9", "KEY",
                                            "key", "LONGKEY1", "LongKey1", "X1"};
        // The tab-led tails make keys the game ends at the tab, so "A\tx" meets the stem "A". The
        // others bring the characters the marks name: "#", "//", control bytes and a vertical tab
        // or form feed.
        static const char *const tails[] = {"\t", "\tx", "\tX",  "\v", "\f1", "#",     "#1",
                                            "//", "/x",  "\x01", ";",  "_2",  "LONGER"};
        QByteArray key = stems[below(int(std::size(stems)))];
        if (chance(30))
            key += tails[below(int(std::size(tails)))];
        // A Ctrl+Z byte, at any place from the front to the end of the key.
        if (chance(1))
            key.insert(below(int(key.size()) + 1), '\x1A');
        if (chance(3))
            key.prepend(chance(50) ? ";" : "\t");
        // One key in a hundred becomes 1 to 300 K's. Such a key is too long for the game and can
        // also make its line too long.
        if (chance(1))
            key = QByteArray(below(300) + 1, 'K');
        return key;
    }

    QByteArray text()
    {
        static const char *const words[] = {"Hello", "there", "#", "a b", "\xE9t\xE9", "//"};
        QByteArray text;
        // Zero to three words, so empty texts occur too.
        const int count = below(4);
        for (int i = 0; i < count; ++i)
            text += QByteArray(i > 0 ? " " : "") + words[below(int(std::size(words)))];
        if (chance(8))
            text.prepend('#');
        // A blank at the end, which the game keeps in the text, as the "blank at the end" row
        // expects.
        if (chance(8))
            text += chance(50) ? " " : "\t";
        if (chance(2))
            text += chance(50) ? "\x1A" : "\x1A end";
        // 200 to 299 x's: with a key and its blank, the line can pass 255 characters and stop the
        // game's reading.
        if (chance(2))
            text += QByteArray(200 + below(100), 'x');
        return text;
    }

    // Lines of a file the game reads before: entries of the same keys,
    // and now and then a comment, a line the editor reads otherwise, a
    // line that stops the game's reading.
    QByteArray file()
    {
        // Zero to eleven lines. In the game's files, key and text are parted by a blank, as in
        // "HELLO from a".
        QByteArray content;
        const int lines = below(12);
        for (int i = 0; i < lines; ++i) {
            if (chance(10))
                content += "# a comment";
            else if (chance(3))
                content += QByteArray(260, 'L');
            else
                content += key() + ' ' + text();
            // Mixes LF and CRLF line ends within one file.
            content += chance(10) ? "\n" : "\r\n";
        }
        return content;
    }

private:
    // A single generator serves every call, so changing the order of calls changes each seed's
    // tables and changes.
    QRandomGenerator m_random;
};

} // namespace

// QTest runs these private slots in the order they are declared. initTestCase runs first.
class TestGameMarks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void marksEachWayTheGameLosesText_data();
    void marksEachWayTheGameLosesText();
    void theLinesAfterTheStoppingLineAreLost();
    void anEarlierFileOfTheFolderGivesTheKey_data();
    void anEarlierFileOfTheFolderGivesTheKey();
    void theFolderSkipsWhatItCannotRead();
    void aChangeMarksTheLinesSharingItsKeyAgain();
    void theMarksFollowEveryKindOfChange_data();
    void theMarksFollowEveryKindOfChange();
    void nextAndPreviousGoRoundTheEnds();
    void aTypedCellIsMarkedAsItWouldBe();
    void countingInSlicesGivesTheCount();
    void agreesWithFxtCheckOnRandomFolders_data();
    void agreesWithFxtCheckOnRandomFolders();

private:
    // Each test that writes files makes its own subfolder here, named by data tag or seed.
    // QTemporaryDir removes the whole tree when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestGameMarks::initTestCase()
{
    // The code page is selected once for the whole run, before any table is built. Every byte key
    // in these tests is read under it.
    CodePage::select(1252);
    QVERIFY(m_dir.isValid());
}

void TestGameMarks::marksEachWayTheGameLosesText_data()
{
    // The entries are written "KEY|text". "entry" is the index of the row whose mark is checked.
    // The mark is stored as an int.
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("reason"); // a part of it

    // With key "K" and its blank, the line becomes 1 + 1 + 300 = 302 characters, as the "too long"
    // row expects.
    const QByteArray longText(300, 'x');
    const auto none = int(Mark::None), look = int(Mark::WorthALook), loses = int(Mark::LosesText);
    QTest::newRow("plain") << QByteArrayList{"HELLO|Hi there"} << 0 << none << QString();
    QTest::newRow("no key, no line") << QByteArrayList{"|text"} << 0 << none << QString();
    // "LONGKEY8" has 8 characters, one more than 7, so it is only worth a look.
    QTest::newRow("long key") << QByteArrayList{"LONGKEY8|x"} << 0 << look
                              << "the key \"LONGKEY8\" is longer than 7 characters";
    QTest::newRow("too long") << QByteArrayList{"K|" + longText} << 0 << loses
                              << "the line is 302 characters long, more than the 255";
    QTest::newRow("Ctrl+Z") << QByteArrayList{"K|a\x1A"
                                              "b"}
                            << 0 << loses << "a Ctrl+Z (\\x1a), the end of the file to the game";
    QTest::newRow("# in key")
        << QByteArrayList{"A#B|x"} << 0 << loses
        << "the key \"A#B\" holds \"#\": the game takes the line for a comment";
    QTest::newRow("// in key") << QByteArrayList{"A//B|x"} << 0 << loses << "holds \"//\"";
    QTest::newRow("tab in key")
        << QByteArrayList{"A\tB|x"} << 0 << loses
        << "holds a tab: the game ends the key there, and reads the key \"A\"";
    QTest::newRow("vertical tab in key")
        << QByteArrayList{"A\vB|x"} << 0 << loses << "a vertical tab";
    QTest::newRow("form feed in key") << QByteArrayList{"A\fB|x"} << 0 << loses << "a form feed";
    QTest::newRow("text starting with #")
        << QByteArrayList{"K|#x"} << 0 << loses << "the text of \"K\" starts with \"#\"";
    QTest::newRow("blank at the end")
        << QByteArrayList{"K|x "} << 0 << loses << "it reads the text of \"K\" as \"x \"";
    QTest::newRow("key the game ended before") << QByteArrayList{"A\tx|1", "A|2"} << 1 << loses
                                               << "the game already has the key \"A\" from line 4: "
                                                  "it keeps that one and ignores this line";
    QTest::newRow("lower case replaces")
        << QByteArrayList{"A\tx|1", "a|2"} << 1 << loses
        << "the game already has the key \"a\" from line 4, but a key with a lower-case letter "
           "replaces its text";
    // The earlier of two lines that share a key carries no mark; only the later one does.
    QTest::newRow("the line before the one that shares a key")
        << QByteArrayList{"A|1", "a\tx|2"} << 0 << none << QString();
    // The game does not pair these two high bytes as one letter in two cases, so they are two keys
    // and neither is marked.
    QTest::newRow("letters the game pairs otherwise")
        << QByteArrayList{"\xC9\tx|1", "\xE9|2"} << 1 << none << QString();
}

// markOf and findingOf must give the same mark. The reason is matched as a fragment, and an empty
// fragment demands an empty reason.
void TestGameMarks::marksEachWayTheGameLosesText()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(int, entry);
    QFETCH(int, mark);
    QFETCH(QString, reason);
    EntryTable table;
    fill(table, parsed(entries));
    GameMarks marks(table);
    QCOMPARE(markName(marks.markOf(entry)), markName(Mark(mark)));
    const GameMarks::Finding finding = marks.findingOf(entry);
    QCOMPARE(markName(finding.mark), markName(Mark(mark)));
    if (reason.isEmpty())
        QCOMPARE(finding.reason, QString());
    else
        QVERIFY2(finding.reason.contains(reason), qPrintable(finding.reason));
}

void TestGameMarks::theLinesAfterTheStoppingLineAreLost()
{
    EntryTable table;
    fill(table, parsed({"A|1", "B|" + QByteArray(300, 'x'), "|no line", "C|3", "D|4"}));
    GameMarks marks(table);
    QCOMPARE(marks.stoppingEntry(), 1);
    QCOMPARE(markName(marks.markOf(0)), "None");
    // Its own entry is lost too.
    QVERIFY2(marks.findingOf(1).reason.endsWith(", and misses the last 3 entries"),
             qPrintable(marks.findingOf(1).reason));
    // The "last 3 entries" missed above are B itself, C and D. Entry 2 has no line and is not
    // counted.
    QCOMPARE(markName(marks.markOf(2)), "None"); // no line
    for (const int entry : {3, 4}) {
        QCOMPARE(markName(marks.markOf(entry)), "LosesText");
        QCOMPARE(marks.findingOf(entry).reason, GameWording::notRead(5));
    }
    // With the deadline already passed, each call counts one slice. It returns true once the count
    // is done, and only then is markedCount filled.
    while (!marks.countSome(std::chrono::steady_clock::now())) {
    }
    QCOMPARE(marks.markedCount(), 3);
}

void TestGameMarks::anEarlierFileOfTheFolderGivesTheKey_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused") << QByteArray("HELLO")
                             << "the game already has the key \"HELLO\" from %1:2: it keeps that "
                                "one and ignores this line";
    QTest::newRow("replacing") << QByteArray("Hello")
                               << "the game already has the key \"Hello\" from %1:2, but a key "
                                  "with a lower-case letter replaces its text: it shows this "
                                  "line's, and that one is lost";
}

void TestGameMarks::anEarlierFileOfTheFolderGivesTheKey()
{
    QFETCH(QByteArray, key);
    QFETCH(QString, reason);
    // One folder for each data row, so the two rows' files do not mix.
    const QString folder = m_dir.filePath(QStringLiteral("earlier-") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(folder));
    // The game reads "a.fxt" before "b.fxt", and "c.fxt" after.
    writeFile(folder + "/a.fxt", "# first\r\nHELLO from a\r\n");
    writeFile(folder + "/c.fxt", "OTHER from c\r\n");
    const QString path = folder + "/b.fxt";
    EntryTable table;
    // The table is never saved. The folder is read from the path b.fxt alone.
    fill(table, {{"OTHER", "here"}, {key, "here"}});
    GameMarks marks(table);
    // Before a folder is set, no other file gives keys, so the entry is not marked.
    QCOMPARE(markName(marks.markOf(1)), "None");
    QSignalSpy changed(&marks, &GameMarks::marksChanged);
    // Setting the folder recounts the marks and emits marksChanged once.
    marks.setFolder(std::make_shared<GameFolder>(path));
    QCOMPARE(changed.count(), 1);
    // The list holds the files up to the table's own file, in native separators. c.fxt, read after
    // it, is left out.
    QCOMPARE(marks.folder()->fileNames(), (QStringList{QDir::toNativeSeparators(folder + "/a.fxt"),
                                                       QDir::toNativeSeparators(path)}));
    // OTHER in c.fxt comes after the table's file, so it does not clash.
    QCOMPARE(markName(marks.markOf(0)), "None");
    QCOMPARE(markName(marks.markOf(1)), "LosesText");
    QCOMPARE(marks.findingOf(1).reason, reason.arg(QDir::toNativeSeparators(folder + "/a.fxt")));
}

void TestGameMarks::theFolderSkipsWhatItCannotRead()
{
    const QString folder = m_dir.filePath(QStringLiteral("unreadable"));
    // b.fxt is made as a folder, so the set skips it.
    QVERIFY(QDir().mkpath(folder + "/b.fxt")); // a folder: no file the game reads
    writeFile(folder + "/a.fxt", "A 1\r\n");
    // A link to nothing: the game would try to read it, and cannot.
    QVERIFY(QFile::link(folder + "/missing", folder + "/aa.fxt"));
    writeFile(folder + "/c.fxt", "C 1\r\n");
    const GameFolder read(folder + "/d.fxt");
    // a.fxt, aa.fxt, c.fxt and d.fxt make four names, with b.fxt skipped. d.fxt is number 3,
    // counting from 0.
    QCOMPARE(read.fileNames().size(), 4);
    QCOMPARE(read.fileNumber(), 3);
    QVERIFY(read.keys().find("A"));
    // File 2 is c.fxt once b.fxt is skipped. The dangling link keeps its place but gives no keys.
    QCOMPARE(read.keys().find("C")->file, 2);
    // The lower-case "c" finds the key written "C", so keys are looked up regardless of case.
    QCOMPARE(read.keys().find("c")->line, 1);
    // A folder that does not exist gives no keys, and the table's file is number 0.
    const GameFolder none(m_dir.filePath(QStringLiteral("no such folder/x.fxt")));
    QVERIFY(none.keys().isEmpty());
    QCOMPARE(none.fileNumber(), 0);
}

// One line's change changes the marks of others: the lines that share the
// key the game reads from it, the lines after one that stops the game.
void TestGameMarks::aChangeMarksTheLinesSharingItsKeyAgain()
{
    EntryTable table;
    // History is enabled before the fill, so undo and redo work and the appends themselves are
    // steps.
    table.history().setEnabled(true);
    fill(table, parsed({"A\tx|1", "B|2", "a|3", "C|4"}));
    GameMarks marks(table);
    QCOMPARE(markName(marks.markOf(2)), "LosesText");
    QSignalSpy changed(&marks, &GameMarks::marksChanged);
    // Entry 2's mark goes because of a change to entry 0: the marks of lines that share a key are
    // recounted, not only the changed line's.
    table.setKey(int(0), QByteArray("D\tx"));
    QCOMPARE(changed.count(), 1); // the window repaints
    QCOMPARE(markName(marks.markOf(2)), "None");
    table.undo();
    QCOMPARE(markName(marks.markOf(2)), "LosesText");
    table.setKey(int(2), QByteArray("e"));
    QCOMPARE(markName(marks.markOf(2)), "None");
    QCOMPARE(markName(marks.markOf(0)), "LosesText"); // a tab in its key still
    table.setKey(int(1), QByteArray("C\tx"));
    QCOMPARE(markName(marks.markOf(3)), "LosesText");
    QVERIFY(marks.findingOf(3).reason.contains("from line 5: it keeps that one"));
    table.setText(int(0), QByteArray(300, 'x'));
    QCOMPARE(marks.stoppingEntry(), 0);
    for (const int entry : {1, 2, 3})
        QCOMPARE(marks.findingOf(entry).reason, GameWording::notRead(4));
    // Undoing the stop brings back entry 1's own mark, from the tab in its key.
    table.undo();
    QCOMPARE(marks.stoppingEntry(), std::nullopt);
    QCOMPARE(markName(marks.markOf(1)), "LosesText");
}

void TestGameMarks::theMarksFollowEveryKindOfChange_data()
{
    // One row for each kind of table change. Each is compared below with a fresh count.
    QTest::addColumn<QString>("change");
    for (const char *change : {"setText", "setKey", "setCells", "deleteRow", "insert", "append",
                               "undo", "redo", "clear"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

// After each kind of change the marks kept are those of the table as it
// is now: the same as a fresh count's.
void TestGameMarks::theMarksFollowEveryKindOfChange()
{
    QFETCH(QString, change);
    EntryTable table;
    table.history().setEnabled(true);
    // The table holds every kind of mark: a tab key, a long key, a replacing key, a "#" text, a
    // stopping line and a refused key.
    fill(table, parsed({"A\tx|1", "LONGKEY8|2", "a|3", "K|#4", "B|" + QByteArray(300, 'x'), "C|6",
                        "c\tx|7", "D|8"}));
    GameMarks marks(table);
    // The count is finished before the change, so the change must update a completed count.
    while (!marks.countSome(std::chrono::steady_clock::now())) {
    }
    // The set and undo leave a step for redo, so the "redo" row has something to redo.
    table.setText(int(3), QByteArray("fine")); // a step for undo and redo
    table.undo();
    if (change == "setText") {
        table.setText(int(4), QByteArray("short now"));
    } else if (change == "setKey") {
        table.setKey(int(0), QByteArray("Z\tx"));
    } else if (change == "setCells") {
        // Three cells are changed in one call. Refused cells are ignored by the error callback.
        table.setCells({{0, EntryTable::KeyColumn, "Q"},
                        {4, EntryTable::TextColumn, "b"},
                        {6, EntryTable::KeyColumn, "D\t"}},
                       [](const EntryTable::CellEdit &, const DocumentError &) {});
    } else if (change == "deleteRow") {
        table.deleteRow(int(4));
        table.deleteRow(int(0));
    } else if (change == "insert") {
        table.setCurrentRow(int(0));
        table.insert("a\ty", "before all");
        table.setCurrentRow(int(5));
        // The 290-character text makes a new stopping line partway down the table.
        table.insert("E", QByteArray(290, 'y'));
    } else if (change == "append") {
        table.setCurrentRow(int(7));
        table.append(QByteArray("d\tz"), QByteArray("at the end"));
    } else if (change == "undo") {
        table.deleteRow(int(0));
        table.undo();
        table.undo();
    } else if (change == "redo") {
        table.undo();
        table.redo();
        table.redo();
    } else if (change == "clear") {
        table.clear();
        fill(table, parsed({"A|1"}));
    }
    // After every change but clear, the kept count stays complete without another count.
    QVERIFY(marks.isCounted() || change == "clear");
    // A count made from nothing over the table as it is now. Both it and the kept marks are
    // counted to the end before they are compared.
    GameMarks fresh(table);
    while (!fresh.countSome(std::chrono::steady_clock::now())) {
    }
    while (!marks.countSome(std::chrono::steady_clock::now())) {
    }
    for (qsizetype entry = 0; entry < table.entryCount(); ++entry) {
        QCOMPARE(markName(marks.markOf(entry)), markName(fresh.markOf(entry)));
        QCOMPARE(marks.findingOf(entry).reason, fresh.findingOf(entry).reason);
    }
    QCOMPARE(marks.markedCount(), fresh.markedCount());
    QCOMPARE(marks.stoppingEntry(), fresh.stoppingEntry());
}

void TestGameMarks::nextAndPreviousGoRoundTheEnds()
{
    EntryTable table;
    // "B#" loses text and "LONGKEY8" is worth a look, so entries 1 and 3 are marked.
    fill(table, parsed({"A|1", "B#|2", "C|3", "LONGKEY8|4", "E|5"}));
    GameMarks marks(table);
    // The search starts after the given entry, so -1 starts before entry 0. Past the last mark it
    // goes round to the first.
    QCOMPARE(marks.nextMarked(-1), 1);
    QCOMPARE(marks.nextMarked(1), 3);
    QCOMPARE(marks.nextMarked(3), 1);
    QCOMPARE(marks.nextMarked(4), 1);
    // entryCount starts the backward search after the last entry.
    QCOMPARE(marks.previousMarked(table.entryCount()), 3);
    QCOMPARE(marks.previousMarked(3), 1);
    QCOMPARE(marks.previousMarked(1), 3);
    QCOMPARE(marks.previousMarked(0), 3);
    table.setKey(int(3), QByteArray("D"));
    // With one mark left, the search from it goes round the table and finds the same entry last.
    QCOMPARE(marks.nextMarked(1), 1); // the only one, found last
    QCOMPARE(marks.previousMarked(1), 1);
    table.setKey(int(1), QByteArray("B"));
    // With no marks, both directions give nullopt.
    QCOMPARE(marks.nextMarked(-1), std::nullopt);
    QCOMPARE(marks.previousMarked(0), std::nullopt);
    EntryTable empty;
    GameMarks none(empty);
    QCOMPARE(none.nextMarked(-1), std::nullopt);
}

void TestGameMarks::aTypedCellIsMarkedAsItWouldBe()
{
    EntryTable table;
    fill(table, parsed({"A\tx|1", "B|2", "C|3"}));
    GameMarks marks(table);
    const GameMarks::Finding typed = marks.typedFinding(1, "a", "2");
    QCOMPARE(markName(typed.mark), "LosesText");
    QVERIFY(typed.reason.contains("the game already has the key \"a\" from line 4"));
    QCOMPARE(markName(marks.typedFinding(1, "B", "two").mark), "None");
    QCOMPARE(markName(marks.typedFinding(2, "C", "# no").mark), "LosesText");
    QCOMPARE(markName(marks.typedFinding(3, "LONGKEY8", "new").mark), "WorthALook");
    // An empty key has no line, so nothing about it is marked.
    QCOMPARE(markName(marks.typedFinding(0, "", "no key").mark), "None");
    // Typing leaves the table and its marks as they were.
    QCOMPARE(markName(marks.markOf(1)), "None");
    const GameMarks::Finding tooLong = marks.typedFinding(0, "A", QByteArray(300, 'x'));
    QVERIFY(tooLong.reason.endsWith(", and misses the last 3 entries"));
    table.setText(int(0), QByteArray(300, 'x'));
    // Once the long text is really in the table, a typed row after it is simply not read.
    QCOMPARE(marks.typedFinding(2, "C", "3").reason, GameWording::notRead(4));
}

void TestGameMarks::countingInSlicesGivesTheCount()
{
    EntryTable table;
    Entries entries;
    // Texts at i = 0, 1000, …, 19000 start with "#", which makes 20 marked entries.
    for (int i = 0; i < 20000; ++i)
        entries.append({"K" + QByteArray::number(i), i % 1000 == 0 ? "#lost" : "kept"});
    fill(table, entries);
    GameMarks marks(table);
    // markedCount is nullopt until the count has gone through the whole table.
    QCOMPARE(marks.markedCount(), std::nullopt);
    int slices = 0;
    while (!marks.countSome(std::chrono::steady_clock::now()))
        ++slices;
    QVERIFY(slices > 0); // a deadline passed ends each slice
    QCOMPARE(marks.markedCount(), 20);
    // The search starts after entry 0, so the next mark found is entry 1000.
    QCOMPARE(marks.nextMarked(0), 1000);
    // The marks must take less than two bytes per entry.
    QVERIFY(marks.memoryUsage() < std::size_t(2 * table.entryCount()));
    table.setText(int(5), QByteArray("#"));
    // A change to a counted table updates the count at once, from 20 to 21, with no further
    // slices.
    QCOMPARE(marks.markedCount(), 21);
}

void TestGameMarks::agreesWithFxtCheckOnRandomFolders_data()
{
    QTest::addColumn<quint32>("seed");
    // Three hundred seeds, one row each.
    for (quint32 seed = 1; seed <= 300; ++seed)
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

// Random tables, each saved as "m.fxt" beside random files the game reads
// before and after it, then changed at random: after each change, the
// marks kept are those `fxt check` of the folder gives the saved file.
void TestGameMarks::agreesWithFxtCheckOnRandomFolders()
{
    QFETCH(quint32, seed);
    RandomEntries random(seed);
    const QString folder = m_dir.filePath(QStringLiteral("random-%1").arg(seed));
    QVERIFY(QDir().mkpath(folder));
    // Zero to two files, e0 and e1, which the game reads before m.fxt. z.fxt comes after it.
    const int earlier = random.below(3);
    for (int i = 0; i < earlier; ++i)
        writeFile(folder + QStringLiteral("/e%1.fxt").arg(i), random.file());
    writeFile(folder + "/z.fxt", random.file());

    EntryTable table;
    table.history().setEnabled(true);
    // One to forty appends. Refused keys leave the table smaller.
    const int size = 1 + random.below(40);
    for (int i = 0; i < size; ++i) {
        try {
            table.append(random.key(), random.text());
        } catch (const DocumentError &) {
            // a key the table has already
        }
    }
    GameMarks marks(table);
    // The folder is read once, before m.fxt exists. The other files never change, so this reading
    // holds for every step.
    marks.setFolder(std::make_shared<GameFolder>(folder + "/m.fxt"));
    // Half the seeds finish the count before the changes and half leave it unfinished, so both
    // ways of keeping marks are checked.
    if (random.chance(50)) {
        while (!marks.countSome(std::chrono::steady_clock::now())) {
        }
    }
    for (int step = 0; step < 8; ++step) {
        if (table.entryCount() > 0) {
            // The row is drawn before the kind of change.
            const qsizetype entry = random.below(int(table.entryCount()));
            try {
                switch (random.below(7)) {
                case 0:
                    table.setText(int(entry), random.text());
                    break;
                case 1:
                    table.setKey(int(entry), random.key());
                    break;
                case 2:
                    table.deleteRow(int(entry));
                    break;
                case 3:
                    table.setCurrentRow(int(entry));
                    table.insert(random.key(), random.text());
                    break;
                case 4:
                    // An undo may also take back one of the setup's appends, since history was on
                    // for them.
                    table.undo();
                    break;
                case 5:
                    table.setCells({{entry, EntryTable::KeyColumn, random.key()},
                                    {entry, EntryTable::TextColumn, random.text()}},
                                   [](const EntryTable::CellEdit &, const DocumentError &) {});
                    break;
                default:
                    table.append(random.key(), random.text());
                    break;
                }
            } catch (const DocumentError &) {
                // refused: the table is as it was
            }
        }
        // Saves the table as m.fxt and checks the folder anew after every step.
        const QList<GameMarks::Finding> expected = expectedFindings(table, folder, "m.fxt");
        qsizetype marked = 0;
        for (qsizetype entry = 0; entry < table.entryCount(); ++entry) {
            const QByteArray where =
                "entry " + QByteArray::number(entry) + " after step " + QByteArray::number(step) +
                ": " +
                toString({table.keyOf(entry).toByteArray(), table.textOf(entry).toByteArray()});
            const GameMarks::Finding finding = marks.findingOf(entry);
            // The reasons are compared first, so a failure prints both texts.
            QVERIFY2(finding.reason == expected[entry].reason,
                     qPrintable(where + "\n  marks: " + finding.reason.toUtf8() +
                                "\n  check: " + expected[entry].reason.toUtf8()));
            QVERIFY2(finding.mark == expected[entry].mark, where);
            QVERIFY2(marks.markOf(entry) == expected[entry].mark, where);
            // Entries that are worth a look count as marked too.
            marked += expected[entry].mark != Mark::None ? 1 : 0;
        }
        // Counting to the end must give the same total as the checker's marked entries.
        while (!marks.countSome(std::chrono::steady_clock::now())) {
        }
        QCOMPARE(marks.markedCount(), marked);
    }
}

QTEST_GUILESS_MAIN(TestGameMarks)
#include "tst_gamemarks.moc"
