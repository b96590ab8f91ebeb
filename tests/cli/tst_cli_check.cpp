// fxt check: every problem of a file, at its line, what the editor makes
// of the file (the reader of the document core is run on the same files to
// hold fxt to it), and what the game makes of it, alone and with the other
// files of a set.

#include "support/fxtrun.h"
#include "systemtexts.h"

#include "documenterror.h"
#include "entrytable.h"
#include "fxtformat.h"
#include "fxtlinescanner.h"
#include "fxtreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace glossmere;

namespace {

// The expected standard error of "fxt check t.fxt": each of lines after "t.fxt:".
QByteArray findingsOf(const QStringList &lines)
{
    QByteArray err;
    for (const QString &line : lines)
        err += "t.fxt:" + line.toUtf8() + '\n';
    return err;
}

// The exit status of a check whose standard error is err: notes are no
// problems.
int statusOf(const QByteArray &err)
{
    // An error or warning gives 1; a list of notes only, or none, gives 0.
    return err.contains(": error: ") || err.contains(": warning: ") ? 1 : 0;
}

// A line of length characters: a key and a text of x.
QByteArray lineOf(qsizetype length)
{
    // "B " takes two characters, so length must be at least 2; lineOf(255) is 255 bytes, without a
    // line break.
    return "B " + QByteArray(length - 2, 'x');
}

QByteArray native(const QByteArray &path)
{
    // fxt prints paths with the platform's separators, so the expected text/A.fxt is converted the
    // same way.
    return QDir::toNativeSeparators(QString::fromUtf8(path)).toUtf8();
}

// How many entries the lines before line number of content hold, by the
// core's scanner and line parser.
qsizetype entriesBefore(const QByteArray &content, qsizetype number)
{
    qsizetype entries = 0;
    FxtLineScanner scanner(content);
    FxtLineScanner::Line raw;
    // Stops at the first line numbered number or later; only lines parsed as entries count, so
    // comments and empty lines add nothing.
    while (scanner.next(raw) && raw.number < number) {
        if (FxtFormat::parse(content, raw.start, raw.end).kind == FxtFormat::Line::Entry)
            ++entries;
    }
    return entries;
}

} // namespace

// Runs fxt check on fixture files and compares its findings on standard error, its summaries on
// standard output and its exit status.
class TestCliCheck : public QObject
{
    Q_OBJECT

private slots:
    void reportsEveryProblemAtItsLine_data();
    void reportsEveryProblemAtItsLine();
    void reportsWhatTheGameReadsOtherwise_data();
    void reportsWhatTheGameReadsOtherwise();
    void readsASetInTheGamesOrder_data();
    void readsASetInTheGamesOrder();
    void tellsWhichTextOfASetTheGameShows_data();
    void tellsWhichTextOfASetTheGameShows();
    void setsThatCannotBeCheckedAsNamed_data();
    void setsThatCannotBeCheckedAsNamed();
    void aFileOfAFolderThatCannotBeRead();
    void aFolderThatCannotBeRead();
    void agreesWithTheEditorsReader_data();
    void agreesWithTheEditorsReader();
    void checksEveryFileAndSummarisesEach();
    void namesAndKeysAreShownAsTheyAre();
    void inputsThatCannotBeRead_data();
    void inputsThatCannotBeRead();
    void unreadableFile();
    void standardInputThatCannotBeRead();
};

