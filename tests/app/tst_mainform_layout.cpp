// The main window as it is laid out: its size and bars, the menus' items and
// the toolbar's buttons with their glyphs, the status bar that shows no
// tip, the File menu's access letters, and the About window.

#include "entriestext.h"
#include "entrygrid.h"
#include "entrytable.h"
#include "formtest.h"
#include "glyphlist.h"
#include "mainform.h"
#include "savedheader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace glossmere;

class TestMainFormLayout : public FormTest
{
    Q_OBJECT

private slots:
    void layout();
    void menuItems_data();
    void menuItems();
    void toolBarButtons_data();
    void toolBarButtons();
    void toolBarSeparatorIsNoButton();
    void statusBarNeverShowsAMessage();
    void fileMenuAccessLetters_data();
    void fileMenuAccessLetters();

    void aboutIsShownModally_data();
    void aboutIsShownModally();
    void aboutWithoutAnAboutWindowDoesNothing();
};

// Each test starts the window through the fixture before it looks at it. This test checks the
// window's name and title, its size, where its bars sit, its font, the grid's measures, that no
// command has a shortcut, and that the toolbar offers no context menu.
void TestMainFormLayout::layout()
{
    m_form->startWindow();
    TfrmMainForm &w = m_form->window();
    QCOMPARE(w.objectName(), QStringLiteral("frmMainForm"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Glossmere"));
    // The client area, 426 x 291, is below the menu bar.
    QCOMPARE(w.width(), 426);
    // geometry().bottom() is the menu bar's last pixel row, so bottom() + 1 is the bar's height
    // when it starts at y 0. For example, a 20-pixel bar has bottom() 19, and a window 311 high
    // gives 311 - 19 - 1 = 291.
    QCOMPARE(w.height() - w.MainMenu->geometry().bottom() - 1, 291);
    // The grid, toolbar and status bar must fill the client area with nothing between them. With
    // the bar heights checked below, that leaves 291 - 29 - 19 = 243 for the grid.
    QCOMPARE(w.centralWidget()->height() + w.ToolBar->height() + w.StatusBar1->height(), 291);

    QCOMPARE(w.menuBar(), w.MainMenu);
    QCOMPARE(w.MainMenu->objectName(), QStringLiteral("MainMenu"));
    QCOMPARE(w.centralWidget(), w.Content);
    QCOMPARE(w.Content->objectName(), QStringLiteral("Content"));
    QCOMPARE(w.statusBar(), w.StatusBar1);
    QCOMPARE(w.StatusBar1->objectName(), QStringLiteral("StatusBar1"));
    QCOMPARE(w.ToolBar->objectName(), QStringLiteral("ToolBar"));
    QCOMPARE(w.toolBarArea(w.ToolBar), Qt::TopToolBarArea);

    // The menu bar holds File, then Help.
    const QList<QAction *> menus = w.MainMenu->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->menu(), w.File1);
    QCOMPARE(menus[1]->menu(), w.Help1);
    QCOMPARE(w.File1->objectName(), QStringLiteral("File1"));
    QCOMPARE(w.File1->title(), QStringLiteral("&File"));
    QCOMPARE(w.Help1->objectName(), QStringLiteral("Help1"));
    QCOMPARE(w.Help1->title(), QStringLiteral("&Help"));

    // Tahoma at 8 points where it is installed, else the system's font.
    const bool tahoma = QFontDatabase::families().contains(QStringLiteral("Tahoma"));
    // The family depends on the machine, but the point size is 8 in both cases.
    QCOMPARE(w.font().family(),
             tahoma ? QStringLiteral("Tahoma")
                    : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QCOMPARE(w.font().pointSize(), 8);

    // Heights of the bars, and the grid's measures.
    QCOMPARE(w.ToolBar->height(), 29);
    QCOMPARE(w.StatusBar1->height(), 19);
    // Row 0 is measured before any file is opened, which works because an empty table still shows
    // one blank row.
    QCOMPARE(w.Content->columnWidth(EntryTable::KeyColumn), 109);
    QCOMPARE(w.Content->rowHeight(0), 18);

    // No command has a shortcut; access letters are all there is.
    for (const QAction *action : w.findChildren<QAction *>())
        QVERIFY2(action->shortcuts().isEmpty(), qPrintable(action->objectName()));

    // The toolbar cannot be hidden from a context menu.
    const QPoint onToolBar = w.ToolBar->geometry().center();
    // The event is sent to the window at the toolbar's centre, in window coordinates. The
    // processEvents call lets any popup open before the check, so no active popup means no menu
    // was offered.
    QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, onToolBar, w.mapToGlobal(onToolBar));
    QApplication::sendEvent(&w, &menuRequest);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void TestMainFormLayout::menuItems_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>(
        "items"); // "NAME|TEXT|GLYPH" (GLYPH -1: none); "NAME|-" a separator
    // Items are listed in menu order, because the loop in menuItems pairs entry i with action i.
    QTest::newRow("File") << "File1"
                          << QStringList{"OpenFXT1|&New FXT|0",
                                         "OpenFXT2|&Open FXT|1",
                                         "SaveFXT1|&Save FXT|2",
                                         "N1|-",
                                         "SaveFXTAs1|S&ave FXT As ...|-1",
                                         "N2|-",
                                         "Exit1|&Exit|-1"};
    // The Help menu has a single item, which shows glyph 5.
    QTest::newRow("Help") << "Help1" << QStringList{"Info1|&About Glossmere|5"};
}

void TestMainFormLayout::menuItems()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    m_form->startWindow();
    const auto *popup = m_form->window().findChild<QMenu *>(menu);
    QVERIFY(popup);
    const QList<QAction *> actions = popup->actions();
    QCOMPARE(actions.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        // A separator splits into two fields and any other item into three. item[2] is read only
        // after the separator case has continued.
        const QStringList item = items[i].split(u'|');
        const QAction *action = actions[i];
        QCOMPARE(action->objectName(), item[0]);
        if (item[1] == QLatin1String("-")) {
            QVERIFY2(action->isSeparator(), qPrintable(item[0]));
            continue;
        }
        QVERIFY2(!action->isSeparator(), qPrintable(item[0]));
        QCOMPARE(action->text(), item[1]);
        QVERIFY(action->isEnabled());
        // "-1" parses to -1, which means the action must have no icon at all.
        const int glyph = item[2].toInt();
        if (glyph < 0) {
            QVERIFY2(action->icon().isNull(), qPrintable(item[0]));
            continue;
        }
        QVERIFY2(!action->icon().isNull(), qPrintable(item[0]));
        // Icons are compared as the images they render at 16 x 16, taken from the window's own
        // ImageList, rather than as QIcon objects.
        QCOMPARE(action->icon().pixmap(16, 16).toImage(),
                 m_form->window().ImageList.icon(glyph).pixmap(16, 16).toImage());
    }
}

