/*
 * Drives the entry grid through GridSteps scripts of keys and clicks. After each script it checks
 * the table's entries, the current cell, the single visible cell editor, the errors shown through
 * ScriptedDialogs, the clicked and userEdited signals, and the column layout. init builds a fresh
 * chain of dialogs, error report, table and grid for each test function, in that order, and shows
 * the grid active so that key events reach it. load fills the table from FXT bytes, and act runs
 * one step after letting pending events run.
 */
#include "codepage.h"
#include "entriestext.h"
#include "entrygrid.h"
#include "entrytable.h"
#include "errorreport.h"
#include "fxtreader.h"
#include "gridsteps.h"
#include "scripteddialogs.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace glossmere;

namespace {

} // namespace

class TestEntryGrid : public QObject
{
    Q_OBJECT

private slots:
    // Each test function gets new objects, and the wait makes the test fail early if the grid
    // never becomes the active window, because simulated keys need a focused window.
    void init();
    void cleanup();

    void keyboardAndMouseScenarios_data();
    void keyboardAndMouseScenarios();
    void everyKeystrokeGoesIntoTheTable();
    void clickNotification_data();
    void clickNotification();
    void userEditsAreReported_data();
    void userEditsAreReported();
    void layoutFollowsTheWindow();

private:
    void load(const QByteArray &content);
    void act(const QString &step);

    // Each of these is built from the one before it, and cleanup destroys them in the reverse
    // order, grid first, so none outlives what it was given.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<ErrorReport> m_errors;
    std::unique_ptr<EntryTable> m_table;
    std::unique_ptr<EntryGrid> m_grid;
};

void TestEntryGrid::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_errors = std::make_unique<ErrorReport>(*m_dialogs);
    m_table = std::make_unique<EntryTable>();
    m_grid = std::make_unique<EntryGrid>(*m_table, *m_errors);
    m_grid->resize(420, 260);
    m_grid->show();
    m_grid->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
}

void TestEntryGrid::cleanup()
{
    m_grid.reset();
    m_table.reset();
    m_errors.reset();
    m_dialogs.reset();
}

void TestEntryGrid::load(const QByteArray &content)
{
    // The table is cleared first so that it holds only what content gives; an empty content leaves
    // it as a fresh table.
    m_table->clear();
    FxtReader::load(content, *m_table, QStringLiteral("grid.fxt"));
}

// One step of a scenario: a step of GridSteps, or "clear" (the table
// cleared, as New does).
void TestEntryGrid::act(const QString &step)
{
    QCoreApplication::processEvents(); // as the event loop would between two user actions
    // "clear" acts on the table and not through the grid, so the grid has to follow the table's
    // change by itself.
    if (step == QLatin1String("clear")) {
        m_table->clear();
        return;
    }
    // The step text is the failure message, so a step that fails names itself.
    QVERIFY2(GridSteps::act(*m_grid, step), qPrintable(step));
}