void TestCliCheck::reportsEveryProblemAtItsLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("findings");
    QTest::addColumn<QByteArray>("summary");
    const QByteArray h = savedHeader; // lines 1 to 3
    const QString header =
        QStringLiteral("1: note: the file does not start with the Glossmere header: "
                       "the next save writes it");
    // Appended to each duplicate-key error.
    const QString unique = QStringLiteral(" (keys are unique ignoring case)");
    // %1 is the line of the first spelling, whose text the game keeps.
    const QString readsOn = QStringLiteral(
        ": warning: the game reads on: it keeps the text of line %1 for this key and ignores this "
        "line");
    const QString replaces = QStringLiteral(
        ": warning: the game reads on: a key with a lower-case letter replaces the text of line %1 "
        "for this key: it shows this line's, and that one is lost");

    // High bytes in a text give no finding.
    QTest::newRow("formatted") << h + "A 1\r\nB two words\r\nC \x80\xFF\r\n"
                               << QStringList{} << QByteArray("t.fxt: 3 entries, no problems");
    QTest::newRow("each duplicate against the first use")
        << h + "Key1 x\r\nKEY2 y\r\nkey1 z\r\nKEY1 w\r\n"
        << QStringList{"6: error: the key \"key1\" is already used on line 4" + unique,
                       "6" + replaces.arg(4),
                       "7: error: the key \"KEY1\" is already used on line 4" + unique,
                       "7: warning: the game already has the key \"KEY1\" from line 6: it keeps "
                       "that one and ignores this line"}
        << QByteArray("t.fxt: 4 entries, 2 errors, 2 warnings; the editor stops reading at line 6");
    // To the game they are four keys: it upper-cases the ASCII letters only.
    QTest::newRow("8-bit letters fold")
        << h + "\xC9T\xC9 a\r\n\xE9t\xE9 b\r\n\x8A\x9F c\r\n\x9A\xFF d\r\n"
        << QStringList{"5: error: the key \"été\" is already used on line 4" + unique,
                       "7: error: the key \"šÿ\" is already used on line 6" + unique}
        << QByteArray("t.fxt: 4 entries, 2 errors, 0 warnings; the editor stops reading at line 5");
    // The two keys differ only in bit 0x20, as an upper- and a lower-case letter would, yet
    // neither is taken for a duplicate.
    QTest::newRow("the multiplication sign is no letter")
        << h + "\xD7 a\r\n\xF7 b\r\n"
        << QStringList{} << QByteArray("t.fxt: 2 entries, no problems");
    QTest::newRow("key cut at equals, then a duplicate")
        << h + "A 1\r\nA=B 2\r\n"
        << QStringList{"5: error: the key \"A\" is already used on line 4" + unique,
                       "5: warning: the key \"A=B\" holds \"=\": it is read as the key \"A\" with "
                       "the text \"B=2\"",
                       "5: warning: the game reads this line as the key \"A=B\" with the text "
                       "\"2\""}
        << QByteArray("t.fxt: 2 entries, 1 error, 2 warnings; the editor stops reading at line 5");
    // Without a blank the editor still reads an entry, the key A, while the game reads none.
    QTest::newRow("equals without a blank")
        << h + "A=B\r\n"
        << QStringList{"4: warning: the key \"A=B\" holds \"=\": it is read as the key \"A\" with "
                       "the text \"B=\"",
                       "4: warning: the line has no blank: the game reads nothing from it, and has "
                       "no entry \"A=B\" until the next save writes the line with one"}
        << QByteArray("t.fxt: 1 entry, 0 errors, 2 warnings");
    // Both keys start with =, so both entries are keyless to the editor, yet no duplicate is
    // reported between them.
    QTest::newRow("key starting with equals")
        << h + "=X y\r\n=Z w\r\n"
        << QStringList{"4: warning: the key \"=X\" starts with \"=\": the entry has no key, and "
                       "the next save drops it",
                       "4: warning: the game reads this line as the key \"=X\" with the text \"y\"",
                       "5: warning: the key \"=Z\" starts with \"=\": the entry has no key, and "
                       "the next save drops it",
                       "5: warning: the game reads this line as the key \"=Z\" with the text \"w\""}
        << QByteArray("t.fxt: 2 entries, 0 errors, 4 warnings");
    QTest::newRow("NUL byte: nothing after it is read")
        << h + QByteArray("A 1\r\nB 2\0tail\r\nA 3\r\nC", 21)
        << QStringList{"5: error: a NUL byte: the editor reads nothing after it"}
        << QByteArray("t.fxt: 2 entries, 1 error, 0 warnings; the editor stops reading at line 5");
    QTest::newRow("NUL byte after a line break")
        << h + QByteArray("A 1\r\n\0", 6)
        << QStringList{"5: error: a NUL byte: the editor reads nothing after it"}
        << QByteArray("t.fxt: 1 entry, 1 error, 0 warnings; the editor stops reading at line 5");
    QTest::newRow("duplicate, then NUL byte")
        << h + QByteArray("A 1\r\na 2\r\n\0", 13)
        << QStringList{"5: error: the key \"a\" is already used on line 4" + unique,
                       "5" + replaces.arg(4),
                       "6: error: a NUL byte: the editor reads nothing after it"}
        << QByteArray("t.fxt: 2 entries, 2 errors, 1 warning; the editor stops reading at line 5");
    // The three mark bytes start the header's first line, so the header is not recognised, and its
    // comment line and empty line each get a note.
    QTest::newRow("byte-order mark of a UTF-8 file")
        << "\xEF\xBB\xBF" + h + "A 1\r\n"
        << QStringList{header,
                       "1: warning: the file starts with a UTF-8 byte-order mark: it becomes part "
                       "of the first key, \"ï»¿#\"",
                       "1: warning: the key \"ï»¿#\" holds \"#\": the game takes the line for a "
                       "comment, and has no entry \"ï»¿#\"",
                       "2: note: the next save drops this comment",
                       "3: note: the next save drops this empty line"}
        << QByteArray("t.fxt: 2 entries, 0 errors, 2 warnings, 3 notes");
    // The editor trims the blank and tab at the end of the text; the game keeps them, shown
    // escaped as \t.
    QTest::newRow("trailing blanks of a text")
        << h + "KEY Hello \t\r\n"
        << QStringList{"4: note: blanks at the end of the line are trimmed: the text is read as "
                       "\"Hello\"",
                       "4: warning: the game keeps the end of the line that the editor trims: it "
                       "reads the text of \"KEY\" as \"Hello \\t\""}
        << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning, 1 note");
    // The one blank a save writes after a key with an empty text is no trimming: only the empty
    // text is reported.
    QTest::newRow("the blank a save writes after an empty text")
        << h + "KEY \r\n"
        << QStringList{"4: warning: the text of \"KEY\" is empty"}
        << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning");
    QTest::newRow("more blanks after an empty text")
        << h + "KEY \t\r\nOTHER\r\n"
        << QStringList{"4: warning: the text of \"KEY\" is empty",
                       "4: note: blanks at the end of the line are trimmed",
                       "4: warning: the game keeps the end of the line that the editor trims: it "
                       "reads the text of \"KEY\" as \"\\t\"",
                       "5: warning: the text of \"OTHER\" is empty",
                       "5: warning: the line has no blank: the game reads nothing from it, and has "
                       "no entry \"OTHER\" until the next save writes the line with one"}
        << QByteArray("t.fxt: 2 entries, 0 errors, 4 warnings, 1 note");
    // The editor trims the leading blank and tab and reads KEY; the game finds no key at all.
    QTest::newRow("leading blanks")
        << h + " \tKEY  spaced text\r\n"
        << QStringList{"4: note: blanks at the start of the line are trimmed",
                       "4: warning: the line starts with a blank: the game reads it as an entry "
                       "without a key, and has no entry \"KEY\""}
        << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning, 1 note");
    // A tab does not separate for the editor, so its key runs to the first blank; the game ends
    // the key at the tab.
    QTest::newRow("a tab does not separate key and text")
        << h + "KEY\tHello there\r\n"
        << QStringList{"4: warning: the key \"KEY\\tHello\" holds a control character: only a "
                       "blank separates the "
                       "key from the text",
                       "4: warning: the key \"KEY\\tHello\" holds a tab: the game ends the key "
                       "there, and reads the key \"KEY\" with the text \"Hello there\""}
        << QByteArray("t.fxt: 1 entry, 0 errors, 2 warnings");
    // The editor drops ; and # comments and blank-only lines on save; the game does not take ; for
    // a comment, so that line is an entry to it.
    QTest::newRow("comments and empty lines after the header")
        << h + "; note\r\nA 1\r\n\r\n \t\r\n# more\r\n"
        << QStringList{"4: note: the next save drops this comment",
                       "4: warning: the game takes no \";\" for a comment: it reads this line as "
                       "the key \";\" with the text \"note\"",
                       "6: note: the next save drops this empty line",
                       "7: note: the next save drops this empty line",
                       "8: note: the next save drops this comment"}
        << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning, 4 notes");
    // What only a save changes fails no script that checks a mod.
    QTest::newRow("a clean file written by hand")
        << QByteArray("A 1\nB 2\n")
        << QStringList{header, "1: note: the line ends with LF: the next save ends every line "
                               "with CR LF"}
        << QByteArray("t.fxt: 2 entries, no problems, 2 notes");
    // Without a header the file gets only the header note.
    QTest::newRow("no header") << QByteArray("A 1\r\n") << QStringList{header}
                               << QByteArray("t.fxt: 1 entry, no problems, 1 note");
    // A # comment on the first line is not the Glossmere header; it and the empty line after it
    // are dropped on save.
    QTest::newRow("someone else's header")
        << QByteArray("# Made by hand\r\n\r\nA 1\r\n")
        << QStringList{header, "1: note: the next save drops this comment",
                       "2: note: the next save drops this empty line"}
        << QByteArray("t.fxt: 1 entry, no problems, 3 notes");
    // Even an empty file gets the header note and counts 0 entries.
    QTest::newRow("empty file") << QByteArray() << QStringList{header}
                                << QByteArray("t.fxt: 0 entries, no problems, 1 note");
    // The header with LF breaks is still recognised; the LF note is given once, at the first LF
    // line.
    QTest::newRow("header with LF breaks") << QByteArray(h).replace("\r\n", "\n") + "A 1\nB 2\n"
                                           << QStringList{"1: note: the line ends with LF: the "
                                                          "next save ends every line with CR LF"}
                                           << QByteArray("t.fxt: 2 entries, no problems, 1 note");
    // Lone CRs make three lines for the editor and one for the game; the CR note comes once, and
    // the last line's missing break gets its own note.
    QTest::newRow("CR breaks, last line without a break")
        << h + "A 1\rB 2\rC 3"
        << QStringList{"4: note: the line ends with CR: the next save ends every line with CR "
                       "LF",
                       "4: warning: the game takes no lone CR for a line break: to it, lines 4 to "
                       "6 "
                       "are one line, the key \"A\" with the text \"1\\rB 2\\rC 3\"",
                       "6: note: the last line has no line break: the next save ends it with CR "
                       "LF"}
        << QByteArray("t.fxt: 3 entries, 0 errors, 1 warning, 2 notes");
    QTest::newRow("LF CR is two breaks")
        << h + "A 1\n\rB 2\r\n"
        << QStringList{"4: note: the line ends with LF: the next save ends every line with CR "
                       "LF",
                       "5: note: the next save drops this empty line",
                       "5: note: the line ends with CR: the next save ends every line with CR "
                       "LF",
                       "5: warning: the game takes no lone CR for a line break: to it, lines 5 to "
                       "6 "
                       "are one line, an entry without a key"}
        << QByteArray("t.fxt: 2 entries, 0 errors, 1 warning, 3 notes");
    QTest::newRow("quotes and controls are shown escaped")
        << h + "A\"\\\x01 x\r\nA\"\\\x01 y\r\n"
        << QStringList{"4: warning: the key \"A\\\"\\\\\\x01\" holds a control character: only a "
                       "blank "
                       "separates the key from the text",
                       "5: error: the key \"A\\\"\\\\\\x01\" is already used on line 4" + unique,
                       "5: warning: the key \"A\\\"\\\\\\x01\" holds a control character: only a "
                       "blank "
                       "separates the key from the text",
                       "5" + readsOn.arg(4)}
        << QByteArray("t.fxt: 2 entries, 1 error, 3 warnings; the editor stops reading at line 5");
}