void TestMainFormLayout::toolBarButtons_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("glyph");
    // Position 3 is left out here because it is the separator, ToolButton4, which
    // toolBarSeparatorIsNoButton checks.
    QTest::newRow("New") << 0 << "ToolButton1" << int(GlyphList::NewGlyph);
    QTest::newRow("Open") << 1 << "ToolButton2" << int(GlyphList::OpenGlyph);
    QTest::newRow("Save") << 2 << "ToolButton3" << int(GlyphList::SaveGlyph);
    QTest::newRow("Add entry") << 4 << "ToolButton5" << int(GlyphList::AddGlyph);
    QTest::newRow("Delete entry") << 5 << "ToolButton6" << int(GlyphList::DeleteGlyph);
}

void TestMainFormLayout::toolBarButtons()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(int, glyph);
    m_form->startWindow();
    const QList<QAction *> actions = m_form->window().ToolBar->actions();
    // Every row expects six actions: the five buttons, plus the separator at index 3.
    QCOMPARE(actions.size(), 6);
    QCOMPARE(actions[3]->objectName(), QStringLiteral("ToolButton4"));
    QAction *action = actions[position];
    QCOMPARE(action->objectName(), name);
    QVERIFY(action->text().isEmpty());
    QVERIFY(action->toolTip().isEmpty()); // it would default to the text
    QVERIFY(action->statusTip().isEmpty());

    // widgetForAction gives the widget the toolbar made for the action. qobject_cast yields null
    // unless that widget is a QToolButton, and QVERIFY then fails.
    auto *button = qobject_cast<QToolButton *>(m_form->window().ToolBar->widgetForAction(action));
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QVERIFY(button->toolTip().isEmpty());
    QVERIFY(button->text().isEmpty());

    // The glyph is the one of the list, and each button has its own.
    const QImage shown = action->icon().pixmap(16, 16).toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, m_form->window().ImageList.icon(glyph).pixmap(16, 16).toImage());
    // Comparing against every other glyph in the list fails if this button uses a wrong index, or
    // if two entries of the list draw the same image.
    for (int other = 0; other < GlyphList::GlyphCount; ++other) {
        if (other != glyph)
            QVERIFY(shown != m_form->window().ImageList.icon(other).pixmap(16, 16).toImage());
    }
}