void TestEntryGrid::keyboardAndMouseScenarios_data()
{
    // Columns: the FXT bytes to load, the script, the expected entries as entriesText gives them
    // ("key=text" joined by "|"), the grid row and column of the current cell, and the error texts
    // shown. The rows show that grid rows count entries from 1, that column 0 is the key and 1 the
    // text, and that a fresh table starts on row 1, column 1.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("script"); // steps separated by blanks
    QTest::addColumn<QString>("entries");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("errors");

    const QByteArray ab = "A 1\nB 2\n";
    const QByteArray abc = "A 1\nB 2\nC 3\n";
    // The key is typed as "a" while the file holds "A", so keys clash whatever their case.
    const QString dupA = QStringLiteral("A key with the name of \"a\" already exists.");

    QTest::newRow("typing into the empty table makes an entry")
        << QByteArray() << "type:Hello"
        << "=Hello" << 1 << 1 << QStringList();
    // Traced: the click goes to row 1's key, K1 is typed, and Down on the last row adds the blank
    // entry "=" and moves to row 2, still in column 0.
    QTest::newRow("Down on a last row with a key adds a blank entry")
        << QByteArray() << "click:1,0 type:K1 Down"
        << "K1=|=" << 2 << 0 << QStringList();
    QTest::newRow("Down on a last row without a key adds nothing")
        << QByteArray("=x\n") << "Down Down"
        << "=x=" << 1 << 1 << QStringList();
    QTest::newRow("Down then Up drops the blank entry") << ab << "Down Down Up"
                                                        << "A=1|B=2" << 2 << 1 << QStringList();
    QTest::newRow("Insert adds a blank entry before the current row")
        << ab << "Down Insert"
        << "A=1|=|B=2" << 2 << 1 << QStringList();
    QTest::newRow("Insert on an empty table adds nothing") << QByteArray() << "Insert"
                                                           << "" << 1 << 1 << QStringList();
    // Insert puts a blank row at row 1; moving down drops it, so A is row 1 again and the current
    // cell stays there.
    QTest::newRow("moving down from a blank entry lands on the row that took its place")
        << ab << "Insert Down"
        << "A=1|B=2" << 1 << 1 << QStringList();
    QTest::newRow("clicking away from a blank entry drops it")
        << abc << "Insert click:3,0"
        << "A=1|B=2|C=3" << 2 << 0 << QStringList();
    QTest::newRow("Ctrl+Delete deletes the current row at once")
        << abc << "Down Ctrl+Delete"
        << "A=1|C=3" << 2 << 1 << QStringList();
    // Ctrl+Down goes to row 3, and deleting it leaves two entries, so the current row moves up to
    // 2.
    QTest::newRow("Ctrl+Delete on the last row moves up first")
        << abc << "Ctrl+Down Ctrl+Delete"
        << "A=1|B=2" << 2 << 1 << QStringList();
    // The error comes through ErrorReport; it ends in a bracket, so no full stop is added.
    QTest::newRow("Ctrl+Delete on an empty table reports the index")
        << QByteArray() << "Ctrl+Delete"
        << "" << 1 << 1 << QStringList{QStringLiteral("List index out of bounds (0)")};
    QTest::newRow("Ctrl+Up and Ctrl+Down go to the first and last row")
        << abc << "Ctrl+Down Ctrl+Up Ctrl+Down"
        << "A=1|B=2|C=3" << 3 << 1 << QStringList();
    QTest::newRow("typing replaces the text of a cell just entered")
        << ab << "Down type:two"
        << "A=1|B=two" << 2 << 1 << QStringList();
    QTest::newRow("Escape restores the cell") << ab << "end type:xyz Escape"
                                              << "A=1|B=2" << 1 << 1 << QStringList();
    QTest::newRow("Escape on an unchanged blank entry deletes it")
        << ab << "Down Insert Escape"
        << "A=1|B=2" << 2 << 1 << QStringList();
    QTest::newRow("Escape keeps the blank row of an empty table") << QByteArray() << "Escape"
                                                                  << "" << 1 << 1 << QStringList();
    // Traced: row 2's key B is replaced by "a", which clashes with A. Up is refused with the
    // error, the table still holds B because the typed key is held back, and the current cell
    // stays on row 2, column 0.
    QTest::newRow("a duplicate key is held back and refused on leaving")
        << ab << "click:2,0 type:a Up"
        << "A=1|B=2" << 2 << 0 << QStringList{dupA};
    // Escape takes the held-back key back to B, so the Up after it is allowed and ends on row 1.
    QTest::newRow("a refused duplicate key stays until Escape")
        << ab << "click:2,0 type:a Return Escape Up"
        << "A=1|B=2" << 1 << 0 << QStringList{dupA};
    // Typing x makes the held key "ax", which no entry holds, so Up writes it and moves on.
    QTest::newRow("a held-back key can be typed on until it is unique")
        << ab << "click:2,0 type:a type:x Up"
        << "A=1|ax=2" << 1 << 0 << QStringList();
    QTest::newRow("a press elsewhere while a duplicate is held is refused")
        << ab << "click:2,0 type:a click:1,1"
        << "A=1|B=2" << 2 << 0 << QStringList{dupA};
    // "end" puts the caret after "A"; the "=" is refused as it is typed, while the x after it goes
    // in, which gives "Ax".
    QTest::newRow("equals sign in a key is refused as typed")
        << ab << "click:1,0 end type:=x"
        << "Ax=1|B=2" << 1 << 0
        << QStringList{QStringLiteral("Key may not contain equals sign (\"=\")")};
    // In a type step a · gives a blank in the cell, as the Latin-letters row shows, because a
    // blank in the script would split the step. Here "_" goes in and the blank is refused.
    QTest::newRow("a blank in a key is refused as typed")
        << ab << "click:1,0 end type:_b type:\u00b7"
        << "A_b=1|B=2" << 1 << 0
        << QStringList{QStringLiteral("Key may not contain blanks or control characters.")};
    // The tab in the key comes from the file and is kept; only the typed blank is refused, and X
    // still goes in.
    QTest::newRow("a blank typed next to a tab that a key from the file holds is refused")
        << QByteArray("KEY3\tHello world\n") << "click:1,0 end type:\u00b7X"
        << "KEY3\tHelloX=world" << 1 << 0
        << QStringList{QStringLiteral("Key may not contain blanks or control characters.")};
    // Typing # replaces the key of a cell just entered, is refused, and so A stays.
    QTest::newRow("a comment sign at the start of a key is refused")
        << ab << "click:1,0 type:#"
        << "A=1|B=2" << 1 << 0
        << QStringList{QStringLiteral(
               "Key may not start with \"#\" or \";\": the line would be read as a comment.")};
    // The current cell is row 1's text; U+0414 is outside code page 1252, so the keystroke is
    // refused and the text stays "1".
    QTest::newRow("a character the code page cannot hold is refused")
        << ab << "end type:\u0414"
        << "A=1|B=2" << 1 << 1
        << QStringList{QStringLiteral("The character \"\u0414\" (U+0414) is not in code page 1252 "
                                      "(Western), so an FXT file cannot hold it.")};
    // É, é, the blank from · and € are all in code page 1252, so the whole typed text goes in
    // after "1".
    QTest::newRow("Latin letters of the code page are fine")
        << ab << "type:\u00c9t\u00e9\u00b7\u20ac" << QStringLiteral("A=\u00c9t\u00e9 \u20ac|B=2")
        << 1 << 1 << QStringList();
    // xy goes after "1", Left puts the caret between x and y, and z goes in there.
    QTest::newRow("typing in the middle of a cell keeps the caret there")
        << ab << "end type:xy Left type:z"
        << "A=1xzy|B=2" << 1 << 1 << QStringList();
    // One Ctrl+Z takes back both typed letters, and the table follows.
    QTest::newRow("the cell editor's own undo goes into the table")
        << ab << "end type:xy Ctrl+Z"
        << "A=1|B=2" << 1 << 1 << QStringList();
    // None of these three shortcuts changes an entry or the current cell.
    QTest::newRow("Ctrl+S, which the cell editor does not take, changes nothing")
        << ab << "end type:x Ctrl+S Ctrl+Shift+A Ctrl+O"
        << "A=1x|B=2" << 1 << 1 << QStringList();
    // Left at the start of the text moves to the key column, "end" and then Right at the end of
    // the key move back to the text, and Home and then Left end on column 0.
    QTest::newRow("arrows at the edge of the text change the column")
        << ab << "Left end Right Home Left"
        << "A=1|B=2" << 1 << 0 << QStringList();
}