// Standard error holds the findings as FILE:LINE: severity: message, in the
// order of the lines; standard output the summary.
void TestCliCheck::reportsEveryProblemAtItsLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, findings);
    QFETCH(QByteArray, summary);
    Fixtures fixtures;
    fixtures.add(QStringLiteral("t.fxt"), content);
    const FxtRun run = fixtures.run({"check", "t.fxt"});
    QCOMPARE(run.err, findingsOf(findings));
    QCOMPARE(run.out, summary + '\n');
    // The expected exit status follows from the expected findings alone.
    QCOMPARE(run.exitCode, statusOf(findingsOf(findings)));
    // check leaves the file it reads unchanged.
    QCOMPARE(fixtures.content(QStringLiteral("t.fxt")), content);
}

void TestCliCheck::reportsWhatTheGameReadsOtherwise_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("findings");
    QTest::addColumn<QByteArray>("summary");
    const QByteArray h = savedHeader; // lines 1 to 3
    const QByteArray hLf = QByteArray(savedHeader).replace("\r\n", "\n");
    const QString lf =
        QStringLiteral("1: note: the line ends with LF: the next save ends every line with CR LF");
    const QString unique = QStringLiteral(" (keys are unique ignoring case)");
    // %1 is the line's length, %2 how many entries from that line on the game misses.
    const QString tooLong =
        QStringLiteral("warning: the line is %1 characters long, more than the 255 the game "
                       "reads: it stops reading the file here, and misses the last %2");

    // # and // inside a text do not make the line a comment.
    QTest::newRow("the game reads what the editor reads")
        << QStringList{} << h + "MSN1 Get in the car!\r\nMSN_2 No. 1 #hit, a//b\r\n"
        << QStringList{} << QByteArray("t.fxt: 2 entries, no problems");
    // 255 characters, the most the game reads, gives no finding.
    QTest::newRow("a line of 255 characters, CR LF")
        << QStringList{} << h + lineOf(255) + "\r\n"
        << QStringList{} << QByteArray("t.fxt: 1 entry, no problems");
    // The LF is not counted either: the line is still 255 characters.
    QTest::newRow("a line of 255 characters, LF")
        << QStringList{} << hLf + lineOf(255) + "\n"
        << QStringList{lf} << QByteArray("t.fxt: 1 entry, no problems, 1 note");
    QTest::newRow("a line of 256 characters, CR LF")
        << QStringList{} << h + "A 1\r\n" + lineOf(256) + "\r\nC 3\r\nD 4\r\n"
        << QStringList{"5: " + tooLong.arg(256).arg("3 entries")}
        << QByteArray("t.fxt: 4 entries, 0 errors, 1 warning; the game stops at line 5");
    QTest::newRow("a line of 256 characters, LF")
        << QStringList{} << hLf + lineOf(256) + "\nC 3\n"
        << QStringList{lf, "4: " + tooLong.arg(256).arg("2 entries")}
        << QByteArray("t.fxt: 2 entries, 0 errors, 1 warning, 1 note; the game stops at line 4");
    // # plus a blank plus 300 x is 302 characters; a comment holds no entry, so none is lost.
    QTest::newRow("a comment too long, last")
        << QStringList{} << h + "A 1\r\n# " + QByteArray(300, 'x') + "\r\n"
        << QStringList{"5: note: the next save drops this comment",
                       "5: warning: the line is 302 characters long, more than the 255 the game "
                       "reads: it stops reading the file here (no entry is lost)"}
        << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning, 1 note; the game stops at line 5");
    // Once the game joins the lines at the lone CR they are 152 + 1 + 152 = 305 characters, the CR
    // counted, and both entries are missed.
    QTest::newRow("lines a lone CR joins, too long together")
        << QStringList{} << h + "A " + QByteArray(150, 'a') + "\rB " + QByteArray(150, 'b') + "\r\n"
        << QStringList{"4: note: the line ends with CR: the next save ends every line with CR LF",
                       "4: warning: the game takes no lone CR for a line break: to it, lines 4 to "
                       "5 "
                       "are one line of 305 characters, more than the 255 the game reads: it stops "
                       "reading the file here, and misses the last 2 entries"}
        << QByteArray("t.fxt: 2 entries, 0 errors, 1 warning, 1 note; the game stops at line 4");
    // A # anywhere in the key makes the game take the whole line for a comment.
    QTest::newRow("# in a key")
        << QStringList{} << h + "AB#C text\r\n"
        << QStringList{"4: warning: the key \"AB#C\" holds \"#\": the game takes the line for a "
                       "comment, and has no entry \"AB#C\""}
        << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning");
    // So does // anywhere in the key.
    QTest::newRow("// in a key")
        << QStringList{} << h + "HTTP://X text\r\n"
        << QStringList{"4: warning: the key \"HTTP://X\" holds \"//\": the game takes the line for "
                       "a comment, and has no entry \"HTTP://X\""}
        << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning");
    // A vertical tab, shown as \x0b, is treated as the tab is.
    QTest::newRow("a vertical tab in a key")
        << QStringList{} << h + "KEY\vHello there\r\n"
        << QStringList{"4: warning: the key \"KEY\\x0bHello\" holds a control character: only a "
                       "blank separates the key from the text",
                       "4: warning: the key \"KEY\\x0bHello\" holds a vertical tab: the game ends "
                       "the key there, and reads the key \"KEY\" with the text \"Hello there\""}
        << QByteArray("t.fxt: 1 entry, 0 errors, 2 warnings");
    // The editor trims the leading tab; the game reads a keyless entry.
    QTest::newRow("a line starting with a tab")
        << QStringList{} << h + "\tKEY text\r\n"
        << QStringList{"4: note: blanks at the start of the line are trimmed",
                       "4: warning: the line starts with a tab: the game reads it as an entry "
                       "without a key, and has no entry \"KEY\""}
        << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning, 1 note");
    // The text, not the line, is what the game reads as empty here.
    QTest::newRow("a text starting with #") << QStringList{} << h + "KEY #1 in the charts\r\n"
                                            << QStringList{"4: warning: the text of \"KEY\" starts "
                                                           "with \"#\": the game reads it as empty"}
                                            << QByteArray("t.fxt: 1 entry, 0 errors, 1 warning");
    // INTRO_12 is 8 characters, INTRO_1 is 7: only the first gets the warning.
    const QByteArray longKeys = h + "INTRO_12 Hello\r\nINTRO_1 Hi\r\n";
    QTest::newRow("a key longer than 7 characters")
        << QStringList{} << longKeys
        << QStringList{"4: warning: the key \"INTRO_12\" is longer than 7 characters: the game's "
                       "scripts reach it only by the commands that take long labels"}
        << QByteArray("t.fxt: 2 entries, 0 errors, 1 warning");
    // --no-long-keys drops that warning.
    QTest::newRow("long keys left out")
        << QStringList{"--no-long-keys"} << longKeys << QStringList{}
        << QByteArray("t.fxt: 2 entries, no problems");
    // The editor reads the keys A\tB and A, two keys; the game cuts the first at the tab and so
    // meets A twice.
    QTest::newRow("a key the game has twice, the editor once")
        << QStringList{} << h + "A\tB 1\r\nA 2\r\n"
        << QStringList{"4: warning: the key \"A\\tB\" holds a control character: only a blank "
                       "separates the key from the text",
                       "4: warning: the key \"A\\tB\" holds a tab: the game ends the key there, "
                       "and "
                       "reads the key \"A\" with the text \"B 1\"",
                       "5: warning: the game already has the key \"A\" from line 4: it keeps that "
                       "one and ignores this line"}
        << QByteArray("t.fxt: 2 entries, 0 errors, 3 warnings");
    // The game takes keys where the editor does not, and not where it does.
    QTest::newRow("keys of the game and of the editor, mixed")
        << QStringList{} << h + "A 1\r\n B x\r\na 2\r\nB 3\r\n; c\r\n; d\r\n"
        << QStringList{"5: note: blanks at the start of the line are trimmed",
                       "5: warning: the line starts with a blank: the game reads it as an entry "
                       "without a key, and has no entry \"B\"",
                       "6: error: the key \"a\" is already used on line 4" + unique,
                       "6: warning: the game reads on: a key with a lower-case letter replaces the "
                       "text of line 4 for this key: it shows this line's, and that one is lost",
                       "7: error: the key \"B\" is already used on line 5" + unique,
                       "8: note: the next save drops this comment",
                       "8: warning: the game takes no \";\" for a comment: it reads this line as "
                       "the key \";\" with the text \"c\"",
                       "9: note: the next save drops this comment",
                       "9: warning: the game takes no \";\" for a comment: it reads this line as "
                       "the key \";\" with the text \"d\"",
                       "9: warning: the game already has the key \";\" from line 8: it keeps that "
                       "one and ignores this line"}
        << QByteArray("t.fxt: 4 entries, 2 errors, 5 warnings, 3 notes; the editor stops reading "
                      "at line 6");
    // Dotless ı is no ASCII letter: the game leaves it as it is.
    QTest::newRow("Turkish dotless i")
        << QStringList{"--code-page", "1254"}
        << h + "ID 1\r\n\xFD"
               "D 2\r\n"
        << QStringList{} << QByteArray("t.fxt: 2 entries, no problems");
    // Two keys to the game, one to the editor; the third is the first's.
    QTest::newRow("Cyrillic letters in both cases")
        << QStringList{"--code-page", "1251"}
        << h + "\xCF\xD0\xC8\xC2\xC5\xD2 a\r\n\xEF\xF0\xE8\xE2\xE5\xF2 b\r\n"
               "\xCF\xD0\xC8\xC2\xC5\xD2 c\r\n"
        << QStringList{"5: error: the key \"привет\" is already used on line 4" + unique,
                       "6: error: the key \"ПРИВЕТ\" is already used on line 4" + unique,
                       "6: warning: the game reads on: it keeps the text of line 4 for this key "
                       "and ignores this line"}
        << QByteArray("t.fxt: 3 entries, 2 errors, 1 warning; the editor stops reading at line 5");
    // A third spelling conflicts with the text that replaced the first's,
    // alike where the editor's duplicates tell the game's and where the
    // game's keys are indexed (after a ";" comment, a key of the game's).
    const auto thirdSpelling = [&](int first) {
        // first is the first spelling's line; the lower-case one is on first + 1, the third on
        // first + 2.
        const QString line = QString::number(first);
        return QStringList{
            QString::number(first + 1) + ": error: the key \"a\" is already used on line " + line +
                unique,
            QString::number(first + 1) +
                ": warning: the game reads on: a key with a lower-case letter replaces the text of "
                "line " +
                line + " for this key: it shows this line's, and that one is lost",
            QString::number(first + 2) + ": error: the key \"A\" is already used on line " + line +
                unique,
            QString::number(first + 2) +
                ": warning: the game already has the key \"A\" from line " +
                QString::number(first + 1) + ": it keeps that one and ignores this line"};
    };
    QTest::newRow("a third spelling")
        << QStringList{} << h + "A 1\r\na 2\r\nA 3\r\n"
        << thirdSpelling(4)
        << QByteArray("t.fxt: 3 entries, 2 errors, 2 warnings; the editor stops reading at line 5");
    QTest::newRow("a third spelling, the game's keys indexed")
        << QStringList{} << h + "; c\r\nA 1\r\na 2\r\nA 3\r\n"
        << QStringList{"4: note: the next save drops this comment",
                       "4: warning: the game takes no \";\" for a comment: it reads this line as "
                       "the key \";\" with the text \"c\""} +
               thirdSpelling(5)
        << QByteArray("t.fxt: 3 entries, 2 errors, 3 warnings, 1 note; the editor stops reading "
                      "at line 6");
    // A Ctrl+Z ends the file for the game, wherever it is on a line.
    const QString endOfFile =
        QStringLiteral("warning: the line %1 a Ctrl+Z (\\x1a), the end of the file to the game: ");
    // The game reads B up to the Ctrl+Z and misses C and D; the editor reads all four.
    QTest::newRow("a Ctrl+Z mid-file")
        << QStringList{} << h + "A 1\r\nB te\x1Axt\r\nC 3\r\nD 4\r\n"
        << QStringList{"5: " + endOfFile.arg("holds") +
                       "it reads the line up to it as the key \"B\" with the text \"te\", stops "
                       "reading the file there, and misses the last 2 entries"}
        << QByteArray("t.fxt: 4 entries, 0 errors, 1 warning; the game stops at line 5");
    // The editor trims the leading Ctrl+Z as a blank and reads B; the game stops before it.
    QTest::newRow("a Ctrl+Z at a line start")
        << QStringList{}
        << h + "A 1\r\n\x1A"
               "B 2\r\nC 3\r\n"
        << QStringList{"5: note: blanks at the start of the line are trimmed",
                       "5: " + endOfFile.arg("starts with") +
                           "it stops reading the file here, and misses the last 2 entries"}
        << QByteArray("t.fxt: 3 entries, 0 errors, 1 warning, 1 note; the game stops at line 5");
    // The editor trims the Ctrl+Z at the end; nothing follows it, so the game loses no entry.
    QTest::newRow("a Ctrl+Z in the last line")
        << QStringList{} << h + "A 1\r\nB 2\x1A"
        << QStringList{"5: note: blanks at the end of the line are trimmed: the text is read as "
                       "\"2\"",
                       "5: note: the last line has no line break: the next save ends it with CR LF",
                       "5: " + endOfFile.arg("holds") +
                           "it reads the line up to it as the key \"B\" with the text \"2\", stops "
                           "reading the file there (no entry is lost)"}
        << QByteArray("t.fxt: 2 entries, 0 errors, 1 warning, 2 notes; the game stops at line 5");
    // The editor's duplicate after it is none of the game's.
    QTest::newRow("a Ctrl+Z before a key used twice")
        << QStringList{} << h + "A 1\r\n\x1A\r\na 2\r\n"
        << QStringList{"5: note: the next save drops this empty line",
                       "5: " + endOfFile.arg("starts with") +
                           "it stops reading the file here, and misses the last 1 entry",
                       "6: error: the key \"a\" is already used on line 4" + unique}
        << QByteArray("t.fxt: 2 entries, 1 error, 1 warning, 1 note; the game stops at line 5; "
                      "the editor stops reading at line 6");
}

