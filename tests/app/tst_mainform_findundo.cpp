// Finding, replacing and going to a line or a key from the main window's
// bars, and undoing and redoing every kind of change, in scenarios of steps
// (formsteps.h).

#include "entriestext.h"
#include "entrygrid.h"
#include "formtest.h"
#include "mainform.h"
#include "savedheader.h"

#include <QTest>

using namespace glossmere;

// Qt Test runs each private slot as a test function; the three pairs with a _data slot run once
// per row, each row a whole Scenario handed to m_form->run, while undoAndRedoStepByStep drives the
// window itself. m_form is not declared here, so it comes from FormTest.
class TestMainFormFindUndo : public FormTest
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before findAndUndo and runs findAndUndo once for each row it adds.
    void findAndUndo_data();
    void findAndUndo();
    // Has no _data slot, so it runs once and checks a history of nine changes against tables it
    // records on the way.
    void undoAndRedoStepByStep();
    void replace_data();
    void replace();
    void goTo_data();
    void goTo();
};

// Finding and undoing: what each does to the entries, the current cell, the
// selection and the modified flag.
void TestMainFormFindUndo::findAndUndo_data()
{
    // The column name must match the one QFETCH reads in findAndUndo, or the fetch fails at run
    // time.
    QTest::addColumn<Scenario>("scenario");
    // The row name is what the test log shows for a failing row.
    auto add = [](const char *name, const Scenario &scenario) { QTest::newRow(name) << scenario; };

    // Worked counts that the rows below rely on: "city" matches three times regardless of case
    // (INTRO's text, the key CITY_1 and "City"); "c" matches four times; "e" matches ten times
    // (three in INTRO's text, five in CITY_1's, one each in BYE and Goodbye).
    const Files mod{
        {"mod.fxt", "INTRO Welcome to the city\nCITY_1 The City never sleeps\nBYE Goodbye\n"}};
    const QString modName = QStringLiteral("$/mod.fxt");
    // Entries are written KEY=text, joined by "|", in table order; this is what a scenario with no
    // entries of its own expects at the end.
    const QString modEntries =
        QStringLiteral("INTRO=Welcome to the city|CITY_1=The City never sleeps|BYE=Goodbye");
    const QStringList openMod{"open:$/mod.fxt"};
    const QStringList opened{"open dialog"};
    // Wraps a scenario so that it first opens mod.fxt. The open answer and the dialog's log line
    // are put in front, so they are used and checked before anything the scenario adds.
    auto inMod = [&](Scenario scenario) {
        scenario.before = mod;
        scenario.answers = openMod + scenario.answers;
        scenario.script = "Open " + scenario.script;
        scenario.log = opened + scenario.log;
        // "-" stands for none.
        scenario.fileName = scenario.fileName == u"-" ? QString() : modName;
        // An empty entries field means the file should end as it was read, so "-" is the only way
        // for an opened scenario to expect an empty table.
        scenario.entries = scenario.entries.isEmpty() ? modEntries
                           : scenario.entries == u"-" ? QString()
                                                      : scenario.entries;
        return scenario;
    };

    // Find
    add("find: typing finds from the current row, the match selected", inMod({.script = "find:city",
                                                                              .cell = "1,1",
                                                                              .selected = "city",
                                                                              .found = "1 of 3",
                                                                              .keyboard = "find"}));
    // Typing "c" and then "ity" keeps the match at 1,1 rather than moving to the next one, so the
    // count ends as for "city" typed at once.
    add("find: typing on refines the match where it is",
        inMod({.script = "find:c find:ity", .cell = "1,1", .selected = "city", .found = "1 of 3"}));
    // Four matches, as counted above: city and City in the texts, CITY in a key, and the "c" of
    // "Welcome". The first is shown at 1,1.
    add("find: the first letter alone",
        inMod({.script = "find:c", .cell = "1,1", .selected = "c", .found = "1 of 4"}));
    // Searching goes row by row and, within a row, the key column before the text. So the match
    // after INTRO's text at 1,1 is the key CITY_1 at 2,0, not "City" at 2,1.
    add("find: Enter finds the next, a key before its text",
        inMod({.script = "find:city window:Return",
               .cell = "2,0",
               .selected = "CITY",
               .found = "2 of 3"}));
    // Three F3 presses from match 1 go to 2, then 3, then round to 1 again at 1,1.
    add("find: F3 finds the next, round the end",
        inMod({.script = "find:city window:F3 window:F3 window:F3",
               .cell = "1,1",
               .selected = "city",
               .found = "1 of 3"}));
    // From the first match, going back wraps to the last of the three, "City" in row 2's text.
    add("find: Shift+Enter finds the previous, round the start",
        inMod({.script = "find:city window:Shift+Return",
               .cell = "2,1",
               .selected = "City",
               .found = "3 of 3"}));
    // F3 twice reaches match 3; Shift+F3 goes back to match 2, the key at 2,0.
    add("find: Shift+F3 finds the previous",
        inMod({.script = "find:city window:F3 window:F3 window:Shift+F3",
               .cell = "2,0",
               .selected = "CITY",
               .found = "2 of 3"}));
    // Starting at BYE's key in row 3, the "E" there is match 9 of the 10 counted above. Only
    // Goodbye's "e" comes after it. The flag is expected set after just a click.
    add("find: from the current row on", inMod({.script = "click:3,0 find:e",
                                                .modified = true,
                                                .cell = "3,0",
                                                .selected = "E",
                                                .found = "9 of 10"}));
    // "GOODBYE" matches "Goodbye", the single match, at 3,1.
    add("find: letter case is ignored",
        inMod({.script = "find:GOODBYE", .cell = "3,1", .selected = "Goodbye", .found = "1 of 1"}));
    // With no match, the keyboard stays in the find field and nothing is selected.
    add("find: nothing found, the cell stays",
        inMod({.script = "find:xyz", .cell = "1,1", .found = "not found", .keyboard = "find"}));
    // The bar names the first character that code page 1252 lacks, instead of giving a count.
    add("find: a text the code page cannot hold",
        inMod({.script = "find:\u0414\u043e\u043c",
               .cell = "1,1",
               .found = "not found (\"\u0414\" is not in code page 1252)"}));
    // "-" for found, as for the file name, expects no text from the find bar once Escape has
    // closed it.
    add("find: Escape gives the keyboard back to the cell, the match selected",
        inMod({.script = "find:city window:Return window:Escape",
               .cell = "2,0",
               .selected = "CITY",
               .found = "-",
               .keyboard = "cell"}));
    // The match "never" stays selected after Escape, so typing "always" replaces just that word in
    // CITY_1's text and sets the flag.
    add("find: typing after Escape replaces the match",
        inMod({.script = "find:never window:Escape type:always",
               .modified = true,
               .entries = "INTRO=Welcome to the city|CITY_1=The City always sleeps|BYE=Goodbye",
               .cell = "2,1"}));
    // F3 is ignored after Escape: the cell stays on the first match and the bar shows nothing.
    add("find: F3 does nothing while the bar is hidden",
        inMod({.script = "find:city window:Escape window:F3",
               .cell = "1,1",
               .selected = "city",
               .found = "-"}));
    // Ctrl+F brings back "city" selected, so typing "bye" replaces it. The two matches are BYE's
    // key and Goodbye, and the first from the current row on is the key at 3,0.
    add("find: Ctrl+F again keeps the text, selected",
        inMod({.script = "find:city window:Escape find:bye",
               .cell = "3,0",
               .selected = "BYE",
               .found = "1 of 2"}));
    // Insert adds a blank entry. Once the cell moves on to the match, that entry is removed, the
    // table is as read, and the flag stays clear.
    add("find: a blank entry that the cell leaves goes, the flag stays",
        inMod({.script = "key:Insert find:sleeps",
               .cell = "2,1",
               .selected = "sleeps",
               .found = "1 of 1"}));
    // After "city" becomes "town", reopening the bar counts only CITY and City, giving "2
    // matches".
    add("find: the count follows an edit",
        inMod({.script = "find:city window:Escape type:town find:",
               .modified = true,
               .entries = "INTRO=Welcome to the town|CITY_1=The City never sleeps|BYE=Goodbye",
               .found = "2 matches"}));

    // Undo and redo
    add("undo: a cell's typing is one step",
        inMod({.script = "click:2,1 type:x type:yz key:Ctrl+Z", .modified = true, .cell = "2,1"}));
    // Ctrl+Y brings the undone typing back in full: "xyz" replaces CITY_1's text.
    add("undo: redone with Ctrl+Y",
        inMod({.script = "click:2,1 type:xyz key:Ctrl+Z key:Ctrl+Y",
               .modified = true,
               .entries = "INTRO=Welcome to the city|CITY_1=xyz|BYE=Goodbye",
               .cell = "2,1"}));
    // Ctrl+Shift+Z redoes like Ctrl+Y, with the same result.
    add("undo: redone with Ctrl+Shift+Z",
        inMod({.script = "click:2,1 type:xyz key:Ctrl+Z key:Ctrl+Shift+Z",
               .modified = true,
               .entries = "INTRO=Welcome to the city|CITY_1=xyz|BYE=Goodbye",
               .cell = "2,1"}));
    // Only the last visit, K2 typed over CITY_1, is undone; K1 stays, and the cell returns to 2,0,
    // where that typing was.
    add("undo: each visit to a cell, last first, the cell put there",
        inMod({.script = "click:1,0 type:K1 click:2,0 type:K2 key:Ctrl+Z",
               .modified = true,
               .entries = "K1=Welcome to the city|CITY_1=The City never sleeps|BYE=Goodbye",
               .cell = "2,0"}));
    // Two undos take back both visits, and the cell ends on the first one's cell, 1,0.
    add("undo: two visits back",
        inMod({.script = "click:1,0 type:K1 click:3,1 type:K2 key:Ctrl+Z key:Ctrl+Z",
               .modified = true,
               .cell = "1,0"}));
    // Ctrl+Delete and its undo leave the entries as read and the cell at 1,1, with the flag set.
    add("undo: Ctrl+Delete",
        inMod({.script = "key:Ctrl+Delete key:Ctrl+Z", .modified = true, .cell = "1,1"}));
    // Key Up moves the cell off the deleted row, so this checks that the undo puts the cell back
    // on the restored entry at 2,1.
    add("undo: Delete entry from the toolbar, the cell on the entry again",
        inMod({.script = "click:2,1 press:ToolButton6 key:Up key:Ctrl+Z",
               .modified = true,
               .cell = "2,1"}));
    // The entry Insert added is removed again by a single undo.
    add("undo: Insert",
        inMod({.script = "click:2,1 key:Insert key:Ctrl+Z", .modified = true, .cell = "2,1"}));
    // Ctrl+Down reaches the last row, and Down there adds one. The two undos take back first the
    // typing and then the added row, leaving the cell at 3,1.
    add("undo: the row Down adds",
        inMod({.script = "key:Ctrl+Down key:Down type:NEW key:Ctrl+Z key:Ctrl+Z",
               .modified = true,
               .cell = "3,1"}));
    // The flag is expected set even though the undo leaves the table as read.
    add("undo: Add entry, the flag set by the undo",
        inMod({.script = "Add key:Ctrl+Z", .modified = true}));
    // With no history, Ctrl+Z and Ctrl+Y leave everything as read and the flag clear.
    add("undo: nothing to undo changes nothing",
        inMod({.script = "key:Ctrl+Z key:Ctrl+Y", .cell = "1,1"}));
    // Typing "bye" over the key CITY_1 and undoing it leaves the entries as read, with the cell at
    // 2,0.
    add("undo: a key held back is given up first",
        inMod({.script = "click:2,0 type:bye key:Ctrl+Z", .modified = true, .cell = "2,0"}));
    // The file keeps the saved text, with the header and CRLF line ends. The undo sets the flag
    // again because the table now differs from the file.
    add("undo: after a save the flag is set again",
        inMod({.script = "click:2,1 type:x Save key:Ctrl+Z",
               .modified = true,
               .after = Files{
                   {"mod.fxt",
                    savedHeader + "INTRO Welcome to the city\r\nCITY_1 x\r\nBYE Goodbye\r\n"}}}));
    // "ask:no" answers the question New asks. Nothing is left to undo afterwards: the table is
    // empty and there is no file name.
    add("undo: New empties the history", inMod({.answers = {"ask:no"},
                                                .script = "click:2,1 type:x New key:Ctrl+Z",
                                                .log = {"ask"},
                                                .fileName = "-",
                                                .entries = "-"}));
    // The reopened file is as on disk, and Ctrl+Z finds no history, so the flag is clear.
    add("undo: Open empties the history", inMod({.answers = {"ask:no", "open:$/mod.fxt"},
                                                 .script = "click:2,1 type:x Open key:Ctrl+Z",
                                                 .log = {"ask", "open dialog"}}));
    // No file is opened here, so entries "" (not "-") expects the table empty again after one undo
    // of the whole typing.
    add("undo: typing into an empty table, undone whole",
        {.script = "type:hello key:Ctrl+Z", .modified = true, .entries = "", .cell = "1,1"});
}

