// The commands of the main window, each from its handler, menu item,
// button, key and drop, in scenarios of steps (formsteps.h): what each asks,
// what it does to the document and to the files of a folder. Saving as
// another name, and the reports of failures.

#include "documenterror.h"
#include "documentmessages.h"
#include "entriestext.h"
#include "errorreport.h"
#include "formtest.h"
#include "mainform.h"
#include "savedheader.h"

#include <QDir>
#include <QTest>

using namespace glossmere;

// Holds the data-driven checks of the main window's commands; each private slot pair follows the
// QtTest convention where the _data slot fills a table of rows and the slot of the same name runs
// once for each row.
class TestMainFormCommands : public FormTest
{
    Q_OBJECT

private slots:
    // The first four pairs each take one column holding a whole Scenario, so the running slot only
    // fetches the row and hands it to the form fixture.
    void opening_data();
    void opening();
    void saving_data();
    void saving();
    void closing_data();
    void closing();
    void editingAndControls_data();
    void editingAndControls();
    void saveAsGivesTheFxtExtension_data();
    void saveAsGivesTheFxtExtension();

    // Unlike the scenario pairs, this pair drives ErrorReport on its own, with no window script.
    void errorReportGivesTheSystemsReason_data();
    void errorReportGivesTheSystemsReason();

private:
    // The folders the scenarios start from, and the paths they name.
    static inline const QByteArray ab = "A 1\nB 2\n";
    // Both entries as plain LF lines with no saved header, so a file that was rewritten differs
    // from one left alone.
    static inline const Files doc{{"doc.fxt", ab}};
    // The "$/" prefix names a path in the scenario's folder; Open keeps this name for doc.fxt.
    static inline const QString docName = QStringLiteral("$/doc.fxt");
    // Opening this name fails with cannotOpen but the window keeps the name, so a later save to it
    // fails with cannotCreate.
    static inline const QString gone =
        QStringLiteral("$/gone/doc.fxt"); // in a folder that does not exist
    static inline const Files dup{{"dup.fxt", "A 1\nB 2\na 3\nC 4\n"}};
    // A second file with one entry, X=9, for the rows that open or drop another file after
    // doc.fxt.
    static inline const Files other{{"other.fxt", "X 9\n"}};
    // Both files in one folder, so a row can save doc.fxt and then read other.fxt and check both
    // afterwards.
    static inline const Files docAndOther{{"doc.fxt", ab}, {"other.fxt", "X 9\n"}};
    // An existing notes.fxt, so any save that ends on that name brings the replace question.
    static inline const Files oldNotes{{"notes.fxt", "OLD 1\n"}};
};