// Each rule of the game's reading in the smallest file that shows it. Its
// warnings count as problems, as the editor's do.
void TestCliCheck::reportsWhatTheGameReadsOtherwise()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, findings);
    QFETCH(QByteArray, summary);
    Fixtures fixtures;
    fixtures.add(QStringLiteral("t.fxt"), content);
    // Options go between check and the file name.
    const FxtRun run = fixtures.run(QStringList{"check"} + options + QStringList{"t.fxt"});
    QCOMPARE(run.err, findingsOf(findings));
    QCOMPARE(run.out, summary + '\n');
    QCOMPARE(run.exitCode, statusOf(findingsOf(findings)));
}

void TestCliCheck::readsASetInTheGamesOrder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QByteArray>("out");
    // The end of the warning when the earlier text stays.
    const QByteArray keeps = ": it keeps that one and ignores this line\n";
    // The end of the warning when a later lower-case key's text replaces the earlier one.
    const QByteArray replaces = ", but a key with a lower-case letter replaces its text: it shows "
                                "this line's, and that one is lost\n";
    // The paths as fxt prints them, with native separators.
    const QByteArray a = native("text/A.fxt"), b = native("text/b.fxt"), c = native("text/c.FXT");

    // From a folder, c.FXT is read in spite of its upper-case extension, while notes.txt and the
    // folder old.fxt are not.
    QTest::newRow("a folder: its .fxt files, in name order")
        << QStringList{"text"}
        << b + ":4: warning: the game already has the key \"msn1\" from " + a + ":4" + replaces +
               c + ":4: warning: the game already has the key \"MSN3\" from " + b + ":5" + keeps
        << a + ": 2 entries, no problems\n" + b + ": 2 entries, 0 errors, 1 warning\n" + c +
               ": 2 entries, 0 errors, 1 warning\n3 files in all: 6 entries, 0 errors, 2 "
               "warnings\n";
    QTest::newRow("files: in the order named")
        << QStringList{"text/c.FXT", "text/A.fxt", "text/b.fxt"}
        << "text/b.fxt:4: warning: the game already has the key \"msn1\" from text/A.fxt:4" +
               replaces +
               "text/b.fxt:5: warning: the game already has the key \"MSN3\" from text/c.FXT:4" +
               keeps
        << QByteArray("text/c.FXT: 2 entries, no problems\ntext/A.fxt: 2 entries, no problems\n"
                      "text/b.fxt: 2 entries, 0 errors, 2 warnings\n"
                      "3 files in all: 6 entries, 0 errors, 2 warnings\n");
    // hand.fxt's notes are no problems: its line says "no problems", and the total counts them as
    // notes.
    QTest::newRow("a file with notes only: counted apart in the set")
        << QStringList{"first.fxt", "hand.fxt"}
        << QByteArray("hand.fxt:1: note: the file does not start with the Glossmere header: the "
                      "next save writes it\n"
                      "hand.fxt:2: note: the next save drops this empty line\n")
        << QByteArray("first.fxt: 1 entry, no problems\nhand.fxt: 1 entry, no problems, 2 notes\n"
                      "2 files in all: 2 entries, no problems, 2 notes\n");
    // first.fxt is read first, so A.fxt's MSN2 is now the later one and is ignored.
    QTest::newRow("a file, then a folder")
        << QStringList{"first.fxt", "text"}
        << a + ":5: warning: the game already has the key \"MSN2\" from first.fxt:4" + keeps + b +
               ":4: warning: the game already has the key \"msn1\" from " + a + ":4" + replaces +
               c + ":4: warning: the game already has the key \"MSN3\" from " + b + ":5" + keeps
        << "first.fxt: 1 entry, no problems\n" + a + ": 2 entries, 0 errors, 1 warning\n" + b +
               ": 2 entries, 0 errors, 1 warning\n" + c +
               ": 2 entries, 0 errors, 1 warning\n4 files in all: 7 entries, 0 errors, 3 "
               "warnings\n";
}