void TestMainFormLayout::toolBarSeparatorIsNoButton()
{
    m_form->startWindow();
    QWidget *separator = m_form->window().ToolBar->widgetForAction(m_form->window().ToolButton4);
    QVERIFY(separator);
    QVERIFY(!qobject_cast<QAbstractButton *>(separator));
    QVERIFY(separator->isVisible());
    // The separator must take exactly 8 pixels of the toolbar's width.
    QCOMPARE(separator->width(), 8);
    // It lies between Save and Add entry.
    const int saveRight =
        m_form->window().ToolBar->widgetForAction(m_form->window().ToolButton3)->geometry().right();
    const int addLeft =
        m_form->window().ToolBar->widgetForAction(m_form->window().ToolButton5)->geometry().left();
    // The strict comparisons mean the separator overlaps neither of its neighbours.
    QVERIFY(separator->geometry().left() > saveRight);
    QVERIFY(separator->geometry().right() < addLeft);
    // A click on it runs nothing.
    QTest::mouseClick(separator, Qt::LeftButton);
    QCoreApplication::processEvents();
    // No dialog, an empty table and an unmodified document together show that none of New, Open,
    // Save, Add entry or Delete entry ran.
    QVERIFY(m_form->dialogs().log.isEmpty());
    QVERIFY(m_form->window().table().isEmpty());
    QVERIFY(!m_form->window().isModified());
}

void TestMainFormLayout::statusBarNeverShowsAMessage()
{
    m_form->startWindow();
    // A status tip is sent to the grid, the toolbar and the window itself in turn. After each one
    // the status bar must still hold an empty message.
    for (QWidget *receiver : {static_cast<QWidget *>(m_form->window().Content),
                              static_cast<QWidget *>(m_form->window().ToolBar),
                              static_cast<QWidget *>(&m_form->window())}) {
        QStatusTipEvent tip(QStringLiteral("a status tip"));
        QApplication::sendEvent(receiver, &tip);
        QCOMPARE(m_form->window().StatusBar1->currentMessage(), QString());
    }
    // A status tip may also come from an action, so every action must carry none.
    for (const QAction *action : m_form->window().findChildren<QAction *>())
        QVERIFY2(action->statusTip().isEmpty(), qPrintable(action->objectName()));
}

