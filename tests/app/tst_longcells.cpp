#include "entrygrid.h"
#include "entrygriddelegate.h"
#include "entrytable.h"
#include "fxtreader.h"
#include "mainform.h"
#include "memoryroom.h"
#include "programinfo.h"
#include "scripteddialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace glossmere;

// Cells of any length the reader takes, from the longest the cell editor
// edits to hundreds of megabytes: opened, drawn, moved to, edited as far as
// the cell allows, and saved with every byte.
class TestLongCells : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openEditAndSave_data();
    void openEditAndSave();
};

void TestLongCells::initTestCase()
{
    ProgramInfo::identify();
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestLongCells::openEditAndSave_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("pastGameLine");

    QTest::newRow("short") << qsizetype(40) << true << false;
    // Key, blank and text make 256 characters: a line the game stops at.
    QTest::newRow("past the game's line") << qsizetype(256 - 5) << true << true;
    QTest::newRow("longest editable") << EntryGridDelegate::longestEditable << true << true;
    QTest::newRow("a byte too long") << EntryGridDelegate::longestEditable + 1 << false << true;
    QTest::newRow("150 MB") << qsizetype(150'000'000) << false << true;
    QTest::newRow("200 MB") << qsizetype(200'000'000) << false << true;
}

void TestLongCells::openEditAndSave()
{
    QFETCH(qsizetype, length);
    QFETCH(bool, editable);
    QFETCH(bool, pastGameLine);
    // The file, the document's copy of it and the saved file read back.
    if (!MemoryRoom::available(std::size_t(length) * 4 + (std::size_t(256) << 20)))
        QSKIP("not memory enough for three copies of the long text");

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("long.fxt"));
    QByteArray text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = char('a' + i % 26);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("FIRST first text\r\nLONG ");
        file.write(text);
        file.write("\r\nLAST last text\r\n");
    }

    ScriptedDialogs dialogs;
    auto window =
        std::make_unique<TfrmMainForm>(dialogs, QStringList{QStringLiteral("glossmere"), path});
    window->FormCreate();
    window->resize(600, 300);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(dialogs.errors(), QStringList());
    EntryGrid &grid = *window->Content;
    EntryTable &table = window->table();
    QCOMPARE(table.entryCount(), 3);
    // The long cell is drawn, in view but not current.
    QVERIFY(!window->grab().isNull());

    // To the long text.
    QTest::keyClick(grid.cellEditor(), Qt::Key_Down);
    QCOMPARE(table.currentRow(), 1);
    QLineEdit *editor = grid.cellEditor();
    QVERIFY(editor);
    QVERIFY(!window->grab().isNull());
    QCOMPARE(grid.editorShowsPart(), !editable);
    QCOMPARE(editor->isReadOnly(), !editable);
    QCOMPARE(grid.editorMarkReason().contains(QStringLiteral("more than the 255 the game reads")),
             pastGameLine && editable);
    if (editable) {
        QCOMPARE(editor->text().toLatin1(), text);
        QVERIFY(!grid.partNote() || !grid.partNote()->isVisible());
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("!"));
        if (length < EntryGridDelegate::longestEditable)
            text += '!'; // the longest takes no more
    } else {
        QVERIFY(text.startsWith(editor->text().toLatin1()));
        QVERIFY(editor->text().size() < 4096);
        QVERIFY(grid.partNote() && grid.partNote()->isVisible());
        QVERIFY2(grid.partNote()->text().endsWith(QStringLiteral("B, read-only")),
                 qPrintable(grid.partNote()->text()));
        QVERIFY2(editor->toolTip().startsWith(QStringLiteral("This text is ")),
                 qPrintable(editor->toolTip()));
        // Typing into it changes nothing: the text stays whole.
        QTest::keyClicks(editor, QStringLiteral("zz"));
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(table.textOf(1).size(), length);
        QCOMPARE(dialogs.errors(), QStringList());
    }
    // Its key is edited as any key; so is the next entry's text.
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(grid.cellEditor(), Qt::Key_Left);
    QCOMPARE(grid.currentColumn(), int(EntryTable::KeyColumn));
    QVERIFY(!grid.editorShowsPart());
    QTest::keyClicks(grid.cellEditor(), QStringLiteral("GIANT"));
    QTest::keyClick(grid.cellEditor(), Qt::Key_Down);
    QTest::keyClick(grid.cellEditor(), Qt::Key_End);
    QTest::keyClick(grid.cellEditor(), Qt::Key_Right);
    QCOMPARE(grid.currentColumn(), int(EntryTable::TextColumn));
    QTest::keyClicks(grid.cellEditor(), QStringLiteral("changed"));
    // Back up over the long cell and to it again.
    QTest::keyClick(grid.cellEditor(), Qt::Key_Up);
    QTest::keyClick(grid.cellEditor(), Qt::Key_Up);
    QTest::keyClick(grid.cellEditor(), Qt::Key_Down);
    QCOMPARE(grid.editorShowsPart(), !editable);
    QVERIFY(!window->grab().isNull());

    // Where the line is longer than the game reads, Save asks first: the
    // answer is to write it anyway.
    dialogs.stoppingLineAnswers.enqueue(true);
    window->findChild<QAction *>(QStringLiteral("ToolButton3"))->trigger();
    QCOMPARE(dialogs.errors(), QStringList());
    window.reset();

    EntryTable saved;
    FxtReader::read(path, saved);
    QCOMPARE(saved.entryCount(), 3);
    QCOMPARE(saved.keyOf(0), QByteArrayView("FIRST"));
    QCOMPARE(saved.keyOf(1), QByteArrayView("GIANT"));
    QCOMPARE(saved.textOf(1).size(), text.size());
    QVERIFY(saved.textOf(1) == QByteArrayView(text));
    QCOMPARE(saved.keyOf(2), QByteArrayView("LAST"));
    QCOMPARE(saved.textOf(2), QByteArrayView("changed"));
}

QTEST_MAIN(TestLongCells)

#include "tst_longcells.moc"