// All work is in run: it prepares the files and answers, plays the script and compares each field
// the scenario sets.
void TestMainFormFindUndo::findAndUndo()
{
    QFETCH(Scenario, scenario);
    m_form->run(scenario);
}

// A scenario that opens mod.fxt holding content first; entries, when the
// scenario gives none, are what it should hold at the end.
static Scenario openingMod(Scenario scenario, const QByteArray &content, const QString &entries)
{
    // Same opening as findAndUndo's inMod, but a caller can give any file content and final
    // entries. There is no "-" for the file name or entries here.
    scenario.before = Files{{"mod.fxt", content}};
    scenario.answers.prepend(QStringLiteral("open:$/mod.fxt"));
    scenario.script = "Open " + scenario.script;
    scenario.log.prepend(QStringLiteral("open dialog"));
    scenario.fileName = QStringLiteral("$/mod.fxt");
    // Entries the scenario gives itself win over the default.
    if (scenario.entries.isEmpty())
        scenario.entries = entries;
    return scenario;
}

// Replacing from the find bar: what Replace and Replace all make of the
// entries, what they refuse and say, the current cell, the flag, and
// Replace all undone and made again.
void TestMainFormFindUndo::replace_data()
{
    // As in findAndUndo_data, this column name is the one QFETCH reads in replace.
    QTest::addColumn<Scenario>("scenario");
    auto add = [](const char *name, const Scenario &scenario) { QTest::newRow(name) << scenario; };

    // Returns a scenario wrapper that captures content and entries by value, so each file's
    // wrapper holds its own copy.
    auto opening = [](const QByteArray &content, const QString &entries) {
        return [=](const Scenario &scenario) { return openingMod(scenario, content, entries); };
    };
    const auto inMod =
        opening("INTRO Welcome to the city\nCITY_1 The City never sleeps\nBYE Goodbye\n",
                "INTRO=Welcome to the city|CITY_1=The City never sleeps|BYE=Goodbye");
    // Keys that a replace of "_A" by "_B" would make twice, and one with a
    // "#" for a start that taking "X" away would make a comment.
    const auto inMissions = opening("MSN_A Alpha _A\nMSN_B Beta\nNOTE_A A note\nX#KEY Hash\n",
                                    "MSN_A=Alpha _A|MSN_B=Beta|NOTE_A=A note|X#KEY=Hash");
    // Every "city" becomes "town" regardless of case, including inside the key CITY_1, which
    // becomes town_1. The replacement keeps its own case.
    const QString replacedAll =
        "INTRO=Welcome to the town|town_1=The town never sleeps|BYE=Goodbye";

    // The bar
    add("bar: Ctrl+H opens it with the replacement field, the keyboard in the find field",
        inMod({.script = "window:Ctrl+H",
               .cell = "1,1",
               .found = "",
               .keyboard = "find",
               .said = "-"}));
    // The replacement field takes the typing, so the entries stay as read and the match stays at
    // 1,1.
    add("bar: Tab goes to the replacement field, typing there changes nothing",
        inMod({.script = "find:city replace:town",
               .cell = "1,1",
               .selected = "city",
               .found = "1 of 3",
               .keyboard = "replace"}));
    // Shift+Tab takes the keyboard back to the find field. Typing "bye" there searches and finds
    // BYE's key first.
    add("bar: Shift+Tab goes back to the find field, typing there finds",
        inMod({.script = "replace:town window:Shift+Tab find:bye",
               .cell = "3,0",
               .selected = "BYE",
               .found = "1 of 2",
               .keyboard = "find"}));
    // After Escape, "find:" with no text reopens the bar with "city" kept, so Return finds the
    // second match.
    add("bar: Ctrl+F hides the replacement, Enter finds again",
        inMod({.script = "find:city replace:town window:Escape find: window:Return",
               .cell = "2,0",
               .selected = "CITY",
               .found = "2 of 3",
               .keyboard = "find"}));

    // Replace
    add("replace: Enter replaces the match shown and shows the next",
        inMod({.script = "find:city replace:town window:Return",
               .modified = true,
               .entries = "INTRO=Welcome to the town|CITY_1=The City never sleeps|BYE=Goodbye",
               .cell = "2,0",
               .selected = "CITY",
               .found = "1 of 2",
               .keyboard = "replace",
               .said = "-"}));
    // The second Enter replaces inside the key (CITY_1 to town_1). The only match left is then
    // "City" at 2,1.
    add("replace: each Enter the next, a key too",
        inMod({.script = "find:city replace:town window:Return window:Return",
               .modified = true,
               .entries = "INTRO=Welcome to the town|town_1=The City never sleeps|BYE=Goodbye",
               .cell = "2,1",
               .selected = "City",
               .found = "1 of 1"}));
    // "sleeps" occurs once, so after its replacement nothing is left to show.
    add("replace: Alt+R as Enter",
        inMod({.script = "find:sleeps replace:dreams window:Alt+R",
               .modified = true,
               .entries = "INTRO=Welcome to the city|CITY_1=The City never dreams|BYE=Goodbye",
               .found = "not found"}));
    // BYE's key becomes byebye, which holds "bye" twice. The next match shown is Goodbye's, "3 of
    // 3", so the two new ones are skipped.
    add("replace: a replacement that holds the text is not found again",
        inMod({.script = "find:bye replace:byebye window:Return",
               .modified = true,
               .entries = "INTRO=Welcome to the city|CITY_1=The City never sleeps|byebye=Goodbye",
               .cell = "3,1",
               .selected = "bye",
               .found = "3 of 3"}));
    // The first Enter after the click only shows the match at 1,1 and replaces nothing. The flag
    // is set by the click, as in the find rows.
    add("replace: with the cell moved away, the next match is shown first",
        inMod({.script = "find:city replace:town click:3,1 window:Return",
               .modified = true,
               .cell = "1,1",
               .selected = "city",
               .found = "1 of 3"}));
    // With match case on, "_A" matches MSN_A's key, its text and NOTE_A's key. The key would
    // become MSN_B, which exists, so it is refused, and the text's "_A" is shown as 2 of 3.
    add("replace: a key another entry has is left, the table says why, on to the next",
        inMissions({.script = "find:_A window:Alt+C replace:_B window:Return",
                    .cell = "1,1",
                    .selected = "_A",
                    .found = "2 of 3",
                    .said = "A key with the name of \"MSN_B\" already exists"}));
    // Only X#KEY holds an X. The first Alt+R only shows it, since the cell is elsewhere; the
    // second is refused because the key would begin with "#".
    add("replace: a key that would start as a comment is left",
        inMissions(
            {.script = "find:X replace: window:Alt+R window:Alt+R",
             .cell = "4,0",
             .selected = "X",
             .said =
                 "Key may not start with \"#\" or \";\": the line would be read as a comment"}));
    // A "·" in a script stands for a blank, as the typed The·City·never·sleeps! in a later row
    // shows. Only MSN_A's text changes: "_A" becomes a blank, leaving two blanks at its end.
    add("replace: a blank in a key is left, in a text it is replaced",
        inMissions({.script = "find:_A replace:· window:Return window:Return window:Return",
                    .modified = true,
                    .entries = "MSN_A=Alpha  |MSN_B=Beta|NOTE_A=A note|X#KEY=Hash",
                    .cell = "1,0",
                    .selected = "_A",
                    .said = "Key may not contain blanks or control characters"}));
    // The refused replacement leaves the table as read, the flag clear and the match at 1,1.
    add("replace: a character the code page cannot hold changes nothing",
        inMod({.script = "find:city replace:\u0414 window:Return",
               .cell = "1,1",
               .selected = "city",
               .said =
                   "The character \"\u0414\" (U+0414) is not in code page 1252 (Western), so an "
                   "FXT file cannot hold it"}));

    // Replace all
    add("replace all: Ctrl+Alt+Enter in the replacement field",
        inMod({.script = "find:city replace:town window:Ctrl+Alt+Return",
               .modified = true,
               .entries = replacedAll,
               .cell = "1,1",
               .found = "not found",
               .keyboard = "replace",
               .said = "3 replaced"}));
    // Shift+Tab moves to the find field, and Alt+A replaces all from there with the same result as
    // from the replacement field.
    add("replace all: Ctrl+Alt+Enter in the find field, Alt+A",
        inMod({.script = "find:city replace:town window:Shift+Tab window:Alt+A",
               .modified = true,
               .entries = replacedAll,
               .said = "3 replaced"}));
    // "_A" is replaced in MSN_A's text and in NOTE_A's key, two in all. MSN_A's key would equal
    // MSN_B, so it is listed with that reason.
    add("replace all: keys left as they were, named",
        inMissions({.script = "find:_A window:Alt+C replace:_B window:Ctrl+Alt+Return",
                    .modified = true,
                    .entries = "MSN_A=Alpha _B|MSN_B=Beta|NOTE_B=A note|X#KEY=Hash",
                    .said = "2 replaced; 1 key left as it was: MSN_A (A key with the name of "
                            "\"MSN_B\" already "
                            "exists)"}));
    // Replacing "_" by a blank is refused in the three keys that hold one. Only "Alpha _A"
    // changes, to "Alpha  A". X#KEY has no "_".
    add("replace all: several keys left, each with its reason",
        inMissions({.script = "find:_ replace:· window:Ctrl+Alt+Return",
                    .modified = true,
                    .entries = "MSN_A=Alpha  A|MSN_B=Beta|NOTE_A=A note|X#KEY=Hash",
                    .said = "1 replaced; 3 keys left as they were: MSN_A (Key may not contain "
                            "blanks or control "
                            "characters), MSN_B (Key may not contain blanks or control "
                            "characters), NOTE_A (Key "
                            "may not contain blanks or control characters)"}));
    // Nothing is replaced, so the flag stays clear.
    add("replace all: a character the code page cannot hold changes nothing",
        inMod({.script = "find:city replace:\u0414 window:Ctrl+Alt+Return",
               .said =
                   "The character \"\u0414\" (U+0414) is not in code page 1252 (Western), so an "
                   "FXT file cannot hold it"}));
    // Replace all with no match adds no history. The following Ctrl+Z changes nothing and the flag
    // stays clear.
    add("replace all: nothing found is no change",
        inMod({.script = "find:xyz replace:abc window:Ctrl+Alt+Return key:Ctrl+Z",
               .cell = "1,1",
               .said = "0 replaced"}));
    // The ten "e" and "E" counted for mod.fxt all go, including the one in the key BYE, which
    // becomes BY.
    add("replace all: by nothing",
        inMod({.script = "find:e replace: window:Ctrl+Alt+Return",
               .modified = true,
               .entries = "INTRO=Wlcom to th city|CITY_1=Th City nvr slps|BY=Goodby",
               .said = "10 replaced"}));

    // Match case
    add("match case: off, every case found",
        inMod({.script = "find:CITY", .cell = "1,1", .selected = "city", .found = "1 of 3"}));
    // With match case on, "CITY" matches only the key at 2,0.
    add("match case: on, only the case typed", inMod({.script = "find:CITY window:Alt+C",
                                                      .cell = "2,0",
                                                      .selected = "CITY",
                                                      .found = "1 of 1"}));
    // With match case on, "City" occurs only in CITY_1's text, so one replacement.
    add("match case: on, replace all of that case alone",
        inMod({.script = "find:City window:Alt+C replace:Town window:Ctrl+Alt+Return",
               .modified = true,
               .entries = "INTRO=Welcome to the city|CITY_1=The Town never sleeps|BYE=Goodbye",
               .said = "1 replaced"}));
    // Alt+C twice turns match case off again. All three matches become "Town", including the key,
    // which becomes Town_1.
    add("match case: off again",
        inMod({.script = "find:City window:Alt+C window:Alt+C replace:Town window:Ctrl+Alt+Return",
               .modified = true,
               .entries = "INTRO=Welcome to the Town|Town_1=The Town never sleeps|BYE=Goodbye",
               .said = "3 replaced"}));

    // Undo and redo
    add("undo: Ctrl+Z gives every cell back, the cell on the first, the flag set",
        inMod(
            {.script =
                 "click:3,1 find:city replace:town window:Ctrl+Alt+Return window:Escape key:Ctrl+Z",
             .modified = true,
             .cell = "1,1",
             .keyboard = "cell"}));
    // Ctrl+Y redoes the whole replacement as one step, back to replacedAll.
    add("undo: Ctrl+Y makes it again",
        inMod({.script = "find:city replace:town window:Ctrl+Alt+Return window:Escape key:Ctrl+Z "
                         "key:Ctrl+Y",
               .modified = true,
               .entries = replacedAll,
               .cell = "1,1"}));
    // Each Enter replaces one match, the key and then the text of row 2. The two undos take back
    // just those replacements, so the typed "!" remains.
    add("undo: a Replace is a step of its own, not the typing of its cell",
        inMod({.script =
                   "click:2,1 type:The·City·never·sleeps! find:city replace:town window:Return "
                   "window:Return window:Escape key:Ctrl+Z key:Ctrl+Z",
               .modified = true,
               .entries = "INTRO=Welcome to the city|CITY_1=The City never sleeps!|BYE=Goodbye",
               .cell = "2,0"}));
    // The undo changes only the table. The saved file keeps the replaced text, and the flag is set
    // again.
    add("undo: undone after a save, the flag set again",
        inMod({.script =
                   "find:city replace:town window:Ctrl+Alt+Return Save window:Escape key:Ctrl+Z",
               .modified = true,
               .after = Files{{"mod.fxt", savedHeader +
                                              "INTRO Welcome to the town\r\ntown_1 The town never "
                                              "sleeps\r\nBYE Goodbye\r\n"}}}));
}

