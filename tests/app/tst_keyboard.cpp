// Every key a keyboard can send, as a keyboard sends it, into the real main
// window; then a long random walk of keys, clicks and commands. The program
// must survive each, change the document only as its rules say, and leave
// exactly one cell editor on the current cell.

#include "codepage.h"
#include "entriestext.h"
#include "entrygrid.h"
#include "entrytable.h"
#include "findbar.h"
#include "keyboardconventions.h"
#include "mainform.h"
#include "programinfo.h"
#include "savedheader.h"
#include "scripteddialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace glossmere;

namespace {

// Three entries, keys A, B and C with texts 1, 2 and 3, each line ended by CR LF. init writes
// these bytes and enterState writes them again before every state, so each state starts from them.
// When no save is expected, the file must still hold exactly these bytes.
const QByteArray fixture = "A 1\r\nB 2\r\nC 3\r\n";

// The text a PC keyboard sends with a key, as X11 and Windows give it: Ctrl
// turns a letter into its control character (Ctrl+S is "\x13"), function
// and cursor keys send none.
QString keyboardText(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Shift picks the case and Ctrl masks the letter to five bits. So Ctrl+Shift+S gives 'S'
    // (0x53) & 0x1f = 0x13, the same as Ctrl+S from 's' (0x73).
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const char letter = char((shift ? 'A' : 'a') + (key - Qt::Key_A));
        return ctrl ? QString(QChar(letter & 0x1f)) : QString(QChar(letter));
    }
    // Shift leaves digits as digits. With Ctrl, 2 gives 0, 3 to 7 give 0x1b to 0x1f (Ctrl+5 is '5'
    // - '3' + 0x1b = 0x1d), 8 gives 0x7f, and 0, 1 and 9 keep their digit.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        char digit = char('0' + (key - Qt::Key_0));
        if (ctrl) {
            if (digit == '2')
                digit = 0;
            else if (digit >= '3' && digit <= '7')
                digit = char(digit - '3' + 0x1b);
            else if (digit == '8')
                digit = 0x7f;
        }
        return QString(QChar(digit));
    }
    // F1 to F12 fall to the default and send no text.
    switch (key) {
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Delete:
        return QStringLiteral("\x7f");
    case Qt::Key_Space:
        return QStringLiteral(" ");
    default:
        return QString();
    }
}

// The text QTest, and an AltGr layout, send with Ctrl: the plain letter.
QString letterText(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Only Ctrl is cleared and Shift stays, so Ctrl+Shift+A gives "A" here where keyboardText
    // gives "\x01".
    return keyboardText(key, modifiers & ~Qt::ControlModifier);
}

// Builds the prefix in the fixed order Ctrl, Alt, Shift, each followed by '+'. It is empty for no
// modifier and is used in data row names and in the walk's step log.
QString modifierName(Qt::KeyboardModifiers modifiers)
{
    QString name;
    if (modifiers & Qt::ControlModifier)
        name += QLatin1String("Ctrl+");
    if (modifiers & Qt::AltModifier)
        name += QLatin1String("Alt+");
    if (modifiers & Qt::ShiftModifier)
        name += QLatin1String("Shift+");
    return name;
}

// Control characters and DEL become \xNN with two lowercase hex digits, so a row named with Ctrl+S
// shows "\x13". Every other character stays as it is.
QString printable(const QString &text)
{
    QString shown;
    for (QChar c : text)
        shown += c.unicode() < 0x20 || c.unicode() == 0x7f
                     ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                     : QString(c);
    return shown;
}

// False for empty text, and true only when every character is printable. editorOutcome uses it to
// tell an Alt chord that carries a character from one that carries none.
bool isPrintable(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!c.isPrint())
            return false;
    }
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as a marker text rather than as no bytes, so a deleted
    // file does not pass as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Where a key is sent: to the window, through the window system's event
// path as a keyboard's key arrives (shortcuts first, then the focus
// widget), or straight to the widget that has the focus.
enum class Path
{
    // The key goes to the QWindow, as a real keyboard's key arrives.
    Window,
    // The key goes to QApplication::focusWidget(), or to the main window when nothing has the
    // focus.
    FocusWidget
};