// The game reads a text folder's ".fxt" files (in any case, and no other
// file, nor a folder) in name order into one table: the first of equal keys
// stays, whichever file it is in, but for a later one with a lower-case
// letter, whose text replaces it.
void TestCliCheck::readsASetInTheGamesOrder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, err);
    QFETCH(QByteArray, out);
    Fixtures fixtures;
    // A folder named like a .fxt file, which reading the text folder must skip.
    QVERIFY(QDir(fixtures.path()).mkpath(QStringLiteral("text/old.fxt")));
    fixtures.add(QStringLiteral("text/b.fxt"), savedHeader + "msn1 Steig ein!\r\nMSN3 Fahr.\r\n");
    fixtures.add(QStringLiteral("text/A.fxt"),
                 savedHeader + "MSN1 Get in the car!\r\nMSN2 Follow him.\r\n");
    fixtures.add(QStringLiteral("text/c.FXT"), savedHeader + "MSN3 Drive.\r\nMSN4 Last one.\r\n");
    // notes.txt and old.fxt/d.fxt hold MSN4, which would clash with c.FXT if either were read.
    fixtures.add(QStringLiteral("text/notes.txt"), "MSN4 not a text of the game\r\n");
    fixtures.add(QStringLiteral("text/old.fxt/d.fxt"), savedHeader + "MSN4 neither\r\n");
    fixtures.add(QStringLiteral("first.fxt"), savedHeader + "MSN2 First!\r\n");
    fixtures.add(QStringLiteral("hand.fxt"), "MSN5 By hand.\r\n\r\n");
    const FxtRun run = fixtures.run(QStringList{"check"} + arguments);
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.exitCode, statusOf(err));
}