// Like findAndUndo: run plays the scenario and checks it.
void TestMainFormFindUndo::replace()
{
    QFETCH(Scenario, scenario);
    m_form->run(scenario);
}

// Go to a line of the file or a key: the current cell, what the bar says,
// and that nothing changed (a click would set the flag).
void TestMainFormFindUndo::goTo_data()
{
    // As in the other _data slots, the column is read back by QFETCH in goTo.
    QTest::addColumn<Scenario>("scenario");
    auto add = [](const char *name, const Scenario &scenario) { QTest::newRow(name) << scenario; };
    // Lines 1 and 5 are comments, line 3 is empty.
    auto inMod = [](const Scenario &scenario) {
        return openingMod(scenario,
                          "# a comment\nINTRO Welcome\n\nCITY_1 The City\n; another\nBYE Goodbye\n",
                          QStringLiteral("INTRO=Welcome|CITY_1=The City|BYE=Goodbye"));
    };
    const Files saved{
        {"mod.fxt", savedHeader + "INTRO Welcome\r\nCITY_1 The City\r\nBYE Goodbye\r\n"}};

    add("line: an entry's line as read, its key the current cell, the bar closed",
        inMod(
            {.script = "goto:4 window:Return", .cell = "2,0", .keyboard = "cell", .wentTo = "-"}));
    add("line: a comment goes to the next entry and says so",
        inMod({.script = "goto:5 window:Return",
               .cell = "3,0",
               .keyboard = "goto",
               .wentTo = "Line 5 holds no entry; the next one is on line 6"}));
    add("line: an empty line",
        inMod({.script = "goto:3 window:Return",
               .cell = "2,0",
               .wentTo = "Line 3 holds no entry; the next one is on line 4"}));
    add("line: past the end goes to the last entry",
        inMod({.script = "goto:90 window:Return",
               .cell = "3,0",
               .wentTo = "Line 90 is past the last entry, which is on line 6"}));
    add("line: after a save, the line as written",
        inMod(
            {.script = "Save goto:5 window:Return", .after = saved, .cell = "2,0", .wentTo = "-"}));
    add("line: after a save, the header's lines hold no entry",
        inMod({.script = "Save goto:2 window:Return",
               .after = saved,
               .cell = "1,0",
               .wentTo = "Line 2 holds no entry; the next one is on line 4"}));
    add("line: 0 is before the first entry's line",
        inMod({.script = "key:Insert type:NEW goto:0 window:Return",
               .modified = true,
               .entries = "=NEW|INTRO=Welcome|CITY_1=The City|BYE=Goodbye",
               .cell = "2,0",
               .wentTo = "Line 0 holds no entry; the next one is on line 2"}));
    add("line: an entry added since has no line of its own",
        inMod({.script = "key:Insert type:NEW goto:2 window:Return",
               .modified = true,
               .entries = "=NEW|INTRO=Welcome|CITY_1=The City|BYE=Goodbye",
               .cell = "2,0"}));
    // "city_1" finds the key CITY_1 regardless of case.
    add("key: in another case",
        inMod({.script = "goto:city_1 window:Return", .cell = "2,0", .keyboard = "cell"}));
    // An unknown key leaves the cell at 1,1, keeps the bar open and names the key.
    add("key: no entry has it, the cell stays",
        inMod({.script = "goto:nokey window:Return",
               .cell = "1,1",
               .keyboard = "goto",
               .wentTo = "No entry has the key \"nokey\""}));
    // Escape before Enter goes nowhere: the cell stays at 1,1.
    add("key: Escape closes the bar, the keyboard back in the cell",
        inMod({.script = "goto:BYE window:Escape", .cell = "1,1", .keyboard = "cell"}));
}