void TestEntryGrid::keyboardAndMouseScenarios()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, script);
    QFETCH(QString, entries);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QStringList, errors);
    load(file);
    // Steps are separated by blanks, and SkipEmptyParts keeps extra blanks from making empty
    // steps.
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts))
        act(step);
    QCOMPARE(entriesText(*m_table), entries);
    // gridRow turns the table's current row into a grid row, and tableRow turns it back below, so
    // the table and the view must agree on the current cell.
    QCOMPARE(EntryGrid::gridRow(m_table->currentRow()), row);
    QCOMPARE(m_grid->currentColumn(), column);
    QCOMPARE(m_grid->currentIndex(), m_grid->cellIndex(EntryGrid::tableRow(row), column));
    QVERIFY(m_grid->cellEditor());
    QCOMPARE(m_dialogs->errors(), errors);
    // One editor, on the current cell, and no other left behind.
    QCoreApplication::processEvents();
    // Pending events have run first, so an editor closed by the last step is counted as it ends
    // up.
    int visibleEditors = 0;
    for (const QLineEdit *editor : m_grid->viewport()->findChildren<QLineEdit *>())
        visibleEditors += editor->isVisible() ? 1 : 0;
    QCOMPARE(visibleEditors, 1);
    // The editor must sit on the current cell, not on a cell left earlier.
    QCOMPARE(m_grid->cellEditor()->geometry().topLeft(),
             m_grid->visualRect(m_grid->currentIndex()).topLeft());
}

void TestEntryGrid::everyKeystrokeGoesIntoTheTable()
{
    // The line gives key K1 and text "old"; the current cell starts on row 1's text, and "end"
    // puts the caret after "old".
    load("K1 old\n");
    act(QStringLiteral("end"));
    QTest::keyClick(m_grid->cellEditor(), Qt::Key_Exclam);
    QCOMPARE(m_table->textOf(0), "old!"); // without leaving the cell
    // Each Backspace goes into the table as well: "old!" becomes "old" and then "ol".
    QTest::keyClick(m_grid->cellEditor(), Qt::Key_Backspace);
    QTest::keyClick(m_grid->cellEditor(), Qt::Key_Backspace);
    QCOMPARE(m_table->textOf(0), "ol");
}

