// The main window's start-up: the file named as the program's first
// argument, opened before the window is shown, after the file-type
// registration.

#include "documentmessages.h"
#include "entriestext.h"
#include "entrygrid.h"
#include "formtest.h"
#include "mainform.h"

#include <QTest>
#include <QToolBar>

using namespace glossmere;

class TestMainFormStartup : public FormTest
{
    Q_OBJECT

private slots:
    void startUpOpen_data();
    void startUpOpen();
};

// Per row: the files in the folder beforehand, the program's arguments, the dialogs expected, the
// document's file name afterwards and its entries.
void TestMainFormStartup::startUpOpen_data()
{
    QTest::addColumn<Files>("before");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("entries");

    const Files doc{{"doc.fxt", "A 1\nB 2\n"}};
    QTest::newRow("no argument: untitled and empty")
        << doc << QStringList{"glossmere"} << QStringList{} << ""
        << "";
    QTest::newRow("an empty argument opens nothing")
        << doc << QStringList{"glossmere", ""} << QStringList{} << ""
        << "";
    // Names beginning "$/" pass through the fixture's inFolder and logInFolder. Arguments and
    // expectations are treated alike, so they compare in the same form.
    QTest::newRow("the file named is opened without the dialog")
        << doc << QStringList{"glossmere", "$/doc.fxt"} << QStringList{} << "$/doc.fxt"
        << "A=1|B=2";
    // Only the first argument after the program name is opened; the rest are ignored.
    QTest::newRow("only the first argument is opened")
        << Files{{"doc.fxt", "A 1\nB 2\n"}, {"other.fxt", "X 9\n"}}
        << QStringList{"glossmere", "$/other.fxt", "$/doc.fxt"} << QStringList{} << "$/other.fxt"
        << "X=9";
    // A missing file logs one error. The name stays the document's file name, and the table stays
    // empty.
    QTest::newRow("a missing file is reported and its name kept")
        << Files{} << QStringList{"glossmere", "$/missing.fxt"}
        << QStringList{"error: " + cannotOpen("$/missing.fxt") + "."} << "$/missing.fxt"
        << "";
    QTest::newRow("a file with a duplicate key: what was read, untitled")
        << Files{{"dup.fxt", "A 1\nB 2\nb 3\n"}} << QStringList{"glossmere", "$/dup.fxt"}
        << QStringList{"error: " + partlyRead(duplicateKey("b"), "line 3; first on line 2", 1) +
                       "."}
        << ""
        << "A=1|B=2";
}

void TestMainFormStartup::startUpOpen()
{
    QFETCH(Files, before);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, log);
    QFETCH(QString, fileName);
    QFETCH(QString, entries);
    createFiles(m_form->folder().path(), before);

    // The window is created but not started, so the hooks below can be attached before FormCreate
    // runs.
    m_form->createWindow(m_form->inFolder(arguments));
    // The Open button's tag while the table changes: 1 during the start-up open.
    QList<int> tagsWhileReading;
    connect(&m_form->window().table(), &QAbstractItemModel::modelReset, this,
            [&] { tagsWhileReading.append(m_form->window().ToolButton2->data().toInt()); });
    int registrations = 0;
    // The registration hook asserts that it runs before any entry is read and before any table
    // reset.
    m_form->window().setFileTypeRegistration([&] {
        ++registrations;
        QVERIFY(m_form->window().table().isEmpty()); // before the open
        QVERIFY(tagsWhileReading.isEmpty());
    });
    m_form->window().FormCreate();

    QCOMPARE(registrations, 1);
    QCOMPARE(m_form->dialogs().log, m_form->logInFolder(log));
    QCOMPARE(m_form->window().fileName(), m_form->inFolder(fileName));
    QCOMPARE(entriesText(m_form->window().table()), entries);
    QVERIFY(!m_form->window().isModified());
    QCOMPARE(m_form->window().ToolButton2->data().toInt(), 0);
    // value(1) yields an empty string when there is no second argument. Both that case and an
    // empty argument count as not opened.
    const bool opened = !arguments.value(1).isEmpty();
    QCOMPARE(tagsWhileReading.isEmpty(), !opened);
    for (int tag : tagsWhileReading)
        QCOMPARE(tag, 1);
    // One grid row an entry; an empty table shows one blank row.
    QCOMPARE(m_form->window().Content->model()->rowCount(),
             std::max<int>(1, int(m_form->window().table().entryCount())));

    // Afterwards Open asks for a file as usual.
    m_form->window().show();
    QVERIFY(QTest::qWaitForWindowActive(&m_form->window()));
    m_form->dialogs().log.clear();
    // With no answer queued, the Open click logs the dialog but leaves the start-up file name and
    // entries in place.
    QTest::mouseClick(m_form->window().ToolBar->widgetForAction(m_form->window().ToolButton2),
                      Qt::LeftButton);
    QCOMPARE(m_form->dialogs().log, QStringList{QStringLiteral("open dialog")});
    QCOMPARE(m_form->window().fileName(), m_form->inFolder(fileName));
    QCOMPARE(entriesText(m_form->window().table()), entries);
}

QTEST_MAIN(TestMainFormStartup)
#include "tst_mainform_startup.moc"