// New, Open and a file dropped on the window: what they ask first, what
// they read and what they report.
void TestMainFormCommands::opening_data()
{
    // Each row carries exactly one Scenario; opening() fetches it by this column name and type.
    QTest::addColumn<Scenario>("scenario");
    // Keeps each row to a name and a Scenario; every name must differ within one _data slot.
    auto add = [](const char *name, const Scenario &scenario) { QTest::newRow(name) << scenario; };

    // New
    add("New: unmodified clears at once", {.before = doc,
                                           .answers = {"open:$/doc.fxt"},
                                           .script = "Open New",
                                           .log = {"open dialog"}});
    // A click on a cell other than the current one sets the modified flag, so New asks; No drops
    // the change and the window ends with no name or entries expected.
    add("New: modified asks, No discards", {.before = doc,
                                            .answers = {"open:$/doc.fxt", "ask:no"},
                                            .script = "Open click:2,1 New",
                                            .log = {"open dialog", "ask"}});
    // After click:2,1, typing x replaces B's text 2; Yes writes doc.fxt as savedHeader followed by
    // CRLF lines before New clears the window.
    add("New: Yes saves the named document first",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "ask:yes"},
         .script = "Open click:2,1 type:x New",
         .log = {"open dialog", "ask"},
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}}});
    // With no name, Yes leads to the save dialog; the answer new.txt is written as new.fxt, and K1
    // with an empty text becomes the line "K1 " with a trailing space.
    add("New: Yes on an untitled document runs Save As",
        {.answers = {"ask:yes", "save:$/new.txt"},
         .script = "click:1,0 type:K1 New",
         .log = {"ask", "save dialog"},
         .after = Files{{"new.fxt", savedHeader + "K1 \r\n"}}});
    // The cancelled save dialog stops New: the document stays untitled and modified, with its one
    // entry K1.
    add("New: Yes, Save As cancelled: New does not go on", {.answers = {"ask:yes", "save:cancel"},
                                                            .script = "click:1,0 type:K1 New",
                                                            .log = {"ask", "save dialog"},
                                                            .modified = true,
                                                            .entries = "K1="});
    // The chosen "$/notes" becomes notes.fxt, which oldNotes already holds, so the replace
    // question comes; No writes nothing and New stops.
    add("New: Yes, Save As not allowed to replace: New does not go on",
        {.before = oldNotes,
         .answers = {"ask:yes", "save:$/notes", "replace:no"},
         .script = "click:1,0 type:K1 New",
         .log = {"ask", "save dialog", "replace? $/notes.fxt"},
         .modified = true,
         .entries = "K1="});
    // Yes tries to write to the kept name in the missing folder; cannotCreate stops New, and the
    // name, flag and entry stay.
    add("New: Yes, the save fails: New does not go on",
        {.answers = {"open:" + gone, "ask:yes"},
         .script = "Open click:1,0 type:K1 New",
         .log = {"open dialog", "raised: " + cannotOpen(gone), "ask",
                 "raised: " + cannotCreate(gone)},
         .fileName = gone,
         .modified = true,
         .entries = "K1="});

    // Open
    add("Open reads the file and takes the name as chosen",
        {.before = Files{{"doc.fxt", "; a comment\r\n\r\nA 1\nB two words\n"}},
         .answers = {"open:$/doc.fxt"},
         .script = "Open",
         .log = {"open dialog"},
         .fileName = docName,
         .entries = "A=1|B=two words"});
    // The answers are used in order: doc.fxt for the first dialog, No for the change question,
    // then cancel for the second dialog, which leaves name, entries and flag as they were.
    add("Open: the dialog cancelled changes nothing",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "ask:no", "open:cancel"},
         .script = "Open click:2,1 Open",
         .log = {"open dialog", "ask", "open dialog"},
         .fileName = docName,
         .modified = true,
         .entries = "A=1|B=2"});
    // Yes rewrites doc.fxt with B x, while other.fxt keeps its bytes without the header, because
    // only a save adds it.
    add("Open: Yes saves first, then reads the other file",
        {.before = docAndOther,
         .answers = {"open:$/doc.fxt", "ask:yes", "open:$/other.fxt"},
         .script = "Open click:2,1 type:x Open",
         .log = {"open dialog", "ask", "open dialog"},
         .fileName = "$/other.fxt",
         .entries = "X=9",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}, {"other.fxt", "X 9\n"}}});
    // No drops the x typed into B before other.fxt is read, so the entries come only from
    // other.fxt.
    add("Open: No discards, then reads the other file",
        {.before = docAndOther,
         .answers = {"open:$/doc.fxt", "ask:no", "open:$/other.fxt"},
         .script = "Open click:2,1 type:x Open",
         .log = {"open dialog", "ask", "open dialog"},
         .fileName = "$/other.fxt",
         .entries = "X=9"});
    // Because Save As was cancelled, the open dialog never appears; other.fxt sits in the folder
    // unused.
    add("Open: Yes, Save As cancelled: no open dialog", {.before = other,
                                                         .answers = {"ask:yes", "save:cancel"},
                                                         .script = "click:1,0 type:K1 Open",
                                                         .log = {"ask", "save dialog"},
                                                         .modified = true,
                                                         .entries = "K1="});
    // Open keeps the .txt name and Save writes back to it, so the .fxt extension is added only by
    // Save As; typing z straight after Open replaces A's text 1.
    add("Open: a file without the .fxt extension is saved back under its name",
        {.before = Files{{"notes.txt", "A 1\n"}},
         .answers = {"open:$/notes.txt"},
         .script = "Open type:z Save",
         .log = {"open dialog"},
         .fileName = "$/notes.txt",
         .entries = "A=z",
         .after = Files{{"notes.txt", savedHeader + "A z\r\n"}}});
    // Opening a missing path raises cannotOpen but keeps the name; Save then creates "draft"
    // holding only savedHeader, since there is no entry to write.
    add("Open: a missing file keeps its name as chosen, and Save creates it",
        {.answers = {"open:$/draft"},
         .script = "Open Save",
         .log = {"open dialog", "raised: " + cannotOpen("$/draft")},
         .fileName = "$/draft",
         .after = Files{{"draft", savedHeader}}});
    // The read stops at the duplicate with 2 entries and the name is dropped, so Save goes to the
    // save dialog, which is cancelled here.
    add("Open: a duplicate key ends the read, the document becomes untitled",
        {.before = dup,
         .answers = {"open:$/dup.fxt", "save:cancel"},
         .script = "Open Save",
         .log = {"open dialog",
                 "raised: " + partlyRead(duplicateKey("a"), "line 3; first on line 1", 2),
                 "save dialog"},
         .entries = "A=1|B=2"});
    add("Open: a NUL byte ends the read, Save does not overwrite without asking",
        {.before = Files{{"nulbyte.fxt", QByteArray("A 1\nB 2\0C 3\nD 4\n", 16)}},
         .answers = {"open:$/nulbyte.fxt", "save:$/nulbyte.fxt"},
         .script = "Open Save",
         .log = {"open dialog",
                 "raised: " +
                     partlyReadSaying("File \"$/nulbyte.fxt\" contains a NUL byte; the lines after "
                                      "it were not read",
                                      "line 2",
                                      "The rest of that line and the line after it were not read"),
                 "save dialog", "partly read? $/nulbyte.fxt 2 lines 2 entries"},
         .entries = "A=1|B=2"});
    // In Files a trailing slash marks a folder; the message ends with the system's text for EISDIR
    // and nothing is read, so no name is kept.
    add("Open: a folder cannot be opened and is no name to save to",
        {.before = Files{{"sub.fxt/", {}}},
         .answers = {"open:$/sub.fxt"},
         .script = "Open",
         .log = {"open dialog", "raised: " + nothingRead("Cannot open file \"$/sub.fxt\". " +
                                                         SystemTexts::cRuntime(EISDIR))}});
    // A script word such as Open logs a failure as "raised:", while menu items, buttons and drops
    // show it as "error:" with a full stop added.
    add("Open from the menu reports a missing file with a full stop",
        {.answers = {"open:$/draft"},
         .script = "trigger:OpenFXT2",
         .log = {"open dialog", "error: " + cannotOpen("$/draft") + "."},
         .fileName = "$/draft"});
    // The toolbar's Open shows the duplicate as an error with a full stop and still keeps the two
    // entries read.
    add("Open from the toolbar reports a duplicate key",
        {.before = dup,
         .answers = {"open:$/dup.fxt"},
         .script = "press:ToolButton2",
         .log = {"open dialog",
                 "error: " + partlyRead(duplicateKey("a"), "line 3; first on line 1", 2) + "."},
         .entries = "A=1|B=2"});

    // A file dropped on the window is opened as Open opens the chosen one.
    add("Dropping a file opens it, without the dialog", {.before = docAndOther,
                                                         .answers = {"open:$/doc.fxt"},
                                                         .script = "Open drop:$/other.fxt",
                                                         .log = {"open dialog"},
                                                         .fileName = "$/other.fxt",
                                                         .entries = "X=9"});
    // The drop goes through the change question just as Open does; No discards the x and reads
    // other.fxt.
    add("Dropping a file after a change asks first; No discards it",
        {.before = docAndOther,
         .answers = {"open:$/doc.fxt", "ask:no"},
         .script = "Open click:2,1 type:x drop:$/other.fxt",
         .log = {"open dialog", "ask"},
         .fileName = "$/other.fxt",
         .entries = "X=9"});
    // Yes rewrites doc.fxt first; the drop then reads other.fxt directly, with no second open
    // dialog.
    add("Dropping a file after a change asks first; Yes saves, then reads the dropped file",
        {.before = docAndOther,
         .answers = {"open:$/doc.fxt", "ask:yes"},
         .script = "Open click:2,1 type:x drop:$/other.fxt",
         .log = {"open dialog", "ask"},
         .fileName = "$/other.fxt",
         .entries = "X=9",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}, {"other.fxt", "X 9\n"}}});
    // No Open comes first here: the drop alone reads dup.fxt and stops at the duplicate, just as
    // Open does.
    add("Dropping a file with a duplicate key reports it as Open does",
        {.before = dup,
         .script = "drop:$/dup.fxt",
         .log = {"error: " + partlyRead(duplicateKey("a"), "line 3; first on line 1", 2) + "."},
         .entries = "A=1|B=2"});
    // A dropped path that does not exist keeps its name, as a missing file chosen in the open
    // dialog does.
    add("Dropping a file that is gone reports it as Open does",
        {.script = "drop:$/draft",
         .log = {"error: " + cannotOpen("$/draft") + "."},
         .fileName = "$/draft"});
    // Four drops that open nothing: two paths at once, joined by a bar, a web address, a text and
    // a folder.
    for (const char *refused :
         {"$/doc.fxt|$/other.fxt", "https://example.org/doc.fxt", "text=A_1", "$/folder"}) {
        // The row name comes from the refused drop, so each name differs; the log shows only "drop
        // refused", with no question, and the edited, named document stays as it was.
        add(qPrintable(QStringLiteral("Dropping %1 is refused").arg(QLatin1String(refused))),
            {.before = Files{{"doc.fxt", ab}, {"other.fxt", "X 9\n"}, {"folder/", ""}},
             .answers = {"open:$/doc.fxt"},
             .script = QStringLiteral("Open click:2,1 type:x drop:") + refused,
             .log = {"open dialog", "drop refused"},
             .fileName = docName,
             .modified = true,
             .entries = "A=1|B=x"});
    }

    // Open after a save in place that was killed half way: "X 9" is the
    // new content over the old "A 1", whose copy the save left.
    const Files interrupted{{"doc.fxt", "X 9\nB 2\n"}, {".doc.fxt~0-Ab12Cd", ab}};
    // The question names the file and the copy that the save left beside it.
    const QString interruptedLog = QStringLiteral("interrupted? $/doc.fxt $/.doc.fxt~0-Ab12Cd");
    // Yes copies the old bytes back over doc.fxt and the copy is gone, so the folder afterwards
    // equals doc and the entries read are A and B.
    add("Open: an interrupted save, Yes puts the old content back and opens it",
        {.before = interrupted,
         .answers = {"open:$/doc.fxt", "interrupted:yes"},
         .script = "Open",
         .log = {"open dialog", interruptedLog},
         .fileName = docName,
         .entries = "A=1|B=2",
         .after = doc});
    // No reads the half-written bytes as they are, X=9 then B=2, without touching the copy.
    add("Open: an interrupted save, No opens the file as it is and keeps the copy",
        {.before = interrupted,
         .answers = {"open:$/doc.fxt", "interrupted:no"},
         .script = "Open",
         .log = {"open dialog", interruptedLog},
         .fileName = docName,
         .entries = "X=9|B=2"});
}