void TestCliCheck::tellsWhichTextOfASetTheGameShows_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArrayList>("files"); // the lines of mod/a_first.fxt, b_second.fxt, ...
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QByteArray>("out");
    const QByteArray a = native("mod/a_first.fxt"), b = native("mod/b_second.fxt"),
                     c = native("mod/c_third.fxt");
    const QByteArray keeps = ": it keeps that one and ignores this line\n";
    const QByteArray replaces = ", but a key with a lower-case letter replaces its text: it shows "
                                "this line's, and that one is lost\n";
    // Pairs each file's summary with its path in order and adds the total line, e.g. two summaries
    // give "2 files in all: " and the total.
    const auto summaries = [&](const QByteArrayList &files, const QByteArray &total) {
        const QByteArrayList names{a, b, c};
        QByteArray out;
        for (qsizetype i = 0; i < files.size(); ++i)
            out += names[i] + ": " + files[i] + '\n';
        return out + QByteArray::number(files.size()) + " files in all: " + total + '\n';
    };

    // SHARED first, shared later: the lower-case key's text replaces the first.
    QTest::newRow("a later key with a lower-case letter: the later text")
        << QStringList{} << QByteArrayList{"SHARED one", "shared two"}
        << b + ":4: warning: the game already has the key \"shared\" from " + a + ":4" + replaces
        << summaries({"1 entry, no problems", "1 entry, 0 errors, 1 warning"},
                     "2 entries, 0 errors, 1 warning");
    // An upper-case later key leaves the first text in place.
    QTest::newRow("a later key in upper case: the first text")
        << QStringList{} << QByteArrayList{"shared one", "SHARED two"}
        << b + ":4: warning: the game already has the key \"SHARED\" from " + a + ":4" + keeps
        << summaries({"1 entry, no problems", "1 entry, 0 errors, 1 warning"},
                     "2 entries, 0 errors, 1 warning");
    // The third file meets the key of the second, whose text replaced the first's.
    QTest::newRow("a third spelling, against the text that replaced the first")
        << QStringList{} << QByteArrayList{"SHARED one", "shared two", "SHARED three"}
        << b + ":4: warning: the game already has the key \"shared\" from " + a + ":4" + replaces +
               c + ":4: warning: the game already has the key \"SHARED\" from " + b + ":4" + keeps
        << summaries({"1 entry, no problems", "1 entry, 0 errors, 1 warning",
                      "1 entry, 0 errors, 1 warning"},
                     "3 entries, 0 errors, 2 warnings");
    // With code page 1251 the keys differ only in the case of Cyrillic letters, which the game
    // does not fold, so there is no finding.
    QTest::newRow("Cyrillic letters in both cases: two keys")
        << QStringList{"--code-page", "1251"}
        << QByteArrayList{"\xCF\xD0\xC8\xC2\xC5\xD2 a", "\xEF\xF0\xE8\xE2\xE5\xF2 b"}
        << QByteArray()
        << summaries({"1 entry, no problems", "1 entry, no problems"}, "2 entries, no problems");
    // The same Cyrillic letters with A or a: the ASCII letter folds, and the lower-case one
    // replaces the text.
    QTest::newRow("Cyrillic letters with ASCII ones in both cases")
        << QStringList{"--code-page", "1251"}
        << QByteArrayList{"\xCF\xD0\xC8_A a", "\xCF\xD0\xC8_a b"}
        << b + ":4: warning: the game already has the key \"ПРИ_a\" from " + a + ":4" + replaces
        << summaries({"1 entry, no problems", "1 entry, 0 errors, 1 warning"},
                     "2 entries, 0 errors, 1 warning");
    // a_first.fxt's Ctrl+Z hides its B from the game, so b_second.fxt's B meets nothing; the total
    // still counts all 3 entries.
    QTest::newRow("the keys after a Ctrl+Z are not the game's")
        << QStringList{}
        << QByteArrayList{"A 1\r\n\x1A"
                          "B 2",
                          "B 3"}
        << a + ":5: note: blanks at the start of the line are trimmed\n" + a +
               ":5: warning: the line starts with a Ctrl+Z (\\x1a), the end of the file to the "
               "game: it stops reading the file here, and misses the last 1 entry\n"
        << summaries({"2 entries, 0 errors, 1 warning, 1 note; the game stops at line 5",
                      "1 entry, no problems"},
                     "3 entries, 0 errors, 1 warning, 1 note");
}

// Which of two equal keys of a set the game keeps is told at the later one,
// whichever file each is in, with the earlier line whose text is lost or kept.
void TestCliCheck::tellsWhichTextOfASetTheGameShows()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArrayList, files);
    QFETCH(QByteArray, err);
    QFETCH(QByteArray, out);
    Fixtures fixtures;
    QVERIFY(QDir(fixtures.path()).mkpath(QStringLiteral("mod")));
    const QStringList names{"a_first.fxt", "b_second.fxt", "c_third.fxt"};
    for (qsizetype i = 0; i < files.size(); ++i)
        fixtures.add("mod/" + names[i], savedHeader + files[i] + "\r\n");
    const FxtRun run = fixtures.run(QStringList{"check"} + options + QStringList{"mod"});
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.exitCode, statusOf(err));
}

