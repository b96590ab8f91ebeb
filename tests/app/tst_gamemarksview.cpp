#include "entrygrid.h"
#include "entrytable.h"
#include "filebytes.h"
#include "findbar.h"
#include "gamemarks.h"
#include "gamemarksbar.h"
#include "mainform.h"
#include "programinfo.h"
#include "savedheader.h"
#include "scripteddialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace glossmere;

// The game's marks in the window: drawn in the key cells, in the cell
// editor while it is typed into, counted in their bar, followed by F8 and
// Shift+F8, and the Save question of a line the game stops at.
class TestGameMarksView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aFileWithoutProblemsLooksAsAlways();
    void marksAreDrawnAndCounted();
    void theFirstScreenComesBeforeTheCount();
    void marksFollowTypingUndoReplaceAndDelete();
    void f8GoesRoundTheMarks();
    void saveAsksBeforeALineTheGameStopsAt_data();
    void saveAsksBeforeALineTheGameStopsAt();

private:
    // Opens name of the folder (written with content first) in a shown
    // window, and waits for the folder's earlier files to be read.
    void open(const char *name, const QByteArray &content);
    QString path(const char *name) const { return m_folder->filePath(QString::fromLatin1(name)); }
    EntryGrid &grid() const { return *m_window->Content; }
    GameMarks &marks() const { return m_window->document().marks(); }
    // The count bar's words, once the count is done.
    QString countText() const;
    // The colour drawn at the left edge of the key cell of row.
    QColor keyCellEdge(int row) const;

    std::unique_ptr<QTemporaryDir> m_folder;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TfrmMainForm> m_window;
};

void TestGameMarksView::initTestCase()
{
    ProgramInfo::identify();
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestGameMarksView::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_dialogs = ScriptedDialogs();
}

void TestGameMarksView::cleanup()
{
    m_window.reset();
}

void TestGameMarksView::open(const char *name, const QByteArray &content)
{
    QVERIFY(FileBytes::write(path(name), content));
    m_window = std::make_unique<TfrmMainForm>(m_dialogs,
                                              QStringList{QStringLiteral("glossmere"), path(name)});
    QSignalSpy folderRead(&m_window->document(), &Document::folderRead);
    m_window->FormCreate();
    m_window->resize(600, 300);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(!folderRead.isEmpty() || folderRead.wait(5000));
    QCOMPARE(m_dialogs.errors(), QStringList());
}

QString TestGameMarksView::countText() const
{
    GameMarksBar *bar = m_window->marksBar();
    if (!QTest::qWaitFor([bar] { return !bar->isCounting(); }, 5000))
        return QStringLiteral("<still counting>");
    QCoreApplication::processEvents();
    return bar->countText();
}

QColor TestGameMarksView::keyCellEdge(int row) const
{
    const QRect cell = grid().visualRect(grid().cellIndex(row, EntryTable::KeyColumn));
    const QImage image = grid().viewport()->grab().toImage();
    return image.pixelColor(cell.left() + 1, cell.center().y());
}

void TestGameMarksView::aFileWithoutProblemsLooksAsAlways()
{
    open("plain.fxt", "ONE first\r\nTWO second\r\n");
    QCOMPARE(countText(), QString());
    QVERIFY(m_window->marksBar()->isHidden());
    // Nothing is drawn over the cells: the key cell's edge is the grid's own.
    QCOMPARE(keyCellEdge(1), keyCellEdge(5));
    QCOMPARE(marks().markOf(0), GameMarks::Mark::None);
}

void TestGameMarksView::marksAreDrawnAndCounted()
{
    QVERIFY(FileBytes::write(path("a_first.fxt"), "SHARED one\r\n"));
    open("b_second.fxt", "SHARED two\r\nMISSION1 long key\r\nOK fine\r\nTITLE #Chapter\r\n");
    QCOMPARE(marks().markOf(0), GameMarks::Mark::LosesText);  // the earlier file gives the key
    QCOMPARE(marks().markOf(1), GameMarks::Mark::WorthALook); // longer than a label
    QCOMPARE(marks().markOf(2), GameMarks::Mark::None);
    QCOMPARE(marks().markOf(3), GameMarks::Mark::LosesText); // a text starting with "#"
    QCOMPARE(
        countText(),
        QStringLiteral("3 entries the game reads otherwise. F8: the next, Shift+F8: the previous"));
    // The two strengths look apart, and a plain entry unmarked.
    const QColor loses = keyCellEdge(0);
    const QColor look = keyCellEdge(1);
    const QColor plain = keyCellEdge(2);
    QVERIFY(loses != plain);
    QVERIFY(look != plain);
    QVERIFY(loses != look);
    // The reason, worded as fxt check words it, naming the earlier file.
    QVERIFY2(marks().findingOf(0).reason.contains(QStringLiteral("a_first.fxt:1")),
             qPrintable(marks().findingOf(0).reason));
    // The cell editor on a marked key shows the mark and gives the reason.
    QVERIFY(grid().showMatch(0, EntryTable::KeyColumn, 0, 0));
    QVERIFY(grid().editorMark() && grid().editorMark()->isVisible());
    QCOMPARE(grid().editorMarkReason(), marks().findingOf(0).reason);
}