// The state of the window when the key comes.
struct State
{
    // Also the text that everyKeyCombination puts in front of each failure.
    const char *name;
    bool file;         // the fixture is open, the cell of "B" is current
    bool typed;        // an "x" was typed at the end of the cell
    bool focusOutside; // nothing in the window has the keyboard
};

// Every data row is tried in each of these four states, in this order, with enterState building a
// new window for each one.
const State states[] = {
    {"empty table", false, false, false},
    {"cell just entered", true, false, false},
    {"cell being typed into", true, true, false},
    {"keyboard outside the cell", true, false, true},
};

// The expected result of one key. entries is in entriesText form, "key=text" joined by '|'; row is
// a grid row, as EntryGrid::gridRow gives; column is the current column.
struct Outcome
{
    QString entries;
    int row;
    int column;
    // The dialog errors expected; by default none, so any error the key raises fails the check.
    QStringList errors = {};
    std::optional<QByteArray> file = {}; // what the fixture's file holds; as it was when not given
};

// Closes an open menu as a user does, with Escape, until the keyboard is
// back where it was (the menu bar keeps it after the first Escape).
void closeMenus(QWidget *window)
{
    // At most five Escapes, so a popup that never closes cannot hold the test in this loop.
    for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i)
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    // After the popup has gone, the menu bar may still hold the keyboard; one more Escape sent to
    // the window hands it back.
    if (qobject_cast<QMenuBar *>(QApplication::focusWidget()))
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    // A window system activates the main window again when its menu has
    // closed; the offscreen platform leaves the closed menu active.
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
}

} // namespace

// QtTest runs the private slots in order: initTestCase once, then each test function with init
// before and cleanup after. everyKeyCombination_data supplies the rows for everyKeyCombination.
class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Destroys the window before the dialogs, because the window was built with a reference to
    // them, and the folder last.
    void cleanup();

    void everyKeyCombination_data();
    void everyKeyCombination();
    void randomWalk();

private:
    void startWindow(bool withFile);
    void enterState(const State &state);
    void sendKey(Path path, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text);
    std::optional<Outcome> gridOutcome(const State &state, Qt::Key key,
                                       Qt::KeyboardModifiers modifiers) const;
    QString editorOutcome(const State &state, Qt::Key key, Qt::KeyboardModifiers modifiers,
                          const QString &text) const;
    void checkOneEditorOnTheCurrentCell(bool heldBackAllowed);
    void checkTableRules();

    // A new temporary folder for each test function, holding the fixture and anything a walk
    // saves.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TfrmMainForm> m_window;
    // The fixture's file, mod.fxt, inside m_folder.
    QString m_path;
};

void TestKeyboard::initTestCase()
{
    ProgramInfo::identify(); // as the program's start-up does
    // Each state destroys and rebuilds the main window, and that must not end the application.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestKeyboard::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // The path is fixed for the whole test function; enterState rewrites the same file.
    m_path = m_folder->filePath(QStringLiteral("mod.fxt"));
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(fixture), fixture.size());
}

void TestKeyboard::cleanup()
{
    m_window.reset();
    m_dialogs.reset();
    m_folder.reset();
}

void TestKeyboard::startWindow(bool withFile)
{
    // The old window goes before the old dialogs are replaced, so no window is ever left with a
    // reference to dialogs that are gone.
    m_window.reset();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // A command line: the program name first, then the file to open when one is wanted.
    QStringList arguments{QStringLiteral("glossmere")};
    if (withFile)
        arguments.append(m_path);
    m_window = std::make_unique<TfrmMainForm>(*m_dialogs, arguments);
    m_window->FormCreate();
    m_window->show();
    m_window->activateWindow();
    // The later checks rely on this start: the window is active and its cell editor already has
    // the keyboard.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(m_window->Content->cellEditor());
    QCOMPARE(QApplication::focusWidget(), m_window->Content->cellEditor());
}

void TestKeyboard::enterState(const State &state)
{
    // The fixture as it was: a Ctrl+S of the state before saved over it.
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(fixture), fixture.size());
    file.close();
    // A fresh window for every state, so nothing from the previous key's handling carries over.
    startWindow(state.file);
    QWindow *window = m_window->windowHandle();
    if (state.file)
        QTest::keyClick(window, Qt::Key_Down);
    if (state.typed) {
        // End puts the caret after "2", and X types "x", so the cell holds "2x", the cellB of
        // gridOutcome.
        QTest::keyClick(window, Qt::Key_End);
        QTest::keyClick(window, Qt::Key_X);
    }
    if (state.focusOutside)
        QApplication::focusWidget()->clearFocus();
    QCoreApplication::processEvents();
    // Only dialogs raised by the key under test are to count.
    m_dialogs->log.clear();
}