void TestCliCheck::setsThatCannotBeCheckedAsNamed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err"); // %1: the fixtures' folder
    QTest::addColumn<QByteArray>("out");
    const QByteArray tryHelp = "Try \"fxt check --help\" for more information.\n";
    const QByteArray b = native("mod/b.fxt");

    // A folder with no .fxt file is an error, and nothing is checked.
    QTest::newRow("a folder without .fxt files")
        << QStringList{"notes"} << native("fxt: The folder \"%1/notes\" holds no .fxt file.\n")
        << QByteArray();
    // The error comes with the help hint, and the file is checked once.
    QTest::newRow("a file named twice")
        << QStringList{"a.fxt", "a.fxt"}
        << "fxt: \"a.fxt\" is named twice: it is checked once\n" + tryHelp
        << QByteArray("a.fxt: 1 entry, no problems\n");
    // ./a.fxt is the same file as a.fxt, the name given first, which is the one shown.
    QTest::newRow("a file by two names")
        << QStringList{"a.fxt", "./a.fxt"}
        << "fxt: \"./a.fxt\" is the same file as \"a.fxt\": it is checked once, as \"a.fxt\"\n" +
               tryHelp
        << QByteArray("a.fxt: 1 entry, no problems\n");
    // mod/b.fxt keeps its place; the folder then adds only mod/a.fxt.
    QTest::newRow("a file, then its folder")
        << QStringList{QString::fromUtf8(b), "mod"}
        << "fxt: \"" + b + "\" is named twice: it is checked once\n" + tryHelp
        << b + ": 1 entry, no problems\n" + native("mod/a.fxt") +
               ": 1 entry, no problems\n2 files in all: 2 entries, no problems\n";
    // Standard input is read once, under the name <stdin>.
    QTest::newRow("standard input twice")
        << QStringList{"-", "-"}
        << "fxt: \"<stdin>\" is named twice: it is checked once\n" + tryHelp
        << QByteArray("<stdin>: 1 entry, no problems\n");
}

// Each gets an error and exit status 2, and whatever can be checked is
// checked, each file once.
void TestCliCheck::setsThatCannotBeCheckedAsNamed()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, err);
    QFETCH(QByteArray, out);
    Fixtures fixtures;
    QVERIFY(QDir(fixtures.path()).mkpath(QStringLiteral("mod")));
    QVERIFY(QDir(fixtures.path()).mkpath(QStringLiteral("notes")));
    fixtures.add(QStringLiteral("notes/readme.txt"), "A 1\r\n");
    fixtures.add(QStringLiteral("a.fxt"), savedHeader + "A 1\r\n");
    fixtures.add(QStringLiteral("mod/a.fxt"), savedHeader + "A 1\r\n");
    fixtures.add(QStringLiteral("mod/b.fxt"), savedHeader + "B 1\r\n");
    // Standard input holds one entry, for the rows that name -.
    const FxtRun run = fixtures.run(QStringList{"check"} + arguments, savedHeader + "S 1\r\n");
    const QByteArray folder = QDir::toNativeSeparators(fixtures.path()).toUtf8();
    // The %1 in the expected error is filled in with the fixtures' folder as fxt prints it.
    QCOMPARE(run.err, QByteArray(err).replace("%1", folder));
    QCOMPARE(run.out, out);
    // Every row exits with 2, even when each named file is checked.
    QCOMPARE(run.exitCode, 2);
}

// The file that cannot be read is reported; the others are checked as one
// set all the same, and the set's summary says one is missing.
void TestCliCheck::aFileOfAFolderThatCannotBeRead()
{
    Fixtures fixtures;
    QVERIFY(QDir(fixtures.path()).mkpath(QStringLiteral("mod")));
    fixtures.add(QStringLiteral("mod/a.fxt"), savedHeader + "MSN1 Get in!\r\n");
    const QString path = fixtures.add(QStringLiteral("mod/b.fxt"), savedHeader + "MSN2 Go!\r\n");
    fixtures.add(QStringLiteral("mod/c.fxt"), savedHeader + "msn1 Again!\r\n");
    // The expected reason is the one UnreadableFile::reason gives, unless the fallback below
    // replaces it.
    const UnreadableFile unreadable(path);
    QString reason = UnreadableFile::reason();
    if (!unreadable.available()) {
        // A link to nothing cannot be read either, even by root.
        QFile::remove(path);
        // Skips when the link cannot be made or can still be read.
        if (!QFile::link(QStringLiteral("gone.fxt"), path) || QFileInfo(path).isReadable())
            QSKIP(qPrintable(UnreadableFile::unavailableReason()));
        reason = SystemTexts::fileNotFound();
    }
    const FxtRun run = fixtures.run({"check", "mod"});
    // The open error comes first, then c.fxt's warning against a.fxt; b.fxt's MSN2 plays no part.
    QCOMPARE(run.err, "fxt: Cannot open file \"" + QDir::toNativeSeparators(path).toUtf8() +
                          "\". " + reason.toUtf8() + "\n" + native("mod/c.fxt") +
                          ":4: warning: the game already has the key \"msn1\" from " +
                          native("mod/a.fxt") +
                          ":4, but a key with a lower-case letter replaces its text: it shows "
                          "this line's, and that one is lost\n");
    // The total still counts 3 files and notes the one that could not be read.
    QCOMPARE(run.out, native("mod/a.fxt") + ": 1 entry, no problems\n" + native("mod/c.fxt") +
                          ": 1 entry, 0 errors, 1 warning\n"
                          "3 files in all: 2 entries, 0 errors, 1 warning; 1 file could not be "
                          "read\n");
    QCOMPARE(run.exitCode, 2);
}

void TestCliCheck::aFolderThatCannotBeRead()
{
    Fixtures fixtures;
    QVERIFY(QDir(fixtures.path()).mkpath(QStringLiteral("mod")));
    fixtures.add(QStringLiteral("mod/a.fxt"), savedHeader + "A 1\r\n");
    fixtures.add(QStringLiteral("b.fxt"), savedHeader + "B 1\r\n");
    const QString folder = fixtures.filePath(QStringLiteral("mod"));
    // Without the owner's read permission the folder can be entered but not listed.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Checked before the run because root lists it anyway; the skip waits until the permissions
    // are back, so the temporary folder can be removed.
    const bool listable = QFileInfo(folder).isReadable();
    const FxtRun run = fixtures.run({"check", "mod", "b.fxt"});
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (listable)
        QSKIP("the folder can be listed all the same (root lists every folder)");
    QCOMPARE(run.err, "fxt: Cannot read folder \"" + QDir::toNativeSeparators(folder).toUtf8() +
                          "\": its files cannot be listed.\n");
    // b.fxt, named after the folder, is still checked.
    QCOMPARE(run.out, QByteArray("b.fxt: 1 entry, no problems\n"));
    QCOMPARE(run.exitCode, 2);
}

void TestCliCheck::agreesWithTheEditorsReader_data()
{
    addReaderCorpusRows();
}

// On the edge cases the reader is fuzzed from: check finds an error exactly
// when the reader fails, the reader's entries are those before the line
// where check says it stops, and a file read whole has the entries check
// counts.
void TestCliCheck::agreesWithTheEditorsReader()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("the reader's fuzz corpus is missing");
    // fxtrun's readFile: a file that cannot be read gives <missing>, not an empty array.
    const QByteArray content = readFile(path);
    EntryTable table;
    bool readWhole = true;
    try {
        FxtReader::load(content, table, path);
    } catch (const DocumentError &) {
        // The reader stopped partway; the table keeps the entries read before that point, which
        // the comparisons below count.
        readWhole = false;
    }
    // check reads the same bytes from standard input, so its messages name <stdin>.
    const FxtRun run = runFxt(QDir::tempPath(), {"check", "-"}, content);
    QCOMPARE(run.err.contains(": error: "), !readWhole);
    QCOMPARE(run.exitCode, statusOf(run.err));
    const QRegularExpressionMatch summary =
        QRegularExpression(
            QStringLiteral("^<stdin>: (\\d+) entr(y|ies), .*?(stops reading at line (\\d+))?\\n$"))
            .match(QString::fromUtf8(run.out));
    QVERIFY2(summary.hasMatch(), run.out.constData());
    if (readWhole) {
        // A file read whole has as many entries as check counts.
        QCOMPARE(summary.captured(1).toLongLong(), table.entryCount());
    } else if (const qsizetype stop = summary.captured(4).toLongLong();
               run.err.contains(":" + QByteArray::number(stop) + ": error: a NUL byte")) {
        // The part of the line before the NUL byte is read.
        QCOMPARE(entriesBefore(content.first(content.indexOf('\0')), stop + 1), table.entryCount());
    } else {
        // For other errors the reader keeps only the entries on lines before the stop line.
        QCOMPARE(entriesBefore(content, stop), table.entryCount());
    }
}