// Fetches the row and hands it to the fixture's run, which plays the script against the expected
// fields.
void TestMainFormCommands::opening()
{
    QFETCH(Scenario, scenario);
    // The row's expectations are only in its fields; this slot adds no check of its own.
    m_form->run(scenario);
}

// Save and Save As: what they write, and the questions they ask before
// they write anything.
void TestMainFormCommands::saving_data()
{
    // One Scenario per row, fetched by saving() under this name.
    QTest::addColumn<Scenario>("scenario");
    // Same row helper as in opening_data(); row names must differ within this slot.
    auto add = [](const char *name, const Scenario &scenario) { QTest::newRow(name) << scenario; };

    // Save
    add("Save of an untitled document runs Save As",
        {.answers = {"save:$/out"},
         .script = "click:1,0 type:K1 Save",
         .log = {"save dialog"},
         .fileName = "$/out.fxt",
         .entries = "K1=",
         .after = Files{{"out.fxt", savedHeader + "K1 \r\n"}}});
    // The grid shows the bytes 0xC9, 0x80 and 0xE9 as É, € and é (Windows-1252), and Save writes
    // the same three bytes back, with only LF turned into CRLF.
    add("Save writes the header and CRLF lines, the bytes as read",
        {.before = Files{{"doc.fxt", "A 1\nK\xC9 \x80 \xE9\n"}},
         .answers = {"open:$/doc.fxt"},
         .script = "Open Save",
         .log = {"open dialog"},
         .fileName = docName,
         .entries = QStringLiteral("A=1|K\u00c9=\u20ac \u00e9"),
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nK\xC9 \x80 \xE9\r\n"}}});
    // A named file that no other program changed is written with no question, even though the
    // document is modified.
    add("Save of a named document asks nothing",
        {.before = doc,
         .answers = {"open:$/doc.fxt"},
         .script = "Open click:2,1 type:x Save",
         .log = {"open dialog"},
         .fileName = docName,
         .entries = "A=1|B=x",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}}});
    // Add's blank entry shows in the grid as "=" but gives no line in the file, and Save asks
    // nothing about it.
    add("Save leaves out entries without a key",
        {.before = doc,
         .answers = {"open:$/doc.fxt"},
         .script = "Open Add Save",
         .log = {"open dialog"},
         .fileName = docName,
         .entries = "A=1|B=2|=",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB 2\r\n"}}});
    // Save to the kept name in the missing folder fails with cannotCreate; the flag stays set, so
    // the document still counts as unsaved.
    add("Save: a failing write keeps the modified flag",
        {.answers = {"open:" + gone},
         .script = "Open click:1,0 type:K1 Save",
         .log = {"open dialog", "raised: " + cannotOpen(gone), "raised: " + cannotCreate(gone)},
         .fileName = gone,
         .modified = true,
         .entries = "K1="});
    // The same failing write, started from the toolbar, is shown as an error with a full stop
    // rather than logged as raised.
    add("Save from the toolbar reports a failing write",
        {.answers = {"open:" + gone},
         .script = "Open click:1,0 type:K1 press:ToolButton3",
         .log = {"open dialog", "raised: " + cannotOpen(gone),
                 "error: " + cannotCreate(gone) + "."},
         .fileName = gone,
         .modified = true,
         .entries = "K1="});

    // Save As
    add("Save As: an existing .fxt file is asked about; No writes nothing",
        {.before = oldNotes,
         .answers = {"save:$/notes.txt", "replace:no"},
         .script = "click:1,0 type:K1 SaveAs",
         .log = {"save dialog", "replace? $/notes.fxt"},
         .modified = true,
         .entries = "K1="});
    // Yes replaces the old "OLD 1" with the header and "K1 ", and the name becomes notes.fxt.
    add("Save As: Yes replaces the file", {.before = oldNotes,
                                           .answers = {"save:$/notes.txt", "replace:yes"},
                                           .script = "click:1,0 type:K1 SaveAs",
                                           .log = {"save dialog", "replace? $/notes.fxt"},
                                           .fileName = "$/notes.fxt",
                                           .entries = "K1=",
                                           .after = Files{{"notes.fxt", savedHeader + "K1 \r\n"}}});
    // "$/other" becomes other.fxt, which exists; No leaves doc.fxt as the name and keeps the flag
    // set.
    add("Save As: No keeps the old name",
        {.before = docAndOther,
         .answers = {"open:$/doc.fxt", "save:$/other", "replace:no"},
         .script = "Open click:2,1 SaveAs",
         .log = {"open dialog", "save dialog", "replace? $/other.fxt"},
         .fileName = docName,
         .modified = true,
         .entries = "A=1|B=2"});
    // Only the final name notes.fxt is checked for existence, so the chosen notes.txt brings no
    // question and keeps its "KEEP 1".
    add("Save As: the file chosen is not asked about when its name changes",
        {.before = Files{{"notes.txt", "KEEP 1\n"}},
         .answers = {"save:$/notes.txt"},
         .script = "click:1,0 type:K1 SaveAs",
         .log = {"save dialog"},
         .fileName = "$/notes.fxt",
         .entries = "K1=",
         .after = Files{{"notes.txt", "KEEP 1\n"}, {"notes.fxt", savedHeader + "K1 \r\n"}}});
    // The name moves to the new path even though the write there fails, and the flag stays set.
    add("Save As into a missing folder: reported, the flag stays",
        {.answers = {"save:$/gone/notes"},
         .script = "click:1,0 type:K1 SaveAs",
         .log = {"save dialog", "raised: " + cannotCreate("$/gone/notes.fxt")},
         .fileName = "$/gone/notes.fxt",
         .modified = true,
         .entries = "K1="});
    // A cancelled save dialog leaves the document untitled and modified.
    add("Save As: cancelled", {.answers = {"save:cancel"},
                               .script = "click:1,0 type:K1 SaveAs",
                               .log = {"save dialog"},
                               .modified = true,
                               .entries = "K1="});
    // doc.fxt keeps its original bytes without a header; only copy.fxt gets the header and the
    // edited B x.
    add("Save As of a named document writes the new file and leaves the old one",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "save:$/copy"},
         .script = "Open click:2,1 type:x SaveAs",
         .log = {"open dialog", "save dialog"},
         .fileName = "$/copy.fxt",
         .entries = "A=1|B=x",
         .after = Files{{"doc.fxt", ab}, {"copy.fxt", savedHeader + "A 1\r\nB x\r\n"}}});

    // A text without a key has no line in the file: Save asks before it
    // drops such entries.
    const QString keyless = QStringLiteral("Open click:2,1 key:Insert type:hello ");
    // Insert on row 2 puts a blank entry before B and hello becomes its text; the question gives
    // the count 1 and the text, and No moves the cursor to that entry's key cell, 2,0, with the
    // keyboard in the cell.
    add("Save: a text without a key asks; No stops the save and shows the entry's key",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "keyless:no"},
         .script = keyless + "Save",
         .log = {"open dialog", "keyless? 1 \"hello\""},
         .fileName = docName,
         .modified = true,
         .entries = "A=1|=hello|B=2",
         .cell = "2,0",
         .keyboard = "cell"});
    // Yes writes only the keyed entries A and B; the entry holding hello stays in the grid.
    add("Save: a text without a key asks; Yes saves without it",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "keyless:yes"},
         .script = keyless + "Save",
         .log = {"open dialog", "keyless? 1 \"hello\""},
         .fileName = docName,
         .entries = "A=1|=hello|B=2",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB 2\r\n"}}});
    // Two keyless entries are counted as 2 and the first text, "one", is quoted; with no keyless
    // answer queued the save ends as it does on No, on the key cell 2,0.
    add("Save: several texts without a key are counted, the first is shown",
        {.before = doc,
         .answers = {"open:$/doc.fxt"},
         .script = "Open click:2,1 key:Insert type:one click:3,1 key:Insert type:two key:Ctrl+S",
         .log = {"open dialog", "keyless? 2 \"one\""},
         .fileName = docName,
         .modified = true,
         .entries = "A=1|=one|=two|B=2",
         .cell = "2,0"});
    // The "·" in a typed text stands for a space. The quote keeps the first 40 characters, "A text
    // of more than forty characters, al", then an ellipsis; the name new.fxt is taken, yet the
    // folder stays empty.
    add("Save: a long text without a key is named by its beginning",
        {.answers = {"save:$/new.fxt"},
         .script = "type:A·text·of·more·than·forty·characters,·all·in·one Save",
         .log = {"save dialog", "keyless? 1 \"A text of more than forty characters, al\u2026\""},
         .fileName = "$/new.fxt",
         .modified = true,
         .entries = "=A text of more than forty characters, all in one",
         .after = Files{}});
    // A blank entry, with neither key nor text, is dropped from the file without the keyless
    // question.
    add("Save: an entry without key or text is no question",
        {.before = doc,
         .answers = {"open:$/doc.fxt"},
         .script = "Open Add click:2,1 type:x Save",
         .log = {"open dialog"},
         .fileName = docName,
         .entries = "A=1|B=x|=",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}}});
    // Yes at the change question leads to the keyless question; No there stops both the save and
    // New, so the entries and flag stay.
    add("New: Yes, then No at the question about texts without a key: New does not go on",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "ask:yes", "keyless:no"},
         .script = keyless + "New",
         .log = {"open dialog", "ask", "keyless? 1 \"hello\""},
         .fileName = docName,
         .modified = true,
         .entries = "A=1|=hello|B=2",
         .cell = "2,0"});
    // No open = false here: the window stays after the keyless question ends the save.
    add("Exit: Yes, then No at the question about texts without a key: the window stays",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "ask:yes", "keyless:no"},
         .script = keyless + "Exit",
         .log = {"open dialog", "ask", "keyless? 1 \"hello\""},
         .fileName = docName,
         .modified = true,
         .entries = "A=1|=hello|B=2"});

    // A file read only in part is not replaced by that part without a
    // question of its own, under whatever name it is chosen.
    const QString dupRead =
        "raised: " + partlyRead(duplicateKey("a"), "line 3; first on line 1", 2);
    // Save goes to the save dialog because the partly read document is untitled; choosing the same
    // file asks with the 2 lines and 2 entries read, and with no answer queued the name stays
    // empty.
    add("Save As onto a file read in part asks what it would lose; No leaves it",
        {.before = dup,
         .answers = {"open:$/dup.fxt", "save:$/dup.fxt"},
         .script = "Open Save",
         .log = {"open dialog", dupRead, "save dialog", "partly read? $/dup.fxt 2 lines 2 entries"},
         .entries = "A=1|B=2"});
    // Yes writes only what was read, A and B; "a 3" and "C 4" are gone from the file.
    add("Save As onto a file read in part: Yes replaces it with what was read",
        {.before = dup,
         .answers = {"open:$/dup.fxt", "save:$/dup.fxt", "partly:yes"},
         .script = "Open SaveAs",
         .log = {"open dialog", dupRead, "save dialog", "partly read? $/dup.fxt 2 lines 2 entries"},
         .fileName = "$/dup.fxt",
         .entries = "A=1|B=2",
         .after = Files{{"dup.fxt", savedHeader + "A 1\r\nB 2\r\n"}}});
    // The chosen "$/sub/../dup" reaches dup.fxt through the sub folder, and the question names it
    // as $/dup.fxt, so the check is on the file itself and not on the spelling of its path.
    add("Save As onto a file read in part, by another name of it",
        {.before = Files{{"dup.fxt", dup["dup.fxt"]}, {"sub/", {}}},
         .answers = {"open:$/dup.fxt", "save:$/sub/../dup"},
         .script = "Open Save",
         .log = {"open dialog", dupRead, "save dialog", "partly read? $/dup.fxt 2 lines 2 entries"},
         .entries = "A=1|B=2"});
    // The link step makes link.fxt a second name of dup.fxt; the question names link.fxt, and both
    // names keep the original bytes.
    add("Save As onto a file read in part, by a hard link to it",
        {.before = dup,
         .answers = {"open:$/dup.fxt", "save:$/link.fxt"},
         .script = "link:link.fxt=dup.fxt Open Save",
         .log = {"open dialog", dupRead, "save dialog",
                 "partly read? $/link.fxt 2 lines 2 entries"},
         .entries = "A=1|B=2",
         .after = Files{{"dup.fxt", dup["dup.fxt"]}, {"link.fxt", dup["dup.fxt"]}}});
    // New forgets the partial read, so saving over dup.fxt brings only the ordinary replace
    // question.
    add("After New, the file read in part is asked about as any other",
        {.before = dup,
         .answers = {"open:$/dup.fxt", "save:$/dup.fxt"},
         .script = "Open New click:1,0 type:K Save",
         .log = {"open dialog", dupRead, "save dialog", "replace? $/dup.fxt"},
         .modified = true,
         .entries = "K="});
    // A folder that gave no line is still guarded, with 0 lines and 0 entries in the question.
    add("A file that could not be read at all is asked about too",
        {.before = Files{{"sub.fxt/", {}}},
         .answers = {"open:$/sub.fxt", "save:$/sub.fxt"},
         .script = "Open click:1,0 type:K Save",
         .log = {"open dialog",
                 "raised: " + nothingRead("Cannot open file \"$/sub.fxt\". " +
                                          SystemTexts::cRuntime(EISDIR)),
                 "save dialog", "partly read? $/sub.fxt 0 lines 0 entries"},
         .modified = true,
         .entries = "K="});

    // Save over a file that another program changed since
    const QByteArray changedAb = ab + "OTHER line\r\n";
    // The change step adds "OTHER line" to the file, as changedAb shows; No leaves that content
    // untouched and keeps the flag.
    add("Save over another program's change asks first; No keeps the file as that program left it",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "changed:no"},
         .script = "Open type:z change:doc.fxt Save",
         .log = {"open dialog", "changed? $/doc.fxt"},
         .fileName = docName,
         .modified = true,
         .entries = "A=z|B=2",
         .after = Files{{"doc.fxt", changedAb}}});
    // Yes writes the document over the other program's line.
    add("Save over another program's change: Yes saves the document",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "changed:yes"},
         .script = "Open type:z change:doc.fxt Save",
         .log = {"open dialog", "changed? $/doc.fxt"},
         .fileName = docName,
         .entries = "A=z|B=2",
         .after = Files{{"doc.fxt", savedHeader + "A z\r\nB 2\r\n"}}});
    // The document's own save does not count as a change by another program, so the second Save
    // asks nothing; typing y after the save continues the same text, giving "zy".
    add("Save of a file nobody else changed asks nothing, neither does the next one",
        {.before = doc,
         .answers = {"open:$/doc.fxt"},
         .script = "Open type:z Save type:y Save",
         .log = {"open dialog"},
         .fileName = docName,
         .entries = "A=zy|B=2",
         .after = Files{{"doc.fxt", savedHeader + "A zy\r\nB 2\r\n"}}});
    // Yes at the change question leads to the changed-file question; No there stops the save and
    // the window stays open.
    add("Exit: Yes, then No to saving over another program's change: the program stays",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "ask:yes", "changed:no"},
         .script = "Open type:z change:doc.fxt Exit",
         .log = {"open dialog", "ask", "changed? $/doc.fxt"},
         .fileName = docName,
         .modified = true,
         .entries = "A=z|B=2",
         .after = Files{{"doc.fxt", changedAb}}});

    // Another program's change that leaves the size and the modification
    // time as they were (touch -r after an edit) is a change all the same.
    add("Save over a same-size change with its time set back asks first",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "changed:no"},
         .script = "Open type:z retouch:doc.fxt Save",
         .log = {"open dialog", "changed? $/doc.fxt"},
         .fileName = docName,
         .modified = true,
         .entries = "A=z|B=2",
         .after = Files{{"doc.fxt", "A 1\nB X\n"}}});

    // A line of 256 characters or more ends the game's reading of the file:
    // Save asks before it writes one. B's line will be 1 + 1 + 300.
    const QByteArray longText(300, 'x');
    // B's line is "B " plus 300 x, 302 characters, and C and D follow it.
    const Files longLine{{"long.fxt", "A 1\nB " + longText + "\nC 3\nD 4\n"}};
    const QString stops = QStringLiteral("stops the game? line 5, 302 characters, 2 after");
    // A click on the current cell lets typing add to its text, 1 becoming 1z, whereas a click on
    // another cell replaces it; No moves the cursor to B's text, 2,1.
    add("Save: a line that stops the game's reading asks; No keeps the file and shows that text",
        {.before = longLine,
         .answers = {"open:$/long.fxt"},
         .script = "Open click:1,1 type:z Save",
         .log = {"open dialog", stops},
         .fileName = "$/long.fxt",
         .modified = true,
         .entries = "A=1z|B=" + QString::fromLatin1(longText) + "|C=3|D=4",
         .cell = "2,1"});
    // Yes writes the long line unchanged, with CRLF like every other line.
    add("Save: a line that stops the game's reading asks; Yes writes it",
        {.before = longLine,
         .answers = {"open:$/long.fxt", "stops:yes"},
         .script = "Open click:1,1 type:z Save",
         .log = {"open dialog", stops},
         .fileName = "$/long.fxt",
         .entries = "A=1z|B=" + QString::fromLatin1(longText) + "|C=3|D=4",
         .after =
             Files{{"long.fxt", savedHeader + "A 1z\r\nB " + longText + "\r\nC 3\r\nD 4\r\n"}}});
    // At Exit, Yes leads to the game question, which has no answer queued; the save stops and the
    // window stays.
    add("Exit: Yes, then No at the question about the game's reading: the window stays",
        {.before = longLine,
         .answers = {"open:$/long.fxt", "ask:yes"},
         .script = "Open click:1,1 type:z Exit",
         .log = {"open dialog", "ask", stops},
         .fileName = "$/long.fxt",
         .modified = true,
         .entries = "A=1z|B=" + QString::fromLatin1(longText) + "|C=3|D=4"});
    // "A " plus 253 y is 255 characters, one below the 256 that brings the question.
    add("Save: a line of 255 characters is no question",
        {.before = Files{{"edge.fxt", "A " + QByteArray(253, 'y') + "\n"}},
         .answers = {"open:$/edge.fxt"},
         .script = "Open Save",
         .log = {"open dialog"},
         .fileName = "$/edge.fxt",
         .entries = "A=" + QString(253, u'y'),
         .after = Files{{"edge.fxt", savedHeader + "A " + QByteArray(253, 'y') + "\r\n"}}});
}