void TestKeyboard::sendKey(Path path, Qt::Key key, Qt::KeyboardModifiers modifiers,
                           const QString &text)
{
    if (path == Path::Window) {
        // A Click sends a press and then a release, both with the same text and modifiers.
        QTest::sendKeyEvent(QTest::Click, m_window->windowHandle(), key, text, modifiers);
        return;
    }
    QWidget *focused = QApplication::focusWidget();
    // With the focus cleared, the main window takes the key instead.
    QTest::sendKeyEvent(QTest::Click, focused ? focused : m_window.get(), key, text, modifiers);
}

// What the grid's own keys do, by the rules of the table, from the state's
// current cell; nothing when the key is the cell editor's.
std::optional<Outcome> TestKeyboard::gridOutcome(const State &state, Qt::Key key,
                                                 Qt::KeyboardModifiers modifiers) const
{
    const QString cellB = state.typed ? QStringLiteral("B=2x") : QStringLiteral("B=2");
    // The empty table has no entries at all, so its entriesText is empty.
    const QString before = state.file ? QStringLiteral("A=1|%1|C=3").arg(cellB) : QString();
    // Grid row 0 is the title row; grid row 2 is B in the fixture, and row 1 is the empty table's
    // only row.
    const int row = state.file ? 2 : 1;
    const Outcome unchanged{before, row, EntryTable::TextColumn};
    // Ctrl+S, Ctrl+O and Ctrl+N run Save, Open and New wherever the keyboard
    // is in the window. No dialog has an answer: the change prompt says No,
    // the file dialogs are cancelled.
    if (modifiers == Qt::ControlModifier) {
        // New with the change prompt answered No: an empty table, current on its one row.
        if (key == Qt::Key_N)
            return Outcome{QString(), 1, EntryTable::TextColumn};
        if (key == Qt::Key_O)
            return unchanged;
        // Save writes savedHeader and then the entries with '=' turned into a space, each line
        // ended by CR LF. In the typed state that is "A 1\r\nB 2x\r\nC 3\r\n" after the header.
        // With no file open, the fixture stays as it was.
        if (key == Qt::Key_S) {
            Outcome saved = unchanged;
            if (state.file)
                saved.file =
                    savedHeader + "A 1\r\n" + cellB.toLatin1().replace('=', ' ') + "\r\nC 3\r\n";
            return saved;
        }
    }
    // With the keyboard outside the cell, only those three commands act; every other key leaves
    // the window unchanged.
    if (state.focusOutside)
        return unchanged;
    const bool plain = modifiers == Qt::NoModifier;
    const bool ctrl = modifiers == Qt::ControlModifier;
    auto atRow = [&](int r) { return Outcome{before, r, EntryTable::TextColumn}; };
    switch (key) {
    // Up goes one row up and stops at row 1: from B to A, and in the empty table max(1, 0) = 1.
    // Ctrl+Up goes to the first row.
    case Qt::Key_Up:
        if (plain)
            return atRow(std::max(1, row - 1));
        if (ctrl)
            return atRow(1);
        break;
    case Qt::Key_Down:
        // Down and Ctrl+Down reach the last row: C in the fixture, row 1 in the empty table.
        if (plain || ctrl)
            return atRow(state.file ? 3 : 1);
        break;
    // In the fixture states Left falls through to the cell editor.
    case Qt::Key_Left:
        // The empty cell of an empty table has its caret at the left edge.
        if (plain && !state.file)
            return Outcome{before, row, EntryTable::KeyColumn};
        break;
    case Qt::Key_PageUp:
        if (plain)
            return atRow(1);
        break;
    case Qt::Key_PageDown:
        if (plain)
            return atRow(state.file ? 3 : 1);
        break;
    // Insert puts an empty entry "=" in the current row's place and stays on it, so B moves to
    // grid row 3. In the empty table nothing changes.
    case Qt::Key_Insert:
        if (plain && state.file)
            return Outcome{QStringLiteral("A=1|=|%1|C=3").arg(cellB), 2, EntryTable::TextColumn};
        if (plain)
            return unchanged;
        break;
    // Ctrl+Delete removes B and stays on grid row 2, which is now C. The empty table expects
    // exactly this error in the dialogs and keeps its one row.
    case Qt::Key_Delete:
        if (ctrl && state.file)
            return Outcome{QStringLiteral("A=1|C=3"), 2, EntryTable::TextColumn};
        if (ctrl)
            return Outcome{before,
                           1,
                           EntryTable::TextColumn,
                           {QStringLiteral("List index out of bounds (0)")}};
        break;
    case Qt::Key_Escape:
        // Restores what the cell held when it was entered.
        return state.typed ? Outcome{QStringLiteral("A=1|B=2|C=3"), row, EntryTable::TextColumn}
                           : unchanged;
    // These keys, with any modifiers, change neither the entries nor the current cell.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return unchanged;
    default:
        break;
    }
    // No grid rule applies, so the key is the cell editor's and everyKeyCombination asks
    // editorOutcome instead.
    return std::nullopt;
}