void TestCliCheck::checksEveryFileAndSummarisesEach()
{
    Fixtures fixtures;
    fixtures.add(QStringLiteral("a.fxt"), savedHeader + "A 1\r\n");
    fixtures.add(QStringLiteral("b.fxt"), savedHeader + "B 1\r\nb 2\r\n");
    // Standard input holds an entry with an empty text, which warns; missing.fxt cannot be opened;
    // b.fxt has a duplicate.
    const FxtRun run =
        fixtures.run({"check", "a.fxt", "-", "missing.fxt", "b.fxt"}, savedHeader + "S \r\n");
    // The missing file has no summary line of its own but is counted in the total.
    QCOMPARE(
        run.out,
        QByteArray("a.fxt: 1 entry, no problems\n"
                   "<stdin>: 1 entry, 0 errors, 1 warning\n"
                   "b.fxt: 2 entries, 1 error, 1 warning; the editor stops reading at line 5\n"
                   "4 files in all: 4 entries, 1 error, 2 warnings; 1 file could not be read\n"));
    // Messages come in the order the files were named.
    QCOMPARE(
        run.err,
        "<stdin>:4: warning: the text of \"S\" is empty\n"
        "fxt: Cannot open file \"" +
            QDir::toNativeSeparators(fixtures.filePath(QStringLiteral("missing.fxt"))).toUtf8() +
            "\". " + SystemTexts::fileNotFound().toUtf8() +
            "\n"
            "b.fxt:5: error: the key \"b\" is already used on line 4 (keys are unique ignoring "
            "case)\n"
            "b.fxt:5: warning: the game reads on: a key with a lower-case letter replaces the text "
            "of line 4 for this key: it shows this line's, and that one is lost\n");
    QCOMPARE(run.exitCode, 2); // a file could not be read: the worst wins
}

// Names and keys go into the messages as they are, whatever they hold.
void TestCliCheck::namesAndKeysAreShownAsTheyAre()
{
    Fixtures fixtures;
    // Names and keys hold %1 and %2, which must come out literally in every message.
    fixtures.add(QStringLiteral("50%1 %2.fxt"), savedHeader + "K%1 a\r\nk%1 b\r\n");
    fixtures.add(QStringLiteral("b %1.fxt"), savedHeader + "K%1 c\r\n");
    const FxtRun run = fixtures.run({"check", "50%1 %2.fxt", "b %1.fxt"});
    QCOMPARE(run.err,
             QByteArray("50%1 %2.fxt:5: error: the key \"k%1\" is already used on line 4 (keys are "
                        "unique ignoring case)\n"
                        "50%1 %2.fxt:5: warning: the game reads on: a key with a lower-case "
                        "letter replaces the text of line 4 for this key: it shows this line's, "
                        "and that one is lost\n"
                        "b %1.fxt:4: warning: the game already has the key \"K%1\" from 50%1 "
                        "%2.fxt:5: it keeps that one and ignores this line\n"));
    QCOMPARE(run.out,
             QByteArray(
                 "50%1 %2.fxt: 2 entries, 1 error, 1 warning; the editor stops reading at line 5\n"
                 "b %1.fxt: 1 entry, 0 errors, 1 warning\n"
                 "2 files in all: 3 entries, 1 error, 2 warnings\n"));
}

void TestCliCheck::inputsThatCannotBeRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("err");
    // The missing file's reason is the system's text for a file that is not found.
    QTest::newRow("missing") << "missing.fxt"
                             << "Cannot open file \"%1\". " + SystemTexts::fileNotFound().toUtf8();
    // A folder is read as the set of its ".fxt" files: an empty one has none.
    QTest::newRow("empty folder") << "folder" << QByteArray("The folder \"%1\" is empty.");
#ifdef Q_OS_LINUX
    // Reading a process's memory from its start fails, even for root.
    QTest::newRow("read error") << "/proc/self/mem"
                                << QByteArray("Cannot read file \"%1\". Input/output error");
#endif
}

void TestCliCheck::inputsThatCannotBeRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, err);
    Fixtures fixtures;
    // The folder for the empty-folder row, made for every row.
    QVERIFY(QDir(fixtures.path()).mkdir(QStringLiteral("folder")));
    const FxtRun run = fixtures.run({"check", name});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // %1 becomes the native absolute path of name within the fixtures; /proc/self/mem, already
    // absolute, stays as it is.
    QCOMPARE(run.err,
             "fxt: " +
                 QString::fromUtf8(err)
                     .arg(QDir::toNativeSeparators(QDir(fixtures.path()).absoluteFilePath(name)))
                     .toUtf8() +
                 '\n');
}

void TestCliCheck::unreadableFile()
{
    Fixtures fixtures;
    const QString path = fixtures.add(QStringLiteral("locked.fxt"), "A 1\r\n");
    // The expected reason comes from UnreadableFile::reason, the same text the folder test uses.
    const UnreadableFile unreadable(path);
    if (!unreadable.available())
        QSKIP(qPrintable(UnreadableFile::unavailableReason()));
    const FxtRun run = fixtures.run({"check", "locked.fxt"});
    // One file that cannot be opened is enough for exit status 2.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, "fxt: Cannot open file \"" + QDir::toNativeSeparators(path).toUtf8() +
                          "\". " + UnreadableFile::reason().toUtf8() + "\n");
}

// Standard input has no path: it is named as in every other message.
void TestCliCheck::standardInputThatCannotBeRead()
{
    if (!hasPosixShell())
        QSKIP("needs a POSIX shell to give fxt a folder as its standard input");
    Fixtures fixtures;
    // "< ." makes the shell open the current folder as standard input, which opens but cannot be
    // read.
    const FxtRun run = runFxtInShell(fixtures.path(), {}, {"check", "-"}, "< .");
    // The reason is the system's text for EISDIR, as strerror gives it on this system.
    QCOMPARE(run.err, "fxt: Cannot read <stdin>. " + QByteArray(std::strerror(EISDIR)) + '\n');
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.exitCode, 2);
}

QTEST_GUILESS_MAIN(TestCliCheck)
#include "tst_cli_check.moc"