void TestMainFormLayout::fileMenuAccessLetters_data()
{
    // Per row: the access letter, the dialogs it should log, the table afterwards as entriesText,
    // the only file in the folder afterwards, and whether the window is still shown.
    QTest::addColumn<char>("letter");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("open");
    const QByteArray ab = "A 1\nB 2\n";
    // New clears the table, but it leaves doc.fxt on disk as it was read.
    QTest::newRow("N: New") << 'n' << QStringList{} << "" << ab << true;
    QTest::newRow("O: Open") << 'o' << QStringList{"open dialog"} << "A=1|B=2" << ab << true;
    // Save rewrites doc.fxt as savedHeader followed by the entries, with CRLF line ends. This
    // differs from the LF text the file was created with.
    QTest::newRow("S: Save") << 's' << QStringList{} << "A=1|B=2" << savedHeader + "A 1\r\nB 2\r\n"
                             << true;
    // Save As only shows the save dialog. The expected folder still holds doc.fxt unchanged, and
    // no second file.
    QTest::newRow("A: Save As") << 'a' << QStringList{"save dialog"} << "A=1|B=2" << ab << true;
    // Exit leaves the document loaded but hides the window.
    QTest::newRow("E: Exit") << 'e' << QStringList{} << "A=1|B=2" << ab << false;
}

// Alt+F opens the File menu; each item's letter runs its command.
void TestMainFormLayout::fileMenuAccessLetters()
{
    QFETCH(char, letter);
    QFETCH(QStringList, log);
    QFETCH(QString, entries);
    QFETCH(QByteArray, file);
    QFETCH(bool, open);
    // Before the letter is pressed, doc.fxt is opened through the Open button with a queued dialog
    // answer. The log is then cleared, so that only what the letter causes is compared.
    createFiles(m_form->folder().path(), Files{{"doc.fxt", "A 1\nB 2\n"}});
    m_form->startWindow();
    m_form->dialogs().openAnswers.enqueue(m_form->folder().filePath(QStringLiteral("doc.fxt")));
    m_form->window().ToolButton2Click();
    m_form->dialogs().log.clear();

    QTest::keyClick(&m_form->window(), Qt::Key_F, Qt::AltModifier);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activePopupWidget(), m_form->window().File1);
    // The key goes to the File popup itself, which is active once Alt+F has been processed.
    QTest::keyClick(m_form->window().File1, letter);
    QCoreApplication::processEvents();
    // The popup must have closed once its command ran.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(m_form->dialogs().log, log);
    QCOMPARE(entriesText(m_form->window().table()), entries);
    // The whole folder listing is compared, so a stray extra file fails as well as a wrong
    // content.
    QCOMPARE(described(filesIn(m_form->folder().path())), described(Files{{"doc.fxt", file}}));
    QCOMPARE(m_form->window().isVisible(), open);
}

// ---- About ------------------------------------------------------------------

void TestMainFormLayout::aboutIsShownModally_data()
{
    QTest::addColumn<bool>("fromMenu");
    // The direct slot call and the menu item's trigger must behave the same.
    QTest::newRow("Info1Click") << false;
    QTest::newRow("the Help menu item") << true;
}

void TestMainFormLayout::aboutIsShownModally()
{
    QFETCH(bool, fromMenu);
    m_form->startWindow();
    // The dialog belongs to the window and stands in as the About window for this test only.
    QDialog about(&m_form->window());
    m_form->window().setAboutForm(&about);
    bool shown = false;
    bool modal = false;
    // A zero-time timer fires only once an event loop runs. It therefore runs inside About only if
    // About shows the dialog modally and waits. Otherwise it fires after the checks, and shown
    // stays false. reject() ends that modal loop.
    QTimer::singleShot(0, &about, [&] {
        shown = about.isVisible();
        modal = QApplication::activeModalWidget() == &about;
        about.reject();
    });
    if (fromMenu)
        m_form->window().Info1->trigger();
    else
        m_form->window().Info1Click();
    QVERIFY(shown);
    QVERIFY(modal);
    // Once rejected, the dialog is hidden again and the main window stays open.
    QVERIFY(!about.isVisible());
    QVERIFY(m_form->window().isVisible());
    QVERIFY(m_form->dialogs().log.isEmpty());
}

void TestMainFormLayout::aboutWithoutAnAboutWindowDoesNothing()
{
    m_form->startWindow();
    // No About window was set, so the trigger must open no modal window and log no dialog.
    m_form->window().Info1->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(m_form->dialogs().log.isEmpty());
}

QTEST_MAIN(TestMainFormLayout)
#include "tst_mainform_layout.moc"