// What the cell holds after a key that the cell editor handles: what a
// plain line editor in the same state makes of it, except that Alt with a
// character types nothing (it belongs to the menu's access letters), and
// neither does Ctrl+Alt where it is not the platform's AltGr.
QString TestKeyboard::editorOutcome(const State &state, Qt::Key key,
                                    Qt::KeyboardModifiers modifiers, const QString &text) const
{
    // Rebuilds the cell editor's state after enterState: "2" all selected on entering B, nothing
    // in the empty table, and "2x" with the caret at the end after typing.
    QLineEdit reference;
    reference.setText(state.file ? QStringLiteral("2") : QString());
    reference.selectAll();
    if (state.typed) {
        reference.end(false);
        QTest::keyClick(&reference, Qt::Key_X);
    }
    // Ctrl+Alt, with or without Shift, counts as AltGr only when KeyboardConventions says the
    // platform types characters with it.
    const bool altGr =
        (modifiers & ~Qt::ShiftModifier) == (Qt::ControlModifier | Qt::AltModifier) &&
        KeyboardConventions::ctrlAltTypesCharacters();
    // Alt+A with text "a" gives back "2" in the fixture states: the cell keeps what it had.
    if ((modifiers & (Qt::AltModifier | Qt::MetaModifier)) && !altGr && isPrintable(text))
        return reference.text();
    // The clipboard is cleared before and after, so Ctrl+V pastes nothing left by an earlier key,
    // and a cut or copy here leaves nothing for the window's own key. everyKeyCombination clears
    // it the same way around its key.
    QGuiApplication::clipboard()->clear();
    // Sent straight to the line editor, so no shortcut or menu sees the key.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&reference, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&reference, &release);
    QGuiApplication::clipboard()->clear();
    return reference.text();
}