// Fetches the row and hands it to the fixture, like opening().
void TestMainFormCommands::saving()
{
    QFETCH(Scenario, scenario);
    // All the expected results are in the row's fields.
    m_form->run(scenario);
}

// Exit, closing the window and the end of the session: the change prompt
// and its Cancel.
void TestMainFormCommands::closing_data()
{
    // One Scenario per row, fetched by closing().
    QTest::addColumn<Scenario>("scenario");
    // Same row helper; the loop below adds its rows with QTest::newRow directly.
    auto add = [](const char *name, const Scenario &scenario) { QTest::newRow(name) << scenario; };

    // Cancel at the change prompt (also Escape and the close box) is the way
    // back: the command does not go on, and nothing changes.
    const QString edited = QStringLiteral("Open click:2,1 type:x ");
    // Template for six rows, each given its own script: doc.fxt edited to B=x and the change
    // question cancelled, so name, flag, entries and cell 2,1 all stay.
    const Scenario cancelled{.before = docAndOther,
                             .answers = {"open:$/doc.fxt", "ask:cancel"},
                             .log = {"open dialog", "ask"},
                             .fileName = docName,
                             .modified = true,
                             .entries = "A=1|B=x",
                             .cell = "2,1"};
    // Each way of leaving the document: the two commands, Exit, the close box, Ctrl+N and a drop.
    for (const char *command : {"New", "Open", "Exit", "Close", "key:Ctrl+N", "drop:$/other.fxt"}) {
        // A copy, so every row starts from the same template.
        Scenario scenario = cancelled;
        // edited opens doc.fxt and types x into B's text, and the command follows.
        scenario.script = edited + QLatin1String(command);
        // The row name is built from the command, so each of the six rows has its own.
        QTest::newRow(
            qPrintable(QStringLiteral("%1: Cancel keeps the document as it was").arg(command)))
            << scenario;
    }

    // What Escape gives back after a save in the middle of typing is a change
    // from the file: the close asks about it.
    add("Typing saved, then Escape gives the cell back: Close asks",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "ask:cancel"},
         .script = edited + "key:Ctrl+S key:Escape Close",
         .log = {"open dialog", "ask"},
         .fileName = docName,
         .modified = true,
         .entries = "A=1|B=2",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}},
         .cell = "2,1"});

    // The end of the session (log-off, shutdown) asks as Exit does, and
    // anything but Yes with a save, or No, keeps the session.
    add("Session end without changes: no question", {.before = doc,
                                                     .answers = {"open:$/doc.fxt"},
                                                     .script = "Open SessionEnd Close",
                                                     .log = {"open dialog", "session ends"},
                                                     .fileName = docName,
                                                     .entries = "A=1|B=2",
                                                     .open = false});
    // Yes saves B x, the log reads "session ends", and the Close that follows ends the window
    // without asking again.
    add("Session end with changes: Yes saves them, and the session may end",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "ask:yes"},
         .script = edited + "SessionEnd Close",
         .log = {"open dialog", "ask", "session ends"},
         .fileName = docName,
         .entries = "A=1|B=x",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}},
         .open = false});
    // No leaves the flag set, yet the Close that ends the program asks nothing more.
    add("Session end with changes: No lets them go, and the close that ends the program asks "
        "nothing more",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "ask:no"},
         .script = edited + "SessionEnd Close",
         .log = {"open dialog", "ask", "session ends"},
         .fileName = docName,
         .modified = true,
         .entries = "A=1|B=x",
         .open = false});
    // After No the session can go on; a new edit, A=y, brings the question again at Close, where
    // Cancel keeps the window.
    add("Session end: No, then the session goes on and a change is asked about again",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "ask:no", "ask:cancel"},
         .script = edited + "SessionEnd click:1,1 type:y Close",
         .log = {"open dialog", "ask", "session ends", "ask"},
         .fileName = docName,
         .modified = true,
         .entries = "A=y|B=x"});
    // Cancel at the change question keeps both the session and the edited document.
    add("Session end with changes: Cancel keeps the session and the document",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "ask:cancel"},
         .script = edited + "SessionEnd",
         .log = {"open dialog", "ask", "session kept"},
         .fileName = docName,
         .modified = true,
         .entries = "A=1|B=x"});
    // An untitled document: Yes opens the save dialog, and cancelling it keeps the session.
    add("Session end with changes: Yes, Save As cancelled: the session is kept",
        {.answers = {"ask:yes", "save:cancel"},
         .script = "click:1,0 type:K1 SessionEnd",
         .log = {"ask", "save dialog", "session kept"},
         .modified = true,
         .entries = "K1="});
    // The failed save is shown as an error with a full stop before "session kept".
    add("Session end with changes: Yes, the save fails: reported, the session is kept",
        {.answers = {"open:" + gone, "ask:yes"},
         .script = "Open click:1,0 type:K1 SessionEnd",
         .log = {"open dialog", "raised: " + cannotOpen(gone), "ask",
                 "error: " + cannotCreate(gone) + ".", "session kept"},
         .fileName = gone,
         .modified = true,
         .entries = "K1="});
    // SessionEnd:quiet gives no leave to ask, so a modified document keeps the session without any
    // question.
    add("Session end with changes and no leave to ask: the session is kept",
        {.before = doc,
         .answers = {"open:$/doc.fxt"},
         .script = edited + "SessionEnd:quiet",
         .log = {"open dialog", "session kept"},
         .fileName = docName,
         .modified = true,
         .entries = "A=1|B=x"});

    // Exit
    add("Exit of an unmodified document closes at once", {.script = "Exit", .open = false});
    // Add leaves the flag as it was, so Exit closes without a question.
    add("Exit after Add asks nothing", {.before = doc,
                                        .answers = {"open:$/doc.fxt"},
                                        .script = "Open Add Exit",
                                        .log = {"open dialog"},
                                        .fileName = docName,
                                        .entries = "A=1|B=2|=",
                                        .open = false});
    // After Add, a click on another cell sets the flag, so Exit asks; No closes.
    add("Exit after a click on another cell asks", {.before = doc,
                                                    .answers = {"open:$/doc.fxt", "ask:no"},
                                                    .script = "Open Add click:2,0 Exit",
                                                    .log = {"open dialog", "ask"},
                                                    .fileName = docName,
                                                    .modified = true,
                                                    .entries = "A=1|B=2|=",
                                                    .open = false});
    // In a new window, typing fills the text of the one blank entry, giving "=hello".
    add("Exit after typing asks", {.answers = {"ask:no"},
                                   .script = "type:hello Exit",
                                   .log = {"ask"},
                                   .modified = true,
                                   .entries = "=hello",
                                   .open = false});
    // Yes writes B x to doc.fxt, then the window closes.
    add("Exit: Yes saves, then the window closes",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "ask:yes"},
         .script = "Open click:2,1 type:x Exit",
         .log = {"open dialog", "ask"},
         .fileName = docName,
         .entries = "A=1|B=x",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}},
         .open = false});
    // A cancelled save dialog stops Exit; the document stays untitled and modified.
    add("Exit: Yes, Save As cancelled: the window stays", {.answers = {"ask:yes", "save:cancel"},
                                                           .script = "click:1,0 type:K1 Exit",
                                                           .log = {"ask", "save dialog"},
                                                           .modified = true,
                                                           .entries = "K1="});
    // "$/notes" becomes notes.fxt, which exists; No to replacing it keeps the window.
    add("Exit: Yes, Save As not allowed to replace: the window stays",
        {.before = oldNotes,
         .answers = {"ask:yes", "save:$/notes", "replace:no"},
         .script = "click:1,0 type:K1 Exit",
         .log = {"ask", "save dialog", "replace? $/notes.fxt"},
         .modified = true,
         .entries = "K1="});
    // The menu's Exit shows the failed write as an error with a full stop, and the window stays.
    add("Exit from the menu: Yes, the save fails: reported, the window stays",
        {.answers = {"open:" + gone, "ask:yes"},
         .script = "Open click:1,0 type:K1 trigger:Exit1",
         .log = {"open dialog", "raised: " + cannotOpen(gone), "ask",
                 "error: " + cannotCreate(gone) + "."},
         .fileName = gone,
         .modified = true,
         .entries = "K1="});

    // Closing the window
    add("Close of an unmodified document", {.script = "Close", .open = false});
    // The close box asks just as Exit does; No closes with the change dropped.
    add("Close asks like Exit; No closes", {.answers = {"ask:no"},
                                            .script = "click:1,0 type:K1 Close",
                                            .log = {"ask"},
                                            .modified = true,
                                            .entries = "K1=",
                                            .open = false});
    // Yes on an untitled document goes to the save dialog; out.fxt is written and the window
    // closes.
    add("Close: Yes saves, then the window closes",
        {.answers = {"ask:yes", "save:$/out"},
         .script = "click:1,0 type:K1 Close",
         .log = {"ask", "save dialog"},
         .fileName = "$/out.fxt",
         .entries = "K1=",
         .after = Files{{"out.fxt", savedHeader + "K1 \r\n"}},
         .open = false});
    // A cancelled save dialog keeps the window open after the close box.
    add("Close: Yes, Save As cancelled: the window stays", {.answers = {"ask:yes", "save:cancel"},
                                                            .script = "click:1,0 type:K1 Close",
                                                            .log = {"ask", "save dialog"},
                                                            .modified = true,
                                                            .entries = "K1="});
    // The failed write is shown as an error and the close box does not close the window.
    add("Close: Yes, the save fails: reported, the window stays",
        {.answers = {"open:" + gone, "ask:yes"},
         .script = "Open click:1,0 type:K1 Close",
         .log = {"open dialog", "raised: " + cannotOpen(gone), "ask",
                 "error: " + cannotCreate(gone) + "."},
         .fileName = gone,
         .modified = true,
         .entries = "K1="});
    // The first Close ends in a cancelled save; the second asks again, and No closes.
    add("Close again after a refused close asks again",
        {.answers = {"ask:yes", "save:cancel", "ask:no"},
         .script = "click:1,0 type:K1 Close Close",
         .log = {"ask", "save dialog", "ask"},
         .modified = true,
         .entries = "K1=",
         .open = false});
}