// Like the other tests: run plays the scenario from the data slot.
void TestMainFormFindUndo::goTo()
{
    QFETCH(Scenario, scenario);
    m_form->run(scenario);
}

// Every kind of change, one after the other; then each undone with Ctrl+Z,
// the table as it was before it, the current cell where it was and the
// flag set after each; then each made again with Ctrl+Y.
void TestMainFormFindUndo::undoAndRedoStepByStep()
{
    // The file must be on disk before the window starts and is asked to open it.
    createFiles(m_form->folder().path(),
                Files{{"mod.fxt", "INTRO Welcome\nCITY_1 The City\nBYE Goodbye\n"}});
    m_form->startWindow();
    // The answer is queued before the click, so the open dialog the toolbar button shows returns
    // mod.fxt at once.
    m_form->dialogs().openAnswers.enqueue(m_form->folder().filePath(QStringLiteral("mod.fxt")));
    m_form->window().ToolButton2Click();
    // One change as the script steps that make it, and where the current cell should be once
    // Ctrl+Z has undone it.
    struct Change
    {
        const char *script;
        const char *cellAfterUndo; // "ROW,COLUMN"
    };
    // The later changes build on the earlier ones: "type:NEW" fills the entry Insert added, and
    // "type:Z" fills the one Down added.
    const Change changes[] = {
        {"click:1,1 type:X", "1,1"},            // a text typed
        {"click:2,0 type:K2", "2,0"},           // a key typed
        {"key:Insert", "2,0"},                  // a blank entry inserted above
        {"type:NEW", "2,0"},                    // typed into it
        {"key:Ctrl+Down key:Down", "4,0"},      // the entry Down adds
        {"type:Z", "5,0"},                      // typed into it
        {"Add", "5,0"},                         // Add entry, at the end
        {"key:Ctrl+Up key:Ctrl+Delete", "1,0"}, // Ctrl+Delete
        {"press:ToolButton6", "1,0"},           // Delete entry
    };
    // tables[i] is the table before change i and tables[i + 1] the table after it, so undoing
    // change i must give back tables[i].
    QStringList tables{entriesText(m_form->window().table())};
    // Each script is split at blanks and played one step at a time through act, as run does with a
    // scenario.
    for (const Change &change : changes) {
        for (const QString &step : QString::fromLatin1(change.script).split(u' '))
            m_form->act(step);
        tables.append(entriesText(m_form->window().table()));
        // A change that left the table as it was would make the undo and redo checks below prove
        // nothing.
        QVERIFY2(tables.constLast() != tables.at(tables.size() - 2), change.script);
    }
    // Opening is the only dialog so far, so no step raised an error.
    QVERIFY(m_form->dialogs().log == QStringList{QStringLiteral("open dialog")});

    // Undoing goes in the reverse order of the changes. After each Ctrl+Z, the table, the cell and
    // the flag are checked.
    for (qsizetype i = std::size(changes) - 1; i >= 0; --i) {
        QTest::keyClick(m_form->window().windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        // Lets the window handle what the key press posted before the table is read.
        QCoreApplication::processEvents();
        QCOMPARE(entriesText(m_form->window().table()), tables[i]);
        // The table's current row goes through EntryGrid::gridRow so that it can be compared with
        // the "ROW,COLUMN" of the grid that the changes use.
        QCOMPARE(QStringLiteral("%1,%2")
                     .arg(EntryGrid::gridRow(m_form->window().table().currentRow()))
                     .arg(m_form->window().Content->currentColumn()),
                 QString::fromLatin1(changes[i].cellAfterUndo));
        QVERIFY(m_form->window().isModified());
    }
    // Nothing left to undo.
    QTest::keyClick(m_form->window().windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    // A tenth Ctrl+Z has no history left and must leave the table as read.
    QCOMPARE(entriesText(m_form->window().table()), tables.constFirst());

    // The redos start at tables[1]. Each Ctrl+Y makes the next change again, in the order the
    // changes were first made.
    for (qsizetype i = 1; i < tables.size(); ++i) {
        QTest::keyClick(m_form->window().windowHandle(), Qt::Key_Y, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(entriesText(m_form->window().table()), tables[i]);
    }
    // One Ctrl+Y past the end must leave the table as after the last change.
    QTest::keyClick(m_form->window().windowHandle(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(entriesText(m_form->window().table()), tables.constLast());
    QCOMPARE(m_form->dialogs().log,
             QStringList{QStringLiteral("open dialog")}); // no error on the way
}

// Creates the application, runs every test slot of the class and returns the result as the
// program's exit code.
QTEST_MAIN(TestMainFormFindUndo)
#include "tst_mainform_findundo.moc"