void TestKeyboard::everyKeyCombination_data()
{
    // Enums are stored as int; everyKeyCombination turns them back into Path, Qt::Key and modifier
    // flags.
    QTest::addColumn<int>("path");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");

    // Letters, digits and F keys are combined only with modifiers that include Ctrl or Alt; plain
    // and Shift-only presses of them are not listed.
    const Qt::KeyboardModifiers withCharacterKeys[] = {Qt::ControlModifier, Qt::AltModifier,
                                                       Qt::ControlModifier | Qt::ShiftModifier,
                                                       Qt::ControlModifier | Qt::AltModifier};
    const Qt::KeyboardModifiers withOtherKeys[] = {Qt::NoModifier,
                                                   Qt::ShiftModifier,
                                                   Qt::ControlModifier,
                                                   Qt::AltModifier,
                                                   Qt::ControlModifier | Qt::ShiftModifier,
                                                   Qt::ControlModifier | Qt::AltModifier,
                                                   Qt::AltModifier | Qt::ShiftModifier};
    const Qt::Key otherKeys[] = {Qt::Key_Escape,  Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Tab,
                                 Qt::Key_Backtab, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Backspace,
                                 Qt::Key_Up,      Qt::Key_Down,   Qt::Key_Left,   Qt::Key_Right,
                                 Qt::Key_Home,    Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
                                 Qt::Key_Space};
    // Qt numbers A to Z, 0 to 9 and F1 to F12 without gaps: 26, 10 and 12 keys, 48 in all.
    QList<Qt::Key> characterKeys;
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
        characterKeys.append(Qt::Key(k));
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
        characterKeys.append(Qt::Key(k));
    for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
        characterKeys.append(Qt::Key(k));

    // Every row is added twice, once for each path.
    for (Path path : {Path::Window, Path::FocusWidget}) {
        const char *pathName = path == Path::Window ? "window" : "focus widget";
        auto add = [&](Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text) {
            // The row name reads, for instance, window: Ctrl+S "\x13".
            const QString name = QStringLiteral("%1: %2%3 \"%4\"")
                                     .arg(QLatin1String(pathName), modifierName(modifiers),
                                          QKeySequence(key).toString(), printable(text));
            QTest::newRow(qPrintable(name))
                << int(path) << int(key) << int(modifiers.toInt()) << text;
        };
        for (Qt::Key key : characterKeys) {
            for (Qt::KeyboardModifiers modifiers : withCharacterKeys) {
                const QString text = keyboardText(key, modifiers);
                add(key, modifiers, text);
                // A second row comes when Ctrl changes the text: Ctrl+S gets a row with "\x13" and
                // one with "s". Alt alone, the F keys and Ctrl with 0, 1 or 9 give the same text
                // both ways and get one row.
                if (letterText(key, modifiers) != text)
                    add(key, modifiers, letterText(key, modifiers));
            }
        }
        for (Qt::Key key : otherKeys) {
            for (Qt::KeyboardModifiers modifiers : withOtherKeys)
                add(key, modifiers, keyboardText(key, modifiers));
        }
    }
}

void TestKeyboard::everyKeyCombination()
{
    QFETCH(int, path);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    const auto mods = Qt::KeyboardModifiers::fromInt(modifiers);

    // All four states run inside one data row, so a failure names its state.
    for (const State &state : states) {
        enterState(state);
        const std::optional<Outcome> grid = gridOutcome(state, Qt::Key(key), mods);
        Outcome expected;
        // Without a grid rule, the cell takes what the reference editor made of the key, and the
        // current cell stays where it was.
        if (grid) {
            expected = *grid;
        } else {
            const QString cell = editorOutcome(state, Qt::Key(key), mods, text);
            expected.row = state.file ? 2 : 1;
            expected.column = EntryTable::TextColumn;
            if (state.file)
                expected.entries = QStringLiteral("A=1|B=%1|C=3").arg(cell);
            else
                expected.entries = cell.isEmpty() ? QString() : QStringLiteral("=") + cell;
        }

        QGuiApplication::clipboard()->clear();
        sendKey(Path(path), Qt::Key(key), mods, text);
        // Alt chords may open a menu, and it must be closed before the window is checked.
        closeMenus(m_window.get());
        QGuiApplication::clipboard()->clear();

        const QByteArray where = state.name;
        QVERIFY2(m_window->isVisible(), where);
        // The failure message shows the editor's own text next to the table's, to tell an editor
        // that lags behind from a table that went wrong.
        QVERIFY2(entriesText(m_window->table()) == expected.entries,
                 where + ": " + entriesText(m_window->table()).toUtf8() +
                     " != " + expected.entries.toUtf8() + ", the editor shows \"" +
                     m_window->Content->cellEditor()->text().toUtf8() + '"');
        QVERIFY2(EntryGrid::gridRow(m_window->table().currentRow()) == expected.row, where);
        QVERIFY2(m_window->Content->currentColumn() == expected.column, where);
        QVERIFY2(m_dialogs->errors() == expected.errors,
                 where + ": " + m_dialogs->log.join(u'/').toUtf8());
        // Without an expected file, the fixture's bytes must be unchanged.
        QVERIFY2(readFile(m_path) == expected.file.value_or(fixture), where);
        // No state here makes a duplicate key, so the editor may never hold back.
        checkOneEditorOnTheCurrentCell(false);
        // A QVERIFY inside a helper returns only from the helper; this check stops the test and
        // names the state.
        if (QTest::currentTestFailed())
            QFAIL(where);
    }
}