// Fetches the row and hands it to the fixture.
void TestMainFormCommands::closing()
{
    QFETCH(Scenario, scenario);
    // All expected results are in the row's fields.
    m_form->run(scenario);
}

// Adding and deleting entries, clicks and typing in the grid, and every
// control and shortcut that runs a command.
void TestMainFormCommands::editingAndControls_data()
{
    // One Scenario per row, fetched by editingAndControls().
    QTest::addColumn<Scenario>("scenario");
    // Same row helper as in the other _data slots.
    auto add = [](const char *name, const Scenario &scenario) { QTest::newRow(name) << scenario; };

    // Add entry, Delete entry
    add("Add appends a blank entry, the flag stays", {.before = doc,
                                                      .answers = {"open:$/doc.fxt"},
                                                      .script = "Open Add",
                                                      .log = {"open dialog"},
                                                      .fileName = docName,
                                                      .entries = "A=1|B=2|="});
    // When the current entry is already blank, a second Add adds nothing, so only one "=" remains.
    add("Add on a blank current entry adds no other", {.script = "Add Add", .entries = "="});
    // After Open the current row is A's, so Delete removes A; unlike Add, Delete sets the flag.
    add("Delete removes the current row and sets the flag", {.before = doc,
                                                             .answers = {"open:$/doc.fxt"},
                                                             .script = "Open Delete",
                                                             .log = {"open dialog"},
                                                             .fileName = docName,
                                                             .modified = true,
                                                             .entries = "B=2"});
    // click:2,0 makes B's row current, so Delete removes B and leaves A and C.
    add("Delete removes the row clicked", {.before = Files{{"doc.fxt", "A 1\nB 2\nC 3\n"}},
                                           .answers = {"open:$/doc.fxt"},
                                           .script = "Open click:2,0 Delete",
                                           .log = {"open dialog"},
                                           .fileName = docName,
                                           .modified = true,
                                           .entries = "A=1|C=3"});
    // Deleting the blank entry that Add made leaves the flag as it was.
    add("Delete of a blank entry leaves the flag", {.script = "Add Delete"});
    // With no row, Delete fails with the index 0 in the message.
    add("Delete on an empty table",
        {.script = "Delete", .log = {"raised: List index out of bounds (0)"}});
    // The toolbar's report adds no full stop when the message ends in a closing bracket.
    add("Delete from the toolbar on an empty table: no full stop after the bracket",
        {.script = "press:ToolButton6", .log = {"error: List index out of bounds (0)"}});

    // The grid's clicks and typing
    add("a click on the current cell leaves the flag", {.before = doc,
                                                        .answers = {"open:$/doc.fxt"},
                                                        .script = "Open click:1,1",
                                                        .log = {"open dialog"},
                                                        .fileName = docName,
                                                        .entries = "A=1|B=2"});
    // Moving to another cell alone sets the flag, even with no text changed.
    add("a click on another cell sets the flag", {.before = doc,
                                                  .answers = {"open:$/doc.fxt"},
                                                  .script = "Open click:2,1",
                                                  .log = {"open dialog"},
                                                  .fileName = docName,
                                                  .modified = true,
                                                  .entries = "A=1|B=2"});
    // Typing straight after Open goes to A's text and replaces 1 with x.
    add("typing sets the flag", {.before = doc,
                                 .answers = {"open:$/doc.fxt"},
                                 .script = "Open type:x",
                                 .log = {"open dialog"},
                                 .fileName = docName,
                                 .modified = true,
                                 .entries = "A=x|B=2"});
    // The key Q still being typed in B's key cell is taken by Save, which writes "Q 2".
    add("Save sees the key being typed",
        {.before = doc,
         .answers = {"open:$/doc.fxt"},
         .script = "Open click:2,0 type:Q Save",
         .log = {"open dialog"},
         .fileName = docName,
         .entries = "A=1|Q=2",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nQ 2\r\n"}}});
    // The text still being typed, with its space, is written as "B two words".
    add("Save sees the text being typed",
        {.before = doc,
         .answers = {"open:$/doc.fxt"},
         .script = "Open click:2,1 type:two·words Save",
         .log = {"open dialog"},
         .fileName = docName,
         .entries = "A=1|B=two words",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB two words\r\n"}}});

    // Each control runs its command: a named, modified document on row 2.
    const QString start = QStringLiteral("Open click:2,1 ");
    // The menu item OpenFXT1 runs New: the change question, then No, then a cleared window.
    add("control OpenFXT1 (New)", {.before = doc,
                                   .answers = {"open:$/doc.fxt", "ask:no"},
                                   .script = start + "trigger:OpenFXT1",
                                   .log = {"open dialog", "ask"}});
    // ToolButton1 runs New the same way.
    add("control ToolButton1 (New)", {.before = doc,
                                      .answers = {"open:$/doc.fxt", "ask:no"},
                                      .script = start + "press:ToolButton1",
                                      .log = {"open dialog", "ask"}});
    // OpenFXT2 runs Open: the change question, then the open dialog, cancelled here, so the
    // document stays.
    add("control OpenFXT2 (Open)", {.before = doc,
                                    .answers = {"open:$/doc.fxt", "ask:no", "open:cancel"},
                                    .script = start + "trigger:OpenFXT2",
                                    .log = {"open dialog", "ask", "open dialog"},
                                    .fileName = docName,
                                    .modified = true,
                                    .entries = "A=1|B=2"});
    // ToolButton2 runs Open the same way.
    add("control ToolButton2 (Open)", {.before = doc,
                                       .answers = {"open:$/doc.fxt", "ask:no", "open:cancel"},
                                       .script = start + "press:ToolButton2",
                                       .log = {"open dialog", "ask", "open dialog"},
                                       .fileName = docName,
                                       .modified = true,
                                       .entries = "A=1|B=2"});
    // SaveFXT1 writes doc.fxt; the click set the flag, and the save clears it.
    add("control SaveFXT1 (Save)", {.before = doc,
                                    .answers = {"open:$/doc.fxt"},
                                    .script = start + "trigger:SaveFXT1",
                                    .log = {"open dialog"},
                                    .fileName = docName,
                                    .entries = "A=1|B=2",
                                    .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB 2\r\n"}}});
    // ToolButton3 writes the same file as SaveFXT1.
    add("control ToolButton3 (Save)",
        {.before = doc,
         .answers = {"open:$/doc.fxt"},
         .script = start + "press:ToolButton3",
         .log = {"open dialog"},
         .fileName = docName,
         .entries = "A=1|B=2",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB 2\r\n"}}});
    // SaveFXTAs1 writes copy.fxt and leaves doc.fxt with its original bytes.
    add("control SaveFXTAs1 (Save As)",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "save:$/copy"},
         .script = start + "trigger:SaveFXTAs1",
         .log = {"open dialog", "save dialog"},
         .fileName = "$/copy.fxt",
         .entries = "A=1|B=2",
         .after = Files{{"doc.fxt", ab}, {"copy.fxt", savedHeader + "A 1\r\nB 2\r\n"}}});
    // The flag stays set because of the click before it; Add adds a blank entry after B.
    add("control ToolButton5 (Add entry)", {.before = doc,
                                            .answers = {"open:$/doc.fxt"},
                                            .script = start + "press:ToolButton5",
                                            .log = {"open dialog"},
                                            .fileName = docName,
                                            .modified = true,
                                            .entries = "A=1|B=2|="});
    // The click made B's row current, so ToolButton6 deletes B.
    add("control ToolButton6 (Delete entry)", {.before = doc,
                                               .answers = {"open:$/doc.fxt"},
                                               .script = start + "press:ToolButton6",
                                               .log = {"open dialog"},
                                               .fileName = docName,
                                               .modified = true,
                                               .entries = "A=1"});
    // Exit1 asks, and No closes the window.
    add("control Exit1 (Exit)", {.before = doc,
                                 .answers = {"open:$/doc.fxt", "ask:no"},
                                 .script = start + "trigger:Exit1",
                                 .log = {"open dialog", "ask"},
                                 .fileName = docName,
                                 .modified = true,
                                 .entries = "A=1|B=2",
                                 .open = false});

    // Ctrl+S, Ctrl+O and Ctrl+N run Save, Open and New as their buttons do.
    add("Ctrl+S saves as Save does", {.before = doc,
                                      .answers = {"open:$/doc.fxt"},
                                      .script = "Open click:2,1 type:x key:Ctrl+S",
                                      .log = {"open dialog"},
                                      .fileName = docName,
                                      .entries = "A=1|B=x",
                                      .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}}});
    // A chosen name that already ends in .fxt is kept as it is.
    add("Ctrl+S of an untitled document asks for a name as Save does",
        {.answers = {"save:$/new.fxt"},
         .script = "click:1,0 type:K1 key:Ctrl+S",
         .log = {"save dialog"},
         .fileName = "$/new.fxt",
         .entries = "K1=",
         .after = Files{{"new.fxt", savedHeader + "K1 \r\n"}}});
    // Ctrl+O asks first; No drops the x, then the open dialog reads other.fxt.
    add("Ctrl+O asks about the changes first, then shows the open dialog",
        {.before = docAndOther,
         .answers = {"open:$/doc.fxt", "ask:no", "open:$/other.fxt"},
         .script = "Open click:2,1 type:x key:Ctrl+O",
         .log = {"open dialog", "ask", "open dialog"},
         .fileName = "$/other.fxt",
         .entries = "X=9"});
    // After Yes writes doc.fxt, New leaves the window with no name or entries.
    add("Ctrl+N asks about the changes first; Yes saves them",
        {.before = doc,
         .answers = {"open:$/doc.fxt", "ask:yes"},
         .script = "Open click:2,1 type:x key:Ctrl+N",
         .log = {"open dialog", "ask"},
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}}});
    // The shortcut runs nothing: no dialog, no write, and the flag stays set.
    add("Ctrl+Shift+S is no command", {.before = doc,
                                       .answers = {"open:$/doc.fxt"},
                                       .script = "Open click:2,1 type:x key:Ctrl+Shift+S",
                                       .log = {"open dialog"},
                                       .fileName = docName,
                                       .modified = true,
                                       .entries = "A=1|B=x"});
}

void TestMainFormCommands::editingAndControls()
{
    QFETCH(Scenario, scenario);
    m_form->run(scenario);
}

// Each row pairs a name chosen in the save dialog with the file Save As writes.
void TestMainFormCommands::saveAsGivesTheFxtExtension_data()
{
    // Relative names are joined to the folder in the running slot.
    QTest::addColumn<QString>("chosen"); // relative to the folder
    // Relative too; it is both the expected window name and the only file written.
    QTest::addColumn<QString>("written");
    // .txt is swapped for .fxt.
    QTest::newRow("extension replaced") << "notes.txt"
                                        << "notes.fxt";
    // A name without an extension gets .fxt.
    QTest::newRow("extension added") << "notes"
                                     << "notes.fxt";
    // Only the part after the last dot is replaced, so "a.b" stays.
    QTest::newRow("only the last extension") << "a.b.txt"
                                             << "a.b.fxt";
    // The dot in "my.dir" is not taken as an extension, because it lies in the folder part.
    QTest::newRow("a dot in the folder name") << "my.dir/notes"
                                              << "my.dir/notes.fxt";
    // A name already ending in .fxt is not doubled.
    QTest::newRow("the .fxt extension kept") << "notes.fxt"
                                             << "notes.fxt";
    // The trailing dot goes and .fxt takes its place, rather than "notes..fxt".
    QTest::newRow("a name ending in a dot") << "notes."
                                            << "notes.fxt";
}

// Drives SaveFXTAs1Click directly, without a scenario, and checks the name and the folder's files.
void TestMainFormCommands::saveAsGivesTheFxtExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    // Made in every row so the "my.dir/notes" row has a folder to write into; the expected listing
    // therefore holds my.dir/ in each row.
    QVERIFY(QDir(m_form->folder().path()).mkpath(QStringLiteral("my.dir")));
    m_form->startWindow();
    // Puts one entry, as bytes, straight into the table, which writes the line "K v".
    m_form->window().table().append(QByteArray("K"), QByteArray("v"));
    // The save dialog's answer is queued before the click and is taken when the dialog is shown.
    m_form->dialogs().saveAnswers.enqueue(m_form->folder().filePath(chosen));
    // The handler returns true when the file was written.
    QVERIFY(m_form->window().SaveFXTAs1Click());
    QCOMPARE(m_form->dialogs().log, QStringList{QStringLiteral("save dialog")});
    // The window takes the written name, not the one chosen.
    QCOMPARE(m_form->window().fileName(), m_form->folder().filePath(written));
    // The folder's whole listing is compared as text, so a file under the chosen name, when it
    // differs, would fail the check.
    QCOMPARE(described(filesIn(m_form->folder().path())),
             described(Files{{"my.dir/", {}}, {written, savedHeader + "K v\r\n"}}));
}

// Each row gives the system's reason and the full text the error report should show.
void TestMainFormCommands::errorReportGivesTheSystemsReason_data()
{
    // An empty QString stands for a failure with no reason.
    QTest::addColumn<QString>("reason");
    // The expected text ends with a full stop after the reason.
    QTest::addColumn<QString>("shown");
    // The editor said only "Stream write error." on a full disk.
    QTest::newRow("disk full") << "No space left on device"
                               << "Stream write error. No space left on device.";
    // Without a reason only the base message shows, with no extra sentence.
    QTest::newRow("no reason") << QString() << "Stream write error.";
}

// Runs a callable that throws through ErrorReport and checks the single logged message.
void TestMainFormCommands::errorReportGivesTheSystemsReason()
{
    QFETCH(QString, reason);
    QFETCH(QString, shown);
    // The report shows its messages through the fixture's dialogs, whose log is checked below.
    ErrorReport report(m_form->dialogs());
    // run returns false when the callable throws; the callable here always throws the write error.
    QVERIFY(!report.run([&] { throw DocumentError::streamWrite(reason); }));
    // Exactly one message, the error with its text, and nothing else in the log.
    QCOMPARE(m_form->dialogs().log, QStringList{QStringLiteral("error: ") + shown});
}

// Builds a main for this class; the .moc include below supplies the Q_OBJECT code for a class
// declared in a .cpp file.
QTEST_MAIN(TestMainFormCommands)
#include "tst_mainform_commands.moc"