namespace {

// Calls a function at each event of a kind an object gets.
class EventWatcher : public QObject
{
public:
    EventWatcher(QObject *watched, QEvent::Type type, std::function<void()> seen)
        : m_type(type), m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            m_seen();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

} // namespace

// The count runs in slices of the event loop; none of them may come
// between the window's showing and its first paint, which a file of many
// marks would keep back by a slice.
void TestGameMarksView::theFirstScreenComesBeforeTheCount()
{
    QVERIFY(FileBytes::write(path("marked.fxt"), "MISSION1 long key\r\nTITLE #Chapter\r\n"));
    m_window = std::make_unique<TfrmMainForm>(
        m_dialogs, QStringList{QStringLiteral("glossmere"), path("marked.fxt")});
    m_window->FormCreate();
    QVERIFY(!marks().isCounted());
    std::optional<bool> countedAtFirstPaint;
    const EventWatcher watcher(m_window.get(), QEvent::Paint, [&] {
        if (!countedAtFirstPaint)
            countedAtFirstPaint = marks().isCounted();
    });
    m_window->resize(600, 300);
    m_window->show();
    QVERIFY(QTest::qWaitFor([&] { return countedAtFirstPaint.has_value(); }, 5000));
    QCOMPARE(*countedAtFirstPaint, false);
    QCOMPARE(
        countText(),
        QStringLiteral("2 entries the game reads otherwise. F8: the next, Shift+F8: the previous"));
}

void TestGameMarksView::marksFollowTypingUndoReplaceAndDelete()
{
    open("typed.fxt", "ONE first\r\nTWO second\r\nTHREE third\r\n");
    QCOMPARE(countText(), QString());
    // Typing a text past the game's line marks it, and every entry after
    // it, as it is typed.
    QVERIFY(grid().showMatch(0, EntryTable::TextColumn, 0, 0));
    QLineEdit *editor = grid().cellEditor();
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QString(250, QLatin1Char('x')));
    QCOMPARE(marks().markOf(0), GameMarks::Mark::LosesText);
    QCOMPARE(marks().markOf(2), GameMarks::Mark::LosesText);
    QVERIFY(grid().editorMarkReason().contains(QStringLiteral("more than the 255 the game reads")));
    QCOMPARE(
        countText(),
        QStringLiteral("3 entries the game reads otherwise. F8: the next, Shift+F8: the previous"));
    // Undo takes the text back, and the marks with it.
    grid().undo();
    grid().undo();
    QCOMPARE(m_window->table().textOf(0), QByteArrayView("first"));
    QCOMPARE(marks().markOf(0), GameMarks::Mark::None);
    QCOMPARE(countText(), QString());
    // Replace all makes a key long; deleting that entry takes its mark.
    FindBar *find = m_window->findBar();
    find->openReplace();
    find->field()->setText(QStringLiteral("TWO"));
    find->replaceField()->setText(QStringLiteral("TWOTWOTWO"));
    find->replaceAll();
    QCOMPARE(m_window->table().keyOf(1), QByteArrayView("TWOTWOTWO"));
    QCOMPARE(marks().markOf(1), GameMarks::Mark::WorthALook);
    QCOMPARE(
        countText(),
        QStringLiteral("1 entry the game reads otherwise. F8: the next, Shift+F8: the previous"));
    find->dismiss();
    QVERIFY(grid().showMatch(1, EntryTable::KeyColumn, 0, 0));
    grid().deleteCurrentRow();
    QCOMPARE(m_window->table().entryCount(), 2);
    QCOMPARE(countText(), QString());
}

void TestGameMarksView::f8GoesRoundTheMarks()
{
    open("round.fxt", "A1 a\r\nLONGKEY01 b\r\nB1 c\r\nLONGKEY02 d\r\nC1 e\r\n");
    QCOMPARE(
        countText(),
        QStringLiteral("2 entries the game reads otherwise. F8: the next, Shift+F8: the previous"));
    QVERIFY(!m_window->isModified());
    const QList<std::pair<Qt::KeyboardModifiers, int>> presses = {
        {Qt::NoModifier, 1},    {Qt::NoModifier, 3},    {Qt::NoModifier, 1}, // round the end
        {Qt::ShiftModifier, 3}, {Qt::ShiftModifier, 1}, {Qt::ShiftModifier, 3}};
    for (const auto &[modifiers, row] : presses) {
        QTest::keyClick(grid().cellEditor(), Qt::Key_F8, modifiers);
        QCOMPARE(m_window->table().currentRow(), row);
        QCOMPARE(grid().currentColumn(), int(EntryTable::TextColumn));
    }
    // A move that is no click: the document is not modified by it.
    QVERIFY(!m_window->isModified());
}

void TestGameMarksView::saveAsksBeforeALineTheGameStopsAt_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes writes") << true;
    QTest::newRow("no stops Exit") << false;
}

void TestGameMarksView::saveAsksBeforeALineTheGameStopsAt()
{
    QFETCH(bool, yes);
    open("stops.fxt", "ONE first\r\nTWO second\r\n");
    QVERIFY(grid().showMatch(0, EntryTable::TextColumn, 0, 0));
    QTest::keyClick(grid().cellEditor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(grid().cellEditor(), QString(300, QLatin1Char('y')));
    m_dialogs.saveChangesAnswers.enqueue(UserDialogs::Yes);
    m_dialogs.stoppingLineAnswers.enqueue(yes);
    m_window->Exit1Click();
    QVERIFY(
        m_dialogs.log.contains(QStringLiteral("stops the game? line 4, 304 characters, 1 after")));
    const QByteArray saved = FileBytes::read(path("stops.fxt"));
    if (yes) {
        QCOMPARE(saved, savedHeader + "ONE " + QByteArray(300, 'y') + "\r\nTWO second\r\n");
        QVERIFY(!m_window->isVisible());
    } else {
        QCOMPARE(saved, QByteArray("ONE first\r\nTWO second\r\n"));
        QVERIFY(m_window->isVisible()); // Exit did not go on
        QVERIFY(m_window->isModified());
    }
}

QTEST_MAIN(TestGameMarksView)

#include "tst_gamemarksview.moc"