void TestKeyboard::checkOneEditorOnTheCurrentCell(bool heldBackAllowed)
{
    EntryGrid *grid = m_window->Content;
    EntryTable &table = m_window->table();
    // Lets deferred updates of the editor run before it is measured.
    QCoreApplication::processEvents();
    const QModelIndex cell = grid->cellIndex(table.currentRow(), grid->currentColumn());
    QCOMPARE(grid->currentIndex(), cell);
    int visibleEditors = 0;
    // Exactly one visible line editor among the viewport's children: no stale editor may stay
    // shown.
    for (const QLineEdit *editor : grid->viewport()->findChildren<QLineEdit *>())
        visibleEditors += editor->isVisible() ? 1 : 0;
    QCOMPARE(visibleEditors, 1);
    QLineEdit *editor = grid->cellEditor();
    QVERIFY(editor);
    // The editor sits on the current cell: its top-left corner is the cell's.
    QCOMPARE(editor->geometry().topLeft(), grid->visualRect(cell).topLeft());
    // The editor shows the cell, but for a duplicate key it holds back.
    const QString shown = cell.data(Qt::EditRole).toString();
    // A difference is allowed only during the walk and only in the key column. The editor's text
    // must then encode in the code page and be a key that another row already has.
    if (editor->text() != shown) {
        QVERIFY2(heldBackAllowed && grid->currentColumn() == EntryTable::KeyColumn,
                 qPrintable(editor->text() + QLatin1String(" != ") + shown));
        const std::optional<QByteArray> key = CodePage::encode(editor->text());
        QVERIFY(key);
        QVERIFY2(table.isKeyTaken(*key, table.currentRow()), qPrintable(editor->text()));
    }
}

void TestKeyboard::checkTableRules()
{
    const EntryTable &table = m_window->table();
    QSet<QString> keys;
    bool unique = true;
    bool noEquals = true;
    // Empty keys are skipped, so several rows may have an empty key. Every other key must have no
    // '=' and must differ from the rest after case folding, so "K1" and "k1" clash.
    table.forEachEntry([&](QByteArrayView key, QByteArrayView) {
        if (key.isEmpty())
            return;
        noEquals = noEquals && !key.contains('=');
        const QString folded = CodePage::decode(key).toCaseFolded();
        unique = unique && !keys.contains(folded);
        keys.insert(folded);
    });
    QVERIFY2(unique, qPrintable(entriesText(table)));
    QVERIFY2(noEquals, qPrintable(entriesText(table)));
    // An empty table still shows one blank row; otherwise there is one row for each entry.
    QCOMPARE(table.rowCount(), table.isEmpty() ? 1 : int(table.entryCount()));
    QVERIFY(table.currentRow() >= 0 && table.currentRow() < table.rowCount());
}