void TestEntryGrid::clickNotification_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("clicks");
    // One move by key or press counts one, and a press on the current cell counts none. In
    // "deleting the last row" Ctrl+Down gives one and the move up after the delete a second;
    // clearing from row 3 likewise gives two, while from row 2 only the Down counts.
    QTest::newRow("press on another data cell") << "click:2,1" << 1;
    QTest::newRow("press on the current cell goes to its editor") << "click:1,1" << 0;
    QTest::newRow("double-click raises one") << "dblclick:3,0" << 1;
    // The click on row 2 counts one, and the press on row 1, refused while a duplicate is held,
    // still counts, which makes two.
    QTest::newRow("refused move still raises it") << "click:2,0 type:a click:1,1" << 2;
    QTest::newRow("keyboard move") << "Down" << 1;
    // Up and Ctrl+Up on row 1 do not move, so nothing is raised.
    QTest::newRow("keyboard move that goes nowhere") << "Up Ctrl+Up" << 0;
    QTest::newRow("typing raises none") << "type:abc" << 0;
    QTest::newRow("Insert raises none") << "Insert" << 0;
    QTest::newRow("deleting the last row moves up and raises it") << "Ctrl+Down Ctrl+Delete" << 2;
    QTest::newRow("deleting another row raises none") << "Down Ctrl+Delete" << 1;
    QTest::newRow("clearing the table from row 3 raises it") << "Ctrl+Down clear" << 2;
    QTest::newRow("clearing the table from row 2 raises none") << "Down clear" << 1;
}

void TestEntryGrid::clickNotification()
{
    QFETCH(QString, script);
    QFETCH(int, clicks);
    load("A 1\nB 2\nC 3\n");
    // The spy is made after load, so only the script's steps are counted.
    QSignalSpy spy(m_grid.get(), &EntryGrid::clicked);
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts))
        act(step);
    QCOMPARE(spy.size(), clicks);
}

// edited is whether userEdited was emitted at all; moves, deleting a blank entry and a refused
// keystroke must not emit it.
void TestEntryGrid::userEditsAreReported_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("edited");
    QTest::newRow("typing") << "type:x" << true;
    QTest::newRow("deleting an entry") << "Ctrl+Delete" << true;
    QTest::newRow("deleting a blank entry") << "Insert Ctrl+Delete" << false;
    QTest::newRow("moving around") << "Down Up click:2,0" << false;
    QTest::newRow("a refused keystroke") << "click:1,0 type:=" << false;
}

void TestEntryGrid::userEditsAreReported()
{
    QFETCH(QString, script);
    QFETCH(bool, edited);
    load("A 1\nB 2\n");
    QSignalSpy spy(m_grid.get(), &EntryGrid::userEdited);
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts))
        act(step);
    // Any emission counts, so several emissions from one step still pass.
    QCOMPARE(!spy.isEmpty(), edited);
}

void TestEntryGrid::layoutFollowsTheWindow()
{
    QHeaderView *titles = m_grid->horizontalHeader();
    // Column 0, the key column, is titled "GXT-Name", and column 1 "Text".
    QCOMPARE(titles->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("GXT-Name"));
    QCOMPARE(titles->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Text"));
    // The key column starts 109 wide and each row 18 high.
    QCOMPARE(m_grid->columnWidth(0), 109);
    QCOMPARE(m_grid->rowHeight(0), 18);
    QCOMPARE(titles->height(), 18);                          // the title row is a row's height
    QCOMPARE(m_grid->viewport()->x(), m_grid->frameWidth()); // no row numbers left of the rows
    QCOMPARE(m_table->rowCount(), 1);                        // the blank row of the empty table
    // At each window width the text column takes the viewport's width less the key column and 2
    // more; a viewport 400 wide, for example, gives 400 − 109 − 2 = 289.
    for (int width : {300, 640}) {
        m_grid->resize(width, 200);
        QCOMPARE(m_grid->columnWidth(1), m_grid->viewport()->width() - 109 - 2);
    }
    titles->resizeSection(0, 150); // as a drag of the key column's border
    // The text column follows the dragged key column by the same rule.
    QCOMPARE(m_grid->columnWidth(1), m_grid->viewport()->width() - 150 - 2);
    // The text column cannot be dragged; its width only follows the rule above.
    QCOMPARE(titles->sectionResizeMode(1), QHeaderView::Fixed);
    QCOMPARE(titles->sectionResizeMode(0), QHeaderView::Interactive);
}

QTEST_MAIN(TestEntryGrid)
#include "tst_entrygrid.moc"