// Keys, clicks and commands at random, with a fixed seed so that a failure
// can be replayed; GLOSSMERE_WALK_STEPS and GLOSSMERE_WALK_SEED make a
// longer or another walk (under a sanitizer build, say).
void TestKeyboard::randomWalk()
{
    // 3000 steps when the variable is unset; qEnvironmentVariableIntValue gives 0 for a value that
    // is not a number.
    const int steps = qEnvironmentVariableIsSet("GLOSSMERE_WALK_STEPS")
                          ? qEnvironmentVariableIntValue("GLOSSMERE_WALK_STEPS")
                          : 3000;
    const quint32 seed = qEnvironmentVariableIsSet("GLOSSMERE_WALK_SEED")
                             ? quint32(qEnvironmentVariableIntValue("GLOSSMERE_WALK_SEED"))
                             : 20261216u;
    QRandomGenerator random(seed);

    const QDir folder(m_folder->path());
    // A QVERIFY inside this lambda returns from the lambda only; the failure is caught by the
    // loop's check at step 0.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Keys K1 and k1 clash under case folding, and its lines end in LF alone.
    write(QStringLiteral("dup.fxt"), "K1 one\nk1 two\nK2 three\n");
    // Sixty entries, KEY0 to KEY59, which gives paging and clicks real distances.
    write(QStringLiteral("big.fxt"), [] {
        QByteArray bytes;
        for (int i = 0; i < 60; ++i)
            bytes += "KEY" + QByteArray::number(i) + " text " + QByteArray::number(i) + "\r\n";
        return bytes;
    }());
    // A name that does not exist, and an empty choice that becomes std::nullopt: the dialog is
    // cancelled.
    const QStringList openChoices{QStringLiteral("mod.fxt"), QStringLiteral("dup.fxt"),
                                  QStringLiteral("big.fxt"), QStringLiteral("missing.fxt"),
                                  QString()};
    const QStringList saveChoices{QStringLiteral("out.fxt"), QStringLiteral("out2.txt"), QString()};

    startWindow(true);
    const Qt::Key keys[] = {Qt::Key_Up,     Qt::Key_Down,   Qt::Key_Left,      Qt::Key_Right,
                            Qt::Key_Home,   Qt::Key_End,    Qt::Key_PageUp,    Qt::Key_PageDown,
                            Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Escape,
                            Qt::Key_Return, Qt::Key_Tab,    Qt::Key_S,         Qt::Key_Z,
                            Qt::Key_X,      Qt::Key_V,      Qt::Key_C,         Qt::Key_A,
                            Qt::Key_F,      Qt::Key_N,      Qt::Key_O,         Qt::Key_F4,
                            Qt::Key_Y,      Qt::Key_F3};
    // NoModifier is listed three times, so three draws in eight are plain keys.
    const Qt::KeyboardModifiers modifierChoices[] = {Qt::NoModifier,
                                                     Qt::NoModifier,
                                                     Qt::NoModifier,
                                                     Qt::ControlModifier,
                                                     Qt::ShiftModifier,
                                                     Qt::AltModifier,
                                                     Qt::ControlModifier | Qt::ShiftModifier,
                                                     Qt::ControlModifier | Qt::AltModifier};
    // ASCII letters of both cases, a digit, a space, '=', '#', ';', and three characters outside
    // ASCII.
    const QString typed = QStringLiteral("abcKEY1k2 =#;x\u00e9\u20ac\u0414");
    // Actions found by their object names and triggered directly, as a menu item or tool button
    // would.
    const char *commands[] = {"ToolButton1", "ToolButton2", "ToolButton3",
                              "SaveFXTAs1",  "ToolButton5", "ToolButton6"};

    QString last;
    for (int step = 0; step < steps; ++step) {
        QCoreApplication::processEvents();
        // Each file's name with its bytes in hex, sorted by name, so any write shows up as a
        // difference.
        const auto snapshot = [&] {
            QStringList files;
            for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
                files.append(name + u':' +
                             QString::fromLatin1(readFile(folder.filePath(name)).toHex()));
            return files;
        };
        const QStringList filesBefore = snapshot();
        bool mayWrite = false;
        // Draws of 0 to 44 send a key, 45 to 74 type a character, 75 to 89 click, and 90 to 99 run
        // a command.
        const quint32 kind = random.bounded(100);
        if (kind < 45) {
            const Qt::Key key = keys[random.bounded(int(std::size(keys)))];
            const Qt::KeyboardModifiers modifiers =
                modifierChoices[random.bounded(int(std::size(modifierChoices)))];
            last = QStringLiteral("key %1%2")
                       .arg(modifierName(modifiers), QKeySequence(key).toString());
            // One key in four goes straight to the focus widget.
            sendKey(random.bounded(4) == 0 ? Path::FocusWidget : Path::Window, key, modifiers,
                    keyboardText(key, modifiers));
            // Ctrl+S, Ctrl+O and Ctrl+N are commands.
            mayWrite = modifiers == Qt::ControlModifier &&
                       (key == Qt::Key_S || key == Qt::Key_O || key == Qt::Key_N);
        } else if (kind < 75) {
            const QChar c = typed.at(random.bounded(int(typed.size())));
            last = QStringLiteral("type %1").arg(c);
            // An ASCII letter maps to its key: 'k' becomes 'K', and Qt::Key_A + 10 is Qt::Key_K.
            // Other characters go as Qt::Key_unknown with the character as their text.
            const Qt::Key key = c.isLetter() && c.unicode() < 0x80
                                    ? Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A'))
                                    : Qt::Key_unknown;
            sendKey(Path::Window, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier,
                    QString(c));
        } else if (kind < 90) {
            EntryGrid *grid = m_window->Content;
            // A grid row: 0 the title row, up to one past the last.
            const int row = int(random.bounded(m_window->table().rowCount() + 2));
            const int column = int(random.bounded(2));
            QPoint point =
                grid->visualRect(grid->cellIndex(EntryGrid::tableRow(row), column)).center();
            // For the title row, a fixed x for each column and a negative y that marks the click
            // for the header.
            if (row == 0)
                point = QPoint(20 + 150 * column, -5); // the title row
            last = QStringLiteral("click %1,%2").arg(row).arg(column);
            // A click lands on whatever child is at the point, such as the cell editor, and on the
            // viewport itself where there is none.
            QWidget *target = point.y() < 0 ? static_cast<QWidget *>(grid->horizontalHeader())
                                            : grid->viewport()->childAt(point);
            if (!target)
                target = grid->viewport();
            const QPoint local = point.y() < 0
                                     ? QPoint(point.x(), grid->horizontalHeader()->height() / 2)
                                     : target->mapFrom(grid->viewport(), point);
            // One click in five is a double click.
            if (random.bounded(5) == 0)
                QTest::mouseDClick(target, Qt::LeftButton, {}, local);
            else
                QTest::mouseClick(target, Qt::LeftButton, {}, local);
        } else {
            const char *name = commands[random.bounded(int(std::size(commands)))];
            last = QStringLiteral("command %1").arg(QLatin1String(name));
            // Each queue gets one answer before the action runs, so each kind of dialog the
            // command shows has a scripted reply. Answer(random.bounded(3)) picks one of the
            // enum's first three values.
            m_dialogs->saveChangesAnswers.enqueue(UserDialogs::Answer(random.bounded(3)));
            const QString open = openChoices[random.bounded(int(openChoices.size()))];
            m_dialogs->openAnswers.enqueue(
                open.isEmpty() ? std::nullopt : std::optional<QString>(folder.filePath(open)));
            const QString save = saveChoices[random.bounded(int(saveChoices.size()))];
            m_dialogs->saveAnswers.enqueue(
                save.isEmpty() ? std::nullopt : std::optional<QString>(folder.filePath(save)));
            m_dialogs->replaceAnswers.enqueue(random.bounded(2) == 0);
            m_dialogs->keylessAnswers.enqueue(random.bounded(2) == 0);
            m_dialogs->partlyReadAnswers.enqueue(random.bounded(2) == 0);
            m_window->findChild<QAction *>(QLatin1String(name))->trigger();
            // Leftover answers are dropped, so they never answer a later step's dialogs; with
            // empty queues the change prompt says No and file dialogs are cancelled.
            m_dialogs->saveChangesAnswers.clear();
            m_dialogs->openAnswers.clear();
            m_dialogs->saveAnswers.clear();
            m_dialogs->replaceAnswers.clear();
            m_dialogs->keylessAnswers.clear();
            m_dialogs->partlyReadAnswers.clear();
            // Any command may write, since its dialogs may have been given a file to save.
            mayWrite = true;
        }
        closeMenus(m_window.get());
        // The step number and its action, together with the seed, let a failure be replayed.
        const QByteArray where = "step " + QByteArray::number(step) + " (" + last.toUtf8() + ")";
        QVERIFY2(m_window->isVisible(), where);
        checkTableRules();
        // Typing and dup.fxt can produce duplicate keys, so the editor may hold back here.
        checkOneEditorOnTheCurrentCell(true);
        // A key other than Save, Open or New, a typed character or a click must leave every file's
        // bytes exactly as they were.
        if (!mayWrite)
            QVERIFY2(snapshot() == filesBefore, where);
        // Helper QVERIFYs return only from the helper, so this stops the walk at the failing step.
        if (QTest::currentTestFailed())
            QFAIL(where);
        // The editor has the keyboard again after whatever happened, or the
        // find bar's field, while the bar is shown.
        const FindBar *find = m_window->findBar();
        if (QApplication::focusWidget() != m_window->Content->cellEditor() &&
            !(find->isVisible() && QApplication::focusWidget() == find->field()))
            QFAIL(where + ": the cell editor lost the keyboard to " +
                  (QApplication::focusWidget()
                       ? QApplication::focusWidget()->metaObject()->className()
                       : "nothing"));
    }
}

// Builds the application object and runs the slots of TestKeyboard.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
