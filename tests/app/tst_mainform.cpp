/*
 * Drives the main window through scripted user steps and checks what each leaves behind: the
 * dialogs shown, the window's state, the table's entries and the bytes of every file in a
 * temporary folder. ScriptedDialogs stands in for every dialog, answering from queues and
 * appending one log line per dialog. A Scenario gives the folder's starting files, the queued
 * answers, a blank-separated script and the expected results. runScenario writes the files, starts
 * the window, queues the answers, runs each step through act() and compares everything. init()
 * creates a fresh folder and dialogs before each test function and each data row, and cleanup()
 * destroys the window before the dialogs it refers to.
 */
#include "codepage.h"
#include "documenterror.h"
#include "entrygrid.h"
#include "findbar.h"
#include "gotobar.h"
#include "entrytable.h"
#include "errorreport.h"
#include "glyphlist.h"
#include "interruptedsave.h"
#include "mainform.h"
#include "programinfo.h"
#include "entriestext.h"
#include "gridsteps.h"
#include "savedheader.h"
#include "support/scripteddialogs.h"
#include "systemtexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QUrl>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>

using namespace glossmere;

namespace {

// The files of a folder, by path relative to it; a name ending in "/" is a
// folder (with no bytes).
using Files = QMap<QString, QByteArray>;

// Walks the folder recursively, hidden and system entries included, so the dot-prefixed copies an
// interrupted save leaves (".doc.fxt~0-Ab12Cd") are seen as well. Each key is the path relative to
// the folder, and each folder is a key ending in "/" with empty bytes. A file that cannot be read
// aborts the whole run with qFatal. QMap keeps the keys sorted, so two folders with the same
// content always compare equal.
Files filesIn(const QString &folder)
{
    Files files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // For a file in a subfolder this gives, for example, "my.dir/notes.fxt", the same form the
        // expected Files use.
        const QString name = root.relativeFilePath(info.filePath());
        if (info.isDir()) {
            files.insert(name + u'/', QByteArray());
            continue;
        }
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(info.filePath()));
        files.insert(name, file.readAll());
    }
    return files;
}

// files with the record of an interrupted save appended to each copy of
// one (".NAME~0-XXXXXX": the old content of NAME), which names the file by
// its full path in folder.
Files withCopyRecords(Files files, const QString &folder)
{
    // Only names that begin with "." and end in "~0-" followed by exactly six characters count as
    // copies. For ".doc.fxt~0-Ab12Cd" (17 characters) mark is 8 and 8 + 9 = 17, so it matches, and
    // mid(1, 7) gives "doc.fxt". The same function is applied to both the starting and the
    // expected content, so both sides carry the record.
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString name = QFileInfo(it.key()).fileName();
        const qsizetype mark = name.lastIndexOf(QLatin1String("~0-"));
        if (!name.startsWith(u'.') || mark < 0 || name.size() != mark + 9)
            continue;
        // The target is built from the folder, the copy's own subfolder ("." for the top level,
        // which cleanPath removes) and the name without the dot and suffix. oldSize is the copy's
        // size before the record is appended.
        InterruptedSave::Record record;
        record.target = QDir::cleanPath(folder + u'/' + QFileInfo(it.key()).path() + u'/' +
                                        name.mid(1, mark - 1));
        record.oldSize = it.value().size();
        it.value() += InterruptedSave::encode(record);
    }
    return files;
}

// Writes each Files entry under folder. A key ending in "/" only makes that folder, and any other
// key first makes its parent folders, so keys such as "sub/x.fxt" need no folder entry. A failed
// open or a short write aborts the run.
void createFiles(const QString &folder, const Files &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = folder + u'/' + it.key();
        if (it.key().endsWith(u'/')) {
            QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            qFatal("cannot write %s", qPrintable(path));
    }
}

// The files as comparable lines "NAME: BYTES", the bytes escaped.
QStringList described(const Files &files)
{
    // Produces one line per file so that a failing QCOMPARE prints readable differences. CR and LF
    // become "\r" and "\n"; other control bytes, bytes from 0x7F up and the backslash itself
    // become "\xNN". Escaping the backslash keeps a literal "\x" in the content from being
    // mistaken for an escape. Every other byte is shown as itself.
    QStringList lines;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QString bytes;
        for (char c : it.value()) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte == '\r')
                bytes += QLatin1String("\\r");
            else if (byte == '\n')
                bytes += QLatin1String("\\n");
            else if (byte < 0x20 || byte >= 0x7F || byte == '\\')
                bytes += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
            else
                bytes += QLatin1Char(c);
        }
        // Folders show as "NAME/: " with nothing after the colon, because their bytes are empty.
        lines.append(it.key() + QLatin1String(": ") + bytes);
    }
    return lines;
}

// Messages as the document raises them; "$" stands for the test's folder.
QString cannotOpen(const QString &path)
{
    // The choice is made on the path as written, before "$" is expanded: "$/gone/doc.fxt" has two
    // slashes and gives the path-not-found text, while "$/draft" has one and gives the
    // file-not-found text.
    const QString missing = path.count(u'/') > 1 ? SystemTexts::pathNotFound() : SystemTexts::fileNotFound();
    return QStringLiteral("Cannot open file \"%1\". %2").arg(path, missing);
}

QString cannotCreate(const QString &path)
{
    // The reason is the C runtime's text for ENOENT, which here means the folder the file would go
    // in does not exist.
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, SystemTexts::cRuntime(ENOENT));
}

QString duplicateKey(const QString &key)
{
    // Letter case is kept as given, so a caller passes the key as it was written on the later
    // line, for example "a" for "a 3" after "A 1".
    return QStringLiteral("A key with the name of \"%1\" already exists").arg(key);
}

// The message of a file read only in part: the reader's, where it stopped
// ("line 3; first on line 1"), and how many lines were not read.
QString partlyReadSaying(const QString &message, const QString &where, const QString &notRead)
{
    return QStringLiteral("%1 (%2). %3: the document is untitled, so that a save cannot replace the file "
                          "with the part read")
        .arg(message, where, notRead);
}

QString partlyRead(const QString &message, const QString &where, int notRead)
{
    // A count of exactly 1 gets the singular sentence; every other count, 0 included, uses the
    // plural form with the number.
    return partlyReadSaying(message, where,
                            notRead == 1 ? QStringLiteral("That line was not read")
                                         : QStringLiteral("The %1 lines from there on were not read").arg(notRead));
}

// The same for a file of which nothing could be read.
QString nothingRead(const QString &message)
{
    // Appends to the message given, so the caller supplies the reader's own text, for example the
    // cannot-open text for a folder.
    return message + QStringLiteral(". Nothing was read: the document is untitled, so that a save cannot "
                                    "replace the file");
}

// One scenario of commands. The script is a list of steps separated by
// blanks:
//   New Open Save SaveAs Add Delete Exit   the command's handler, called
//                                          directly (a failure it raises is
//                                          logged "raised: MESSAGE")
//   trigger:NAME      QAction::trigger() of the menu item or button NAME
//   press:NAME        a mouse click on the toolbar button NAME
//   Close             QWidget::close(), as the close box does
//   click:ROW,COLUMN  a mouse click on a grid cell (rows from 1)
//   type:TEXT         key presses into the cell editor ("·" is a blank)
//   change:NAME       another program adds a line to the file NAME
//   find:TEXT         TEXT typed into the find bar's field, after a Ctrl+F
//                     when the field does not have the keyboard
//   window:KEY        a key through the window system, where the keyboard
//                     is ("window:F3", "window:Shift+Return")
//   replace:TEXT      TEXT typed into the find bar's replacement field,
//                     after a Ctrl+H when the bar shows none, and a Tab
//                     from the find field when that has the keyboard
//   goto:TEXT         TEXT typed into the Go to field, after a Ctrl+G when
//                     the field does not have the keyboard
//   SessionEnd        the session manager asks whether the session may end
//                     (logged "session ends" or "session kept");
//                     SessionEnd:quiet asks without leave to ask the user
//   link:NEW=OLD      another name for the file OLD: a hard link NEW
// The answers are "ask:yes|no", "open:PATH|cancel", "save:PATH|cancel",
// "replace:yes|no" and "changed:yes|no"; a dialog that has no answer left is
// cancelled (No).
struct Scenario
{
    Files before = {};           // the folder's content before the script
    // Each answer is "KIND:VALUE" and is parsed by queueAnswers. Besides the kinds listed above,
    // it also takes "keyless", "partly", "stops" and "interrupted", which are all yes/no.
    QStringList answers = {};
    // Split on blanks with empty parts skipped, so a step can never hold a blank; the find,
    // replace and type steps write "·" where a blank is meant.
    QString script = {};
    QStringList log = {};        // the dialogs shown, in order
    // The expected window file name, with "$" standing for the folder; an empty string means
    // untitled.
    QString fileName = {};
    // The expected value of isModified() once every step has run.
    bool modified = false;
    // Compared with entriesText() of the table, written "KEY=TEXT" joined by "|", as in "A=1|B=2";
    // an empty string is an empty table.
    QString entries = {};
    std::optional<Files> after = {}; // the folder's content afterwards; as before when not given
    bool open = true;            // whether the window is still shown
    // Checked only when given:
    QString cell = {};           // the current cell, "ROW,COLUMN"
    QString selected = {};       // the text selected in the cell editor
    QString found = {};          // what the find bar says ("-": the bar is hidden)
    // runScenario also accepts "goto", the Go to field; any other value, the empty default
    // included, checks nothing.
    QString keyboard = {};       // who has it: "cell", "find" or "replace"
    QString said = {};           // what the find bar's replace said ("-": nothing)
    QString wentTo = {};         // what the Go to bar said ("-": nothing)
};

} // namespace

// Lets a Scenario travel through QVariant, which QTest::addColumn<Scenario> and QFETCH need for
// the data-driven slots.
Q_DECLARE_METATYPE(Scenario)

class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout();
    void menuItems_data();
    void menuItems();
    void toolBarButtons_data();
    void toolBarButtons();
    void toolBarSeparatorIsNoButton();
    void statusBarNeverShowsAMessage();
    void fileMenuAccessLetters_data();
    void fileMenuAccessLetters();

    void commands_data();
    void commands();
    void findAndUndo_data();
    void findAndUndo();
    void undoAndRedoStepByStep();
    void replace_data();
    void replace();
    void goTo_data();
    void goTo();
    void saveAsGivesTheFxtExtension_data();
    void saveAsGivesTheFxtExtension();

    void startUpOpen_data();
    void startUpOpen();

    void aboutIsShownModally_data();
    void aboutIsShownModally();
    void aboutWithoutAnAboutWindowDoesNothing();

    void errorReportGivesTheSystemsReason_data();
    void errorReportGivesTheSystemsReason();

private:
    // The default gives only the program's name, so no file is opened at start-up.
    void startWindow(const QStringList &arguments = {QStringLiteral("glossmere")});
    void act(const QString &step);
    void runScenario(const Scenario &scenario);
    void command(const QString &name);
    void drop(const QString &what);
    QString inFolder(QString text) const;
    QStringList inFolder(QStringList texts) const;
    QStringList logInFolder(QStringList lines) const;
    void queueAnswers(const QStringList &answers);

    // A fresh temporary folder for each test function or data row; it is deleted, with everything
    // in it, when it is reset.
    std::unique_ptr<QTemporaryDir> m_folder;
    // The window is constructed with a reference to this object, so it must live longer than the
    // window.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TfrmMainForm> m_window;
};

void TestMainForm::initTestCase()
{
    ProgramInfo::identify(); // as the program's start-up does
    // Windows the tests close must not end the application.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestMainForm::init()
{
    // init runs before each data row as well, so no scenario ever sees files left by another.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestMainForm::cleanup()
{
    // The window goes first because it holds a reference to the dialogs; the folder goes last,
    // after nothing refers to it any more.
    m_window.reset();
    m_dialogs.reset();
    m_folder.reset();
}

void TestMainForm::startWindow(const QStringList &arguments)
{
    // The constructor only builds the window. FormCreate runs the start-up work, the registration
    // and any start-up open, as startUpOpen shows. Waiting until the window is active lets later
    // key clicks sent to its window handle reach the focused widget.
    m_window = std::make_unique<TfrmMainForm>(*m_dialogs, arguments);
    m_window->FormCreate();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

QString TestMainForm::inFolder(QString text) const
{
    // Every "$" is replaced, so these texts cannot contain a literal dollar sign.
    return text.replace(u'$', m_folder->path());
}

// The dialogs' log: messages name a file as the system writes paths
// (backslashes on Windows), from the folder to the closing quote or the end.
QStringList TestMainForm::logInFolder(QStringList lines) const
{
    // Only the four kinds of message built from a system path are converted; lines such as
    // "replace? $/notes.fxt" and "partly read? ..." keep forward slashes.
    const QString folder = m_folder->path();
    for (QString &line : lines) {
        line = inFolder(line);
        if (!line.startsWith(u"raised: ") && !line.startsWith(u"error: ") &&
            !line.startsWith(u"changed? ") && !line.startsWith(u"interrupted? "))
            continue;
        // From each occurrence of the folder, the text up to the next double quote, or to the end
        // of the line, is converted. In "interrupted? $/doc.fxt $/.doc.fxt~0-Ab12Cd" there is no
        // quote, so the first replace runs to the end and covers both paths at once.
        for (qsizetype at = line.indexOf(folder); at >= 0; at = line.indexOf(folder, at + 1)) {
            qsizetype end = line.indexOf(u'"', at);
            if (end < 0)
                end = line.size();
            // toNativeSeparators swaps characters one for one, so the line keeps its length and
            // "at + 1" is still a valid place to search from.
            line.replace(at, end - at, QDir::toNativeSeparators(line.mid(at, end - at)));
        }
    }
    return lines;
}

QStringList TestMainForm::inFolder(QStringList texts) const
{
    for (QString &text : texts)
        text = inFolder(text);
    return texts;
}

void TestMainForm::queueAnswers(const QStringList &answers)
{
    // The kind is the text before the first colon. The value is everything after it, with "$"
    // expanded, so a path holding colons stays whole.
    for (const QString &answer : answers) {
        const QString kind = answer.section(u':', 0, 0);
        const QString value = inFolder(answer.section(u':', 1));
        if (kind == QLatin1String("ask")) {
            // Any value other than "yes" or "no", such as "ask:cancel", becomes Cancel.
            const UserDialogs::Answer answer = value == QLatin1String("yes")   ? UserDialogs::Yes
                                               : value == QLatin1String("no") ? UserDialogs::No
                                                                               : UserDialogs::Cancel;
            // For each yes/no kind below, anything but "yes" is queued as false.
            m_dialogs->saveChangesAnswers.enqueue(answer);
        } else if (kind == QLatin1String("keyless"))
            m_dialogs->keylessAnswers.enqueue(value == QLatin1String("yes"));
        else if (kind == QLatin1String("partly"))
            m_dialogs->partlyReadAnswers.enqueue(value == QLatin1String("yes"));
        else if (kind == QLatin1String("stops"))
            m_dialogs->stoppingLineAnswers.enqueue(value == QLatin1String("yes"));
        else if (kind == QLatin1String("replace"))
            m_dialogs->replaceAnswers.enqueue(value == QLatin1String("yes"));
        else if (kind == QLatin1String("changed"))
            m_dialogs->overChangesAnswers.enqueue(value == QLatin1String("yes"));
        else if (kind == QLatin1String("interrupted"))
            m_dialogs->restoreAnswers.enqueue(value == QLatin1String("yes"));
        else if (kind == QLatin1String("open") || kind == QLatin1String("save")) {
            // "cancel" queues an empty answer, which the dialog reports as cancelled; any other
            // value is the path chosen.
            const std::optional<QString> path =
                value == QLatin1String("cancel") ? std::nullopt : std::optional<QString>(value);
            (kind == QLatin1String("open") ? m_dialogs->openAnswers : m_dialogs->saveAnswers).enqueue(path);
        } else {
            // QFAIL returns only from this function; runScenario checks currentTestFailed() right
            // after queueAnswers to stop the scenario.
            QFAIL(qPrintable(QStringLiteral("unknown answer ") + answer));
        }
    }
}

void TestMainForm::command(const QString &name)
{
    // The handlers are called directly, not through their actions, so a DocumentError reaches this
    // catch and is logged "raised: MESSAGE". Through trigger: or press:, the window's own report
    // logs "error: MESSAGE." instead, as the scenarios expect. Exceptions of any other type are
    // not caught here.
    TfrmMainForm &w = *m_window;
    try {
        if (name == QLatin1String("New"))
            w.ToolButton1Click();
        else if (name == QLatin1String("Open"))
            w.ToolButton2Click();
        else if (name == QLatin1String("Save"))
            w.ToolButton3Click();
        else if (name == QLatin1String("SaveAs"))
            w.SaveFXTAs1Click();
        else if (name == QLatin1String("Add"))
            w.ToolButton5Click();
        else if (name == QLatin1String("Delete"))
            w.ToolButton6Click();
        else if (name == QLatin1String("Exit"))
            w.Exit1Click();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + name));
    } catch (const DocumentError &error) {
        // The message is logged without a full stop, unlike the "error: " lines the window writes.
        m_dialogs->log.append(QStringLiteral("raised: ") + error.message());
    }
}

void TestMainForm::act(const QString &step)
{
    // Lets queued work, such as a deferred focus change or repaint, finish before the next step,
    // as it would between two real user actions.
    QCoreApplication::processEvents(); // as the event loop would between two user actions
    // Everything after the first colon, so "window:Ctrl+Alt+Return" gives "Ctrl+Alt+Return".
    const QString argument = step.section(u':', 1);
    if (step.startsWith(QLatin1String("click:")) || step.startsWith(QLatin1String("type:"))) {
        // GridSteps gets the whole step, prefix included, for clicks and typing; for "key:" steps
        // below it gets only the key's name.
        QVERIFY2(GridSteps::act(*m_window->Content, step), qPrintable(step));
    } else if (step.startsWith(QLatin1String("link:"))) {
        // Another name for a file: link:NEW=OLD, a hard link.
        std::error_code error;
        // create_hard_link takes the existing file first and the new name second. For
        // "link:link.fxt=dup.fxt", dup.fxt already exists and link.fxt becomes a second name for
        // it. Wide strings keep non-ASCII paths intact on Windows.
        std::filesystem::create_hard_link(m_folder->filePath(argument.section(u'=', 1)).toStdWString(),
                                          m_folder->filePath(argument.section(u'=', 0, 0)).toStdWString(), error);
        QVERIFY2(!error, error.message().c_str());
    } else if (step.startsWith(QLatin1String("change:"))) {
        // Another program adds a line to the file.
        QFile file(m_folder->filePath(argument));
        // Append mode adds the line after the file's last byte, which is why the expected content
        // is the old bytes followed by "OTHER line\r\n".
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write("OTHER line\r\n") > 0);
    } else if (step.startsWith(QLatin1String("retouch:"))) {
        // Another program changes the last text's last byte to X and sets
        // the modification time back, as touch -r does.
        const std::filesystem::path path = m_folder->filePath(argument).toStdWString();
        // The modification time is read before the write so that it can be set back afterwards.
        const auto modified = std::filesystem::last_write_time(path);
        QFile file(m_folder->filePath(argument));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // For "A 1\nB 2\n" (8 bytes) offset 6 is the "2", so the file becomes "A 1\nB X\n". Its
        // size is unchanged and its time is restored below, so neither one shows the change.
        QVERIFY(file.seek(file.size() - 2));
        QVERIFY(file.write("X") == 1);
        file.close();
        std::filesystem::last_write_time(path, modified);
    } else if (step.startsWith(QLatin1String("trigger:"))) {
        // The action is looked up by objectName; trigger() runs whatever is connected to it, as a
        // choice from the menu would.
        auto *action = m_window->findChild<QAction *>(argument);
        QVERIFY2(action, qPrintable(step));
        action->trigger();
    } else if (step.startsWith(QLatin1String("press:"))) {
        auto *action = m_window->findChild<QAction *>(argument);
        QVERIFY2(action, qPrintable(step));
        // The widget for the action is the real toolbar button, clicked with the mouse. The
        // qobject_cast fails, and the step with it, if the action's widget is not a QToolButton,
        // as for the separator.
        auto *button = qobject_cast<QToolButton *>(m_window->ToolBar->widgetForAction(action));
        QVERIFY2(button, qPrintable(step));
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (step.startsWith(QLatin1String("key:"))) {
        // A key pressed in the cell editor, as a keyboard sends it.
        QVERIFY2(GridSteps::act(*m_window->Content, argument), qPrintable(step));
    } else if (step.startsWith(QLatin1String("drop:"))) {
        drop(argument);
    } else if (step.startsWith(QLatin1String("find:"))) {
        // Ctrl+F is sent only when the field lacks the keyboard, so "find:c find:ity" types "c"
        // and then "ity" into the same field.
        if (QApplication::focusWidget() != m_window->findBar()->field())
            QTest::keyClick(m_window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), m_window->findBar()->field());
        // Blanks cannot appear in a step, so "·" (U+00B7) in the argument is turned into a blank
        // before typing.
        GridSteps::typeText(QApplication::focusWidget(), inFolder(argument).replace(u'\u00b7', u' '));
    } else if (step.startsWith(QLatin1String("replace:"))) {
        FindBar *bar = m_window->findBar();
        // Ctrl+H is sent only when the replacement field is not already shown; a Tab then moves
        // from the find field to the replacement field if the find field has the keyboard.
        if (!bar->isVisible() || !bar->isReplacing())
            QTest::keyClick(m_window->windowHandle(), Qt::Key_H, Qt::ControlModifier);
        if (QApplication::focusWidget() == bar->field())
            QTest::keyClick(m_window->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bar->replaceField());
        GridSteps::typeText(QApplication::focusWidget(), inFolder(argument).replace(u'\u00b7', u' '));
    } else if (step.startsWith(QLatin1String("goto:"))) {
        // The Go to field is found by its objectName; the test fails at once if it is missing.
        auto *field = m_window->findChild<QLineEdit *>(QStringLiteral("GoToText"));
        QVERIFY(field);
        if (QApplication::focusWidget() != field)
            QTest::keyClick(m_window->windowHandle(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), field);
        GridSteps::typeText(field, argument);
    } else if (step.startsWith(QLatin1String("window:"))) {
        // The argument is parsed as one key combination, so "Shift+Return" passes but "Ctrl+K,
        // Ctrl+S" fails the step. The key is sent to the window handle, so it goes through the
        // application's shortcut handling to the widget that has the keyboard.
        const QKeySequence sequence(argument);
        QVERIFY2(sequence.count() == 1, qPrintable(step));
        QTest::keyClick(m_window->windowHandle(), sequence[0].key(), sequence[0].keyboardModifiers());
    } else if (step == QLatin1String("SessionEnd") || step == QLatin1String("SessionEnd:quiet")) {
        // The session manager asks whether the session may end, with or
        // without leave to ask the user.
        const bool ends = m_window->mayEndSession(step == QLatin1String("SessionEnd"));
        // The answer is logged like a dialog, so the scenario's log shows where in the order of
        // questions the session was decided.
        m_dialogs->log.append(ends ? QStringLiteral("session ends") : QStringLiteral("session kept"));
    } else if (step == QLatin1String("Close")) {
        // close() returns whether the close was accepted, so it must match the window being
        // hidden; a refused close leaves it shown.
        const bool closed = m_window->close();
        QCOMPARE(closed, !m_window->isVisible());
    } else {
        // Every other step is taken as a command name; an unknown name fails the test in
        // command().
        command(step);
    }
}

// Drops what is named ("|" between items: "$/..." a file of the folder,
// "text=..." plain text, anything else a link) on the cell being edited, as
// the window system delivers it: to the widget under the point that takes
// drops, or the nearest parent that does. Logs "drop refused" when that
// widget does not take what is dragged.
void TestMainForm::drop(const QString &what)
{
    // Items containing "|" become several URLs of one drag. Mixing a text= item with URLs gives
    // data that carries both.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &item : what.split(u'|')) {
        if (item.startsWith(u"text="))
            data.setText(item.mid(5));
        else if (item.startsWith(u'$'))
            urls.append(QUrl::fromLocalFile(inFolder(item)));
        else
            urls.append(QUrl(item));
    }
    if (!urls.isEmpty())
        data.setUrls(urls);
    // The drop lands on whatever has the keyboard, normally the cell editor.
    QWidget *under = QApplication::focusWidget();
    QVERIFY(under);
    // The point is the centre of that widget, mapped into window coordinates so it can be mapped
    // again into the target's coordinates, since the target may be a parent.
    const QPoint inWindow = under->mapTo(m_window.get(), under->rect().center());
    QWidget *target = under;
    // Walks up the parents until one takes drops, as the window system would deliver the drop.
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    QVERIFY(target);
    const QPoint at = target->mapFrom(m_window.get(), inWindow);
    const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
    // Copy and link are offered, so a target that accepts only one of them still takes the drag.
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused enter ends the drag here and is logged, so the scenario can expect "drop refused"
    // where another dialog line would be.
    if (!enter.isAccepted()) {
        m_dialogs->log.append(QStringLiteral("drop refused"));
        return;
    }
    // A move follows the enter, and only then the drop, in the same order a real drag sends them;
    // each must be accepted.
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QVERIFY(move.isAccepted());
    QDropEvent dropped(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    QVERIFY(dropped.isAccepted());
    QCoreApplication::processEvents(); // the file is opened once the drop is done
}

// ---- layout ---------------------------------------------------------------

void TestMainForm::layout()
{
    startWindow();
    TfrmMainForm &w = *m_window;
    QCOMPARE(w.objectName(), QStringLiteral("frmMainForm"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Glossmere"));
    // The client area, 426 x 291, is below the menu bar.
    QCOMPARE(w.width(), 426);
    // The menu bar's bottom is inclusive in QRect, hence the extra 1 taken off before comparing
    // with 291.
    QCOMPARE(w.height() - w.MainMenu->geometry().bottom() - 1, 291);
    // The three parts add up to the whole client area, so nothing else sits between them.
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

    // Heights of the bars, and the grid's measures.
    QCOMPARE(w.ToolBar->height(), 29);
    QCOMPARE(w.StatusBar1->height(), 19);
    // Only the key column's width is fixed; the text column's width is not checked.
    QCOMPARE(w.Content->columnWidth(EntryTable::KeyColumn), 109);
    QCOMPARE(w.Content->rowHeight(0), 18);

    // No command has a shortcut; access letters are all there is.
    for (const QAction *action : w.findChildren<QAction *>())
        QVERIFY2(action->shortcuts().isEmpty(), qPrintable(action->objectName()));

    // The toolbar cannot be hidden from a context menu.
    const QPoint onToolBar = w.ToolBar->geometry().center();
    // QMainWindow normally offers a popup for showing or hiding toolbars on such a request; no
    // active popup afterwards means none was shown.
    QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, onToolBar, w.mapToGlobal(onToolBar));
    QApplication::sendEvent(&w, &menuRequest);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void TestMainForm::menuItems_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items"); // "NAME|TEXT|GLYPH" (GLYPH -1: none); "NAME|-" a separator
    // An item of "OpenFXT2|&Open FXT|1" is named OpenFXT2, shows "&Open FXT" with O as its access
    // letter, and uses glyph 1 of the image list.
    QTest::newRow("File") << "File1"
                          << QStringList{"OpenFXT1|&New FXT|0", "OpenFXT2|&Open FXT|1",
                                         "SaveFXT1|&Save FXT|2",  "N1|-",
                                         "SaveFXTAs1|S&ave FXT As ...|-1",
                                         "N2|-",                  "Exit1|&Exit|-1"};
    QTest::newRow("Help") << "Help1" << QStringList{"Info1|&About Glossmere|5"};
}

void TestMainForm::menuItems()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    startWindow();
    const auto *popup = m_window->findChild<QMenu *>(menu);
    QVERIFY(popup);
    const QList<QAction *> actions = popup->actions();
    QCOMPARE(actions.size(), items.size());
    // Items are compared by position, so both their order and their count must match.
    for (qsizetype i = 0; i < items.size(); ++i) {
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
        // "-1" gives -1, the sign for an item without an icon.
        const int glyph = item[2].toInt();
        if (glyph < 0) {
            QVERIFY2(action->icon().isNull(), qPrintable(item[0]));
            continue;
        }
        QVERIFY2(!action->icon().isNull(), qPrintable(item[0]));
        // Icons cannot be compared directly, so both are drawn at 16 by 16 and the images are
        // compared.
        QCOMPARE(action->icon().pixmap(16, 16).toImage(),
                 m_window->ImageList.icon(glyph).pixmap(16, 16).toImage());
    }
}

void TestMainForm::toolBarButtons_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("glyph");
    QTest::newRow("New") << 0 << "ToolButton1" << int(GlyphList::NewGlyph);
    QTest::newRow("Open") << 1 << "ToolButton2" << int(GlyphList::OpenGlyph);
    QTest::newRow("Save") << 2 << "ToolButton3" << int(GlyphList::SaveGlyph);
    QTest::newRow("Add entry") << 4 << "ToolButton5" << int(GlyphList::AddGlyph);
    QTest::newRow("Delete entry") << 5 << "ToolButton6" << int(GlyphList::DeleteGlyph);
}

void TestMainForm::toolBarButtons()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(int, glyph);
    startWindow();
    const QList<QAction *> actions = m_window->ToolBar->actions();
    // Five buttons and one separator: ToolButton4 at position 3 is the separator, and no row of
    // the data uses that position.
    QCOMPARE(actions.size(), 6);
    QCOMPARE(actions[3]->objectName(), QStringLiteral("ToolButton4"));
    QAction *action = actions[position];
    QCOMPARE(action->objectName(), name);
    QVERIFY(action->text().isEmpty());
    QVERIFY(action->toolTip().isEmpty()); // it would default to the text
    QVERIFY(action->statusTip().isEmpty());

    auto *button = qobject_cast<QToolButton *>(m_window->ToolBar->widgetForAction(action));
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QVERIFY(button->toolTip().isEmpty());
    QVERIFY(button->text().isEmpty());

    // The glyph is the one of the list, and each button has its own.
    const QImage shown = action->icon().pixmap(16, 16).toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, m_window->ImageList.icon(glyph).pixmap(16, 16).toImage());
    // Every other glyph of the list must look different, so two buttons sharing one image would
    // fail.
    for (int other = 0; other < GlyphList::GlyphCount; ++other) {
        if (other != glyph)
            QVERIFY(shown != m_window->ImageList.icon(other).pixmap(16, 16).toImage());
    }
}

void TestMainForm::toolBarSeparatorIsNoButton()
{
    startWindow();
    // The separator's widget must not be a button, must be shown and must be 8 pixels wide.
    QWidget *separator = m_window->ToolBar->widgetForAction(m_window->ToolButton4);
    QVERIFY(separator);
    QVERIFY(!qobject_cast<QAbstractButton *>(separator));
    QVERIFY(separator->isVisible());
    QCOMPARE(separator->width(), 8);
    // It lies between Save and Add entry.
    const int saveRight = m_window->ToolBar->widgetForAction(m_window->ToolButton3)->geometry().right();
    const int addLeft = m_window->ToolBar->widgetForAction(m_window->ToolButton5)->geometry().left();
    QVERIFY(separator->geometry().left() > saveRight);
    QVERIFY(separator->geometry().right() < addLeft);
    // A click on it runs nothing.
    QTest::mouseClick(separator, Qt::LeftButton);
    // Events are processed after the click so that anything it started has run before the checks.
    QCoreApplication::processEvents();
    QVERIFY(m_dialogs->log.isEmpty());
    QVERIFY(m_window->table().isEmpty());
    QVERIFY(!m_window->isModified());
}

void TestMainForm::statusBarNeverShowsAMessage()
{
    startWindow();
    // A status-tip event is sent to the grid, the toolbar and the window itself; after each, the
    // status bar must still show no message.
    for (QWidget *receiver : {static_cast<QWidget *>(m_window->Content), static_cast<QWidget *>(m_window->ToolBar),
                              static_cast<QWidget *>(m_window.get())}) {
        QStatusTipEvent tip(QStringLiteral("a status tip"));
        QApplication::sendEvent(receiver, &tip);
        QCOMPARE(m_window->StatusBar1->currentMessage(), QString());
    }
    for (const QAction *action : m_window->findChildren<QAction *>())
        QVERIFY2(action->statusTip().isEmpty(), qPrintable(action->objectName()));
}

void TestMainForm::fileMenuAccessLetters_data()
{
    QTest::addColumn<char>("letter");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("open");
    // The file on disk uses LF line ends, so any save is visible as a change to CRLF and the saved
    // header.
    const QByteArray ab = "A 1\nB 2\n";
    QTest::newRow("N: New") << 'n' << QStringList{} << "" << ab << true;
    QTest::newRow("O: Open") << 'o' << QStringList{"open dialog"} << "A=1|B=2" << ab << true;
    // Save rewrites the named file even though nothing was changed.
    QTest::newRow("S: Save") << 's' << QStringList{} << "A=1|B=2" << savedHeader + "A 1\r\nB 2\r\n" << true;
    QTest::newRow("A: Save As") << 'a' << QStringList{"save dialog"} << "A=1|B=2" << ab << true;
    // Exit of an unmodified document asks nothing and closes the window; the file stays as it was.
    QTest::newRow("E: Exit") << 'e' << QStringList{} << "A=1|B=2" << ab << false;
}

// Alt+F opens the File menu; each item's letter runs its command.
void TestMainForm::fileMenuAccessLetters()
{
    QFETCH(char, letter);
    QFETCH(QStringList, log);
    QFETCH(QString, entries);
    QFETCH(QByteArray, file);
    QFETCH(bool, open);
    createFiles(m_folder->path(), Files{{"doc.fxt", "A 1\nB 2\n"}});
    startWindow();
    // Opens doc.fxt through the Open handler first, so every row starts with a named document
    // holding two entries.
    m_dialogs->openAnswers.enqueue(m_folder->filePath(QStringLiteral("doc.fxt")));
    m_window->ToolButton2Click();
    // The open dialog's own log line is cleared so that only the menu command's dialogs are
    // compared.
    m_dialogs->log.clear();

    // Alt+F must open the File menu as the active popup before the letter is sent to that menu.
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::AltModifier);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activePopupWidget(), m_window->File1);
    // The letter is sent to the open menu; the popup closing afterwards shows that the item's
    // command ran.
    QTest::keyClick(m_window->File1, letter);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(m_dialogs->log, log);
    QCOMPARE(entriesText(m_window->table()), entries);
    QCOMPARE(described(filesIn(m_folder->path())), described(Files{{"doc.fxt", file}}));
    QCOMPARE(m_window->isVisible(), open);
}

// ---- commands ---------------------------------------------------------------

void TestMainForm::commands_data()
{
    QTest::addColumn<Scenario>("scenario");
    // Each scenario is one data row, named by the text given.
    auto add = [](const char *name, const Scenario &scenario) { QTest::newRow(name) << scenario; };

    const QByteArray ab = "A 1\nB 2\n";
    const Files doc{{"doc.fxt", ab}};
    const QString docName = QStringLiteral("$/doc.fxt");
    // Opening this fails because the folder "gone" does not exist, but the name is kept; a later
    // save then fails with the cannot-create text.
    const QString gone = QStringLiteral("$/gone/doc.fxt"); // in a folder that does not exist
    const Files dup{{"dup.fxt", "A 1\nB 2\na 3\nC 4\n"}};
    const Files other{{"other.fxt", "X 9\n"}};
    const Files docAndOther{{"doc.fxt", ab}, {"other.fxt", "X 9\n"}};
    const Files oldNotes{{"notes.fxt", "OLD 1\n"}};

    // New
    add("New: unmodified clears at once",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open New", .log = {"open dialog"}});
    add("New: modified asks, No discards",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:no"}, .script = "Open click:2,1 New",
         .log = {"open dialog", "ask"}});
    add("New: Yes saves the named document first",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:yes"}, .script = "Open click:2,1 type:x New",
         .log = {"open dialog", "ask"}, .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}}});
    // The name chosen, "new.txt", is written as "new.fxt": Save As gives the .fxt extension.
    add("New: Yes on an untitled document runs Save As",
        {.answers = {"ask:yes", "save:$/new.txt"}, .script = "click:1,0 type:K1 New",
         .log = {"ask", "save dialog"}, .after = Files{{"new.fxt", savedHeader + "K1 \r\n"}}});
    add("New: Yes, Save As cancelled: New does not go on",
        {.answers = {"ask:yes", "save:cancel"}, .script = "click:1,0 type:K1 New", .log = {"ask", "save dialog"},
         .modified = true, .entries = "K1="});
    // "$/notes" becomes "$/notes.fxt", which already exists, so the replace question comes; No
    // stops Save As, and New with it.
    add("New: Yes, Save As not allowed to replace: New does not go on",
        {.before = oldNotes, .answers = {"ask:yes", "save:$/notes", "replace:no"}, .script = "click:1,0 type:K1 New",
         .log = {"ask", "save dialog", "replace? $/notes.fxt"}, .modified = true, .entries = "K1="});
    // The log holds two raised lines: the failed open of the missing folder's file, then the
    // failed create when Yes tries to save under that name.
    add("New: Yes, the save fails: New does not go on",
        {.answers = {"open:" + gone, "ask:yes"}, .script = "Open click:1,0 type:K1 New",
         .log = {"open dialog", "raised: " + cannotOpen(gone), "ask", "raised: " + cannotCreate(gone)},
         .fileName = gone, .modified = true, .entries = "K1="});

    // Open
    add("Open reads the file and takes the name as chosen",
        {.before = Files{{"doc.fxt", "; a comment\r\n\r\nA 1\nB two words\n"}}, .answers = {"open:$/doc.fxt"},
         .script = "Open", .log = {"open dialog"}, .fileName = docName, .entries = "A=1|B=two words"});
    add("Open: the dialog cancelled changes nothing",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:no", "open:cancel"}, .script = "Open click:2,1 Open",
         .log = {"open dialog", "ask", "open dialog"}, .fileName = docName, .modified = true, .entries = "A=1|B=2"});
    add("Open: Yes saves first, then reads the other file",
        {.before = docAndOther, .answers = {"open:$/doc.fxt", "ask:yes", "open:$/other.fxt"},
         .script = "Open click:2,1 type:x Open", .log = {"open dialog", "ask", "open dialog"},
         .fileName = "$/other.fxt", .entries = "X=9",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}, {"other.fxt", "X 9\n"}}});
    add("Open: No discards, then reads the other file",
        {.before = docAndOther, .answers = {"open:$/doc.fxt", "ask:no", "open:$/other.fxt"},
         .script = "Open click:2,1 type:x Open", .log = {"open dialog", "ask", "open dialog"},
         .fileName = "$/other.fxt", .entries = "X=9"});
    add("Open: Yes, Save As cancelled: no open dialog",
        {.before = other, .answers = {"ask:yes", "save:cancel"},
         .script = "click:1,0 type:K1 Open", .log = {"ask", "save dialog"}, .modified = true,
         .entries = "K1="});
    add("Open: a file without the .fxt extension is saved back under its name",
        {.before = Files{{"notes.txt", "A 1\n"}}, .answers = {"open:$/notes.txt"}, .script = "Open type:z Save",
         .log = {"open dialog"}, .fileName = "$/notes.txt", .entries = "A=z",
         .after = Files{{"notes.txt", savedHeader + "A z\r\n"}}});
    // The missing file's name stays without an extension, and Save creates "draft" holding only
    // the header, because the table has no entries.
    add("Open: a missing file keeps its name as chosen, and Save creates it",
        {.answers = {"open:$/draft"}, .script = "Open Save", .log = {"open dialog", "raised: " + cannotOpen("$/draft")},
         .fileName = "$/draft", .after = Files{{"draft", savedHeader}}});
    add("Open: a duplicate key ends the read, the document becomes untitled",
        {.before = dup, .answers = {"open:$/dup.fxt", "save:cancel"}, .script = "Open Save",
         .log = {"open dialog", "raised: " + partlyRead(duplicateKey("a"), "line 3; first on line 1", 2),
                 "save dialog"},
         .entries = "A=1|B=2"});
    // The byte count 16 is needed because the literal contains a NUL byte, which would otherwise
    // end it at 7 bytes. The read stops at that byte, after "B 2".
    add("Open: a NUL byte ends the read, Save does not overwrite without asking",
        {.before = Files{{"nulbyte.fxt", QByteArray("A 1\nB 2\0C 3\nD 4\n", 16)}},
         .answers = {"open:$/nulbyte.fxt", "save:$/nulbyte.fxt"}, .script = "Open Save",
         .log = {"open dialog",
                 "raised: " + partlyReadSaying("File \"$/nulbyte.fxt\" contains a NUL byte; the lines after it were not read",
                                               "line 2", "The rest of that line and the line after it were not read"),
                 "save dialog", "partly read? $/nulbyte.fxt 2 lines 2 entries"},
         .entries = "A=1|B=2"});
    // A folder named like an FXT file: nothing is read, the document stays untitled and empty.
    add("Open: a folder cannot be opened and is no name to save to",
        {.before = Files{{"sub.fxt/", {}}}, .answers = {"open:$/sub.fxt"}, .script = "Open",
         .log = {"open dialog", "raised: " + nothingRead("Cannot open file \"$/sub.fxt\". " + SystemTexts::cRuntime(EISDIR))}});
    // Through the menu item the window reports the failure itself, with a full stop added, instead
    // of the raised line the direct handler call gives.
    add("Open from the menu reports a missing file with a full stop",
        {.answers = {"open:$/draft"}, .script = "trigger:OpenFXT2",
         .log = {"open dialog", "error: " + cannotOpen("$/draft") + "."}, .fileName = "$/draft"});
    add("Open from the toolbar reports a duplicate key",
        {.before = dup, .answers = {"open:$/dup.fxt"}, .script = "press:ToolButton2",
         .log = {"open dialog", "error: " + partlyRead(duplicateKey("a"), "line 3; first on line 1", 2) + "."},
         .entries = "A=1|B=2"});

    // Cancel at the change prompt (also Escape and the close box) is the way
    // back: the command does not go on, and nothing changes.
    const QString edited = QStringLiteral("Open click:2,1 type:x ");
    // The template every Cancel row shares: doc.fxt opened, row 2's text changed to "x", the
    // question answered Cancel, and everything left as it was.
    const Scenario cancelled{.before = docAndOther, .answers = {"open:$/doc.fxt", "ask:cancel"},
                             .log = {"open dialog", "ask"}, .fileName = docName, .modified = true,
                             .entries = "A=1|B=x", .cell = "2,1"};
    // Each of six ways of leaving the document is tried after the same edit: three handlers, the
    // window's close, the Ctrl+N key and a dropped file.
    for (const char *command : {"New", "Open", "Exit", "Close", "key:Ctrl+N", "drop:$/other.fxt"}) {
        Scenario scenario = cancelled;
        scenario.script = edited + QLatin1String(command);
        QTest::newRow(qPrintable(QStringLiteral("%1: Cancel keeps the document as it was").arg(command)))
            << scenario;
    }

    // The end of the session (log-off, shutdown) asks as Exit does, and
    // anything but Yes with a save, or No, keeps the session.
    add("Session end without changes: no question",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open SessionEnd Close",
         .log = {"open dialog", "session ends"}, .fileName = docName, .entries = "A=1|B=2", .open = false});
    // Yes saves before the session may end; the final Close then finds nothing modified and asks
    // nothing.
    add("Session end with changes: Yes saves them, and the session may end",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:yes"}, .script = edited + "SessionEnd Close",
         .log = {"open dialog", "ask", "session ends"}, .fileName = docName, .entries = "A=1|B=x",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}}, .open = false});
    add("Session end with changes: No lets them go, and the close that ends the program asks nothing more",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:no"}, .script = edited + "SessionEnd Close",
         .log = {"open dialog", "ask", "session ends"}, .fileName = docName, .modified = true,
         .entries = "A=1|B=x", .open = false});
    // After No the session did not end, so the next edit counts as a change again, and Close asks
    // again; the answer Cancel keeps the window open.
    add("Session end: No, then the session goes on and a change is asked about again",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:no", "ask:cancel"},
         .script = edited + "SessionEnd click:1,1 type:y Close",
         .log = {"open dialog", "ask", "session ends", "ask"}, .fileName = docName, .modified = true,
         .entries = "A=y|B=x"});
    add("Session end with changes: Cancel keeps the session and the document",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:cancel"}, .script = edited + "SessionEnd",
         .log = {"open dialog", "ask", "session kept"}, .fileName = docName, .modified = true,
         .entries = "A=1|B=x"});
    add("Session end with changes: Yes, Save As cancelled: the session is kept",
        {.answers = {"ask:yes", "save:cancel"}, .script = "click:1,0 type:K1 SessionEnd",
         .log = {"ask", "save dialog", "session kept"}, .modified = true, .entries = "K1="});
    add("Session end with changes: Yes, the save fails: reported, the session is kept",
        {.answers = {"open:" + gone, "ask:yes"}, .script = "Open click:1,0 type:K1 SessionEnd",
         .log = {"open dialog", "raised: " + cannotOpen(gone), "ask", "error: " + cannotCreate(gone) + ".",
                 "session kept"},
         .fileName = gone, .modified = true, .entries = "K1="});
    // SessionEnd:quiet gives no leave to ask, so a modified document keeps the session without any
    // question.
    add("Session end with changes and no leave to ask: the session is kept",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = edited + "SessionEnd:quiet",
         .log = {"open dialog", "session kept"}, .fileName = docName, .modified = true, .entries = "A=1|B=x"});

    // A text without a key has no line in the file: Save asks before it
    // drops such entries.
    const QString keyless = QStringLiteral("Open click:2,1 key:Insert type:hello ");
    add("Save: a text without a key asks; No stops the save and shows the entry's key",
        {.before = doc, .answers = {"open:$/doc.fxt", "keyless:no"}, .script = keyless + "Save",
         .log = {"open dialog", "keyless? 1 \"hello\""}, .fileName = docName, .modified = true,
         .entries = "A=1|=hello|B=2", .cell = "2,0", .keyboard = "cell"});
    add("Save: a text without a key asks; Yes saves without it",
        {.before = doc, .answers = {"open:$/doc.fxt", "keyless:yes"}, .script = keyless + "Save",
         .log = {"open dialog", "keyless? 1 \"hello\""}, .fileName = docName, .entries = "A=1|=hello|B=2",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB 2\r\n"}}});
    add("Save: several texts without a key are counted, the first is shown",
        {.before = doc, .answers = {"open:$/doc.fxt"},
         .script = "Open click:2,1 key:Insert type:one click:3,1 key:Insert type:two key:Ctrl+S",
         .log = {"open dialog", "keyless? 2 \"one\""}, .fileName = docName, .modified = true,
         .entries = "A=1|=one|=two|B=2", .cell = "2,0"});
    // The text is shown as its first 40 characters and an ellipsis: "A text of more than forty
    // characters, al" is 40 characters. No keyless answer is queued, so the question gets No,
    // nothing is written and the folder stays empty.
    add("Save: a long text without a key is named by its beginning",
        {.answers = {"save:$/new.fxt"}, .script = "type:A·text·of·more·than·forty·characters,·all·in·one Save",
         .log = {"save dialog", "keyless? 1 \"A text of more than forty characters, al\u2026\""},
         .fileName = "$/new.fxt", .modified = true, .entries = "=A text of more than forty characters, all in one",
         .after = Files{}});
    // An entry with neither key nor text is left out silently.
    add("Save: an entry without key or text is no question",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open Add click:2,1 type:x Save",
         .log = {"open dialog"}, .fileName = docName, .entries = "A=1|B=x|=",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}}});
    add("New: Yes, then No at the question about texts without a key: New does not go on",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:yes", "keyless:no"}, .script = keyless + "New",
         .log = {"open dialog", "ask", "keyless? 1 \"hello\""}, .fileName = docName, .modified = true,
         .entries = "A=1|=hello|B=2", .cell = "2,0"});
    add("Exit: Yes, then No at the question about texts without a key: the window stays",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:yes", "keyless:no"}, .script = keyless + "Exit",
         .log = {"open dialog", "ask", "keyless? 1 \"hello\""}, .fileName = docName, .modified = true,
         .entries = "A=1|=hello|B=2"});

    // A file read only in part is not replaced by that part without a
    // question of its own, under whatever name it is chosen.
    const QString dupRead = "raised: " + partlyRead(duplicateKey("a"), "line 3; first on line 1", 2);
    add("Save As onto a file read in part asks what it would lose; No leaves it",
        {.before = dup, .answers = {"open:$/dup.fxt", "save:$/dup.fxt"}, .script = "Open Save",
         .log = {"open dialog", dupRead, "save dialog", "partly read? $/dup.fxt 2 lines 2 entries"},
         .entries = "A=1|B=2"});
    add("Save As onto a file read in part: Yes replaces it with what was read",
        {.before = dup, .answers = {"open:$/dup.fxt", "save:$/dup.fxt", "partly:yes"}, .script = "Open SaveAs",
         .log = {"open dialog", dupRead, "save dialog", "partly read? $/dup.fxt 2 lines 2 entries"},
         .fileName = "$/dup.fxt", .entries = "A=1|B=2",
         .after = Files{{"dup.fxt", savedHeader + "A 1\r\nB 2\r\n"}}});
    // "$/sub/../dup" names the same file as "$/dup.fxt" once ".fxt" is added and the path is
    // cleaned; the question names it by its cleaned path.
    add("Save As onto a file read in part, by another name of it",
        {.before = Files{{"dup.fxt", dup["dup.fxt"]}, {"sub/", {}}},
         .answers = {"open:$/dup.fxt", "save:$/sub/../dup"}, .script = "Open Save",
         .log = {"open dialog", dupRead, "save dialog", "partly read? $/dup.fxt 2 lines 2 entries"},
         .entries = "A=1|B=2"});
    // The question names the file as chosen, link.fxt; with no partly answer queued it gets No, so
    // both names keep the original bytes.
    add("Save As onto a file read in part, by a hard link to it",
        {.before = dup, .answers = {"open:$/dup.fxt", "save:$/link.fxt"}, .script = "link:link.fxt=dup.fxt Open Save",
         .log = {"open dialog", dupRead, "save dialog", "partly read? $/link.fxt 2 lines 2 entries"},
         .entries = "A=1|B=2", .after = Files{{"dup.fxt", dup["dup.fxt"]}, {"link.fxt", dup["dup.fxt"]}}});
    // New forgets that a file was read only in part, so saving over it asks the ordinary replace
    // question.
    add("After New, the file read in part is asked about as any other",
        {.before = dup, .answers = {"open:$/dup.fxt", "save:$/dup.fxt"}, .script = "Open New click:1,0 type:K Save",
         .log = {"open dialog", dupRead, "save dialog", "replace? $/dup.fxt"}, .modified = true,
         .entries = "K="});
    // A file of which nothing was read is asked about too, with counts of 0 lines and 0 entries.
    add("A file that could not be read at all is asked about too",
        {.before = Files{{"sub.fxt/", {}}}, .answers = {"open:$/sub.fxt", "save:$/sub.fxt"},
         .script = "Open click:1,0 type:K Save",
         .log = {"open dialog", "raised: " + nothingRead("Cannot open file \"$/sub.fxt\". " + SystemTexts::cRuntime(EISDIR)),
                 "save dialog", "partly read? $/sub.fxt 0 lines 0 entries"},
         .modified = true, .entries = "K="});

    // Ctrl+S, Ctrl+O and Ctrl+N run Save, Open and New as their buttons do.
    add("Ctrl+S saves as Save does",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open click:2,1 type:x key:Ctrl+S",
         .log = {"open dialog"}, .fileName = docName, .entries = "A=1|B=x",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}}});
    add("Ctrl+S of an untitled document asks for a name as Save does",
        {.answers = {"save:$/new.fxt"}, .script = "click:1,0 type:K1 key:Ctrl+S", .log = {"save dialog"},
         .fileName = "$/new.fxt", .entries = "K1=", .after = Files{{"new.fxt", savedHeader + "K1 \r\n"}}});
    add("Ctrl+O asks about the changes first, then shows the open dialog",
        {.before = docAndOther, .answers = {"open:$/doc.fxt", "ask:no", "open:$/other.fxt"},
         .script = "Open click:2,1 type:x key:Ctrl+O", .log = {"open dialog", "ask", "open dialog"},
         .fileName = "$/other.fxt", .entries = "X=9"});
    add("Ctrl+N asks about the changes first; Yes saves them",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:yes"}, .script = "Open click:2,1 type:x key:Ctrl+N",
         .log = {"open dialog", "ask"}, .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}}});
    // Only the three combinations above are commands; with Shift added, nothing is saved and the
    // change stays.
    add("Ctrl+Shift+S is no command",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open click:2,1 type:x key:Ctrl+Shift+S",
         .log = {"open dialog"}, .fileName = docName, .modified = true, .entries = "A=1|B=x"});

    // A file dropped on the window is opened as Open opens the chosen one.
    add("Dropping a file opens it, without the dialog",
        {.before = docAndOther, .answers = {"open:$/doc.fxt"}, .script = "Open drop:$/other.fxt",
         .log = {"open dialog"}, .fileName = "$/other.fxt", .entries = "X=9"});
    add("Dropping a file after a change asks first; No discards it",
        {.before = docAndOther, .answers = {"open:$/doc.fxt", "ask:no"},
         .script = "Open click:2,1 type:x drop:$/other.fxt", .log = {"open dialog", "ask"},
         .fileName = "$/other.fxt", .entries = "X=9"});
    add("Dropping a file after a change asks first; Yes saves, then reads the dropped file",
        {.before = docAndOther, .answers = {"open:$/doc.fxt", "ask:yes"},
         .script = "Open click:2,1 type:x drop:$/other.fxt", .log = {"open dialog", "ask"},
         .fileName = "$/other.fxt", .entries = "X=9",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}, {"other.fxt", "X 9\n"}}});
    add("Dropping a file with a duplicate key reports it as Open does",
        {.before = dup, .script = "drop:$/dup.fxt",
         .log = {"error: " + partlyRead(duplicateKey("a"), "line 3; first on line 1", 2) + "."},
         .entries = "A=1|B=2"});
    add("Dropping a file that is gone reports it as Open does",
        {.script = "drop:$/draft", .log = {"error: " + cannotOpen("$/draft") + "."}, .fileName = "$/draft"});
    // Two files at once, a web link, plain text and a folder: each is refused at the drag's enter,
    // before any question about the change.
    for (const char *refused : {"$/doc.fxt|$/other.fxt", "https://example.org/doc.fxt", "text=A_1",
                                "$/folder"}) {
        add(qPrintable(QStringLiteral("Dropping %1 is refused").arg(QLatin1String(refused))),
            {.before = Files{{"doc.fxt", ab}, {"other.fxt", "X 9\n"}, {"folder/", ""}},
             .answers = {"open:$/doc.fxt"}, .script = QStringLiteral("Open click:2,1 type:x drop:") + refused,
             .log = {"open dialog", "drop refused"}, .fileName = docName, .modified = true,
             .entries = "A=1|B=x"});
    }

    // Save over a file that another program changed since
    const QByteArray changedAb = ab + "OTHER line\r\n";
    add("Save over another program's change asks first; No keeps the file as that program left it",
        {.before = doc, .answers = {"open:$/doc.fxt", "changed:no"}, .script = "Open type:z change:doc.fxt Save",
         .log = {"open dialog", "changed? $/doc.fxt"}, .fileName = docName, .modified = true,
         .entries = "A=z|B=2", .after = Files{{"doc.fxt", changedAb}}});
    add("Save over another program's change: Yes saves the document",
        {.before = doc, .answers = {"open:$/doc.fxt", "changed:yes"}, .script = "Open type:z change:doc.fxt Save",
         .log = {"open dialog", "changed? $/doc.fxt"}, .fileName = docName, .entries = "A=z|B=2",
         .after = Files{{"doc.fxt", savedHeader + "A z\r\nB 2\r\n"}}});
    // A save records the file as it then stands, so the second save finds nothing changed and asks
    // nothing.
    add("Save of a file nobody else changed asks nothing, neither does the next one",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open type:z Save type:y Save",
         .log = {"open dialog"}, .fileName = docName, .entries = "A=zy|B=2",
         .after = Files{{"doc.fxt", savedHeader + "A zy\r\nB 2\r\n"}}});
    add("Exit: Yes, then No to saving over another program's change: the program stays",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:yes", "changed:no"},
         .script = "Open type:z change:doc.fxt Exit", .log = {"open dialog", "ask", "changed? $/doc.fxt"},
         .fileName = docName, .modified = true, .entries = "A=z|B=2", .after = Files{{"doc.fxt", changedAb}}});

    // Save
    add("Save of an untitled document runs Save As",
        {.answers = {"save:$/out"}, .script = "click:1,0 type:K1 Save", .log = {"save dialog"},
         .fileName = "$/out.fxt", .entries = "K1=", .after = Files{{"out.fxt", savedHeader + "K1 \r\n"}}});
    // The bytes 0xC9, 0x80 and 0xE9 show as É, € and é in the table, as code page 1252 has them,
    // and are written back unchanged.
    add("Save writes the header and CRLF lines, the bytes as read",
        {.before = Files{{"doc.fxt", "A 1\nK\xC9 \x80 \xE9\n"}}, .answers = {"open:$/doc.fxt"}, .script = "Open Save",
         .log = {"open dialog"}, .fileName = docName,
         .entries = QStringLiteral("A=1|K\u00c9=\u20ac \u00e9"),
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nK\xC9 \x80 \xE9\r\n"}}});
    add("Save of a named document asks nothing",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open click:2,1 type:x Save",
         .log = {"open dialog"}, .fileName = docName, .entries = "A=1|B=x",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}}});
    // Add's blank entry remains in the table but gets no line in the file.
    add("Save leaves out entries without a key",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open Add Save", .log = {"open dialog"},
         .fileName = docName, .entries = "A=1|B=2|=", .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB 2\r\n"}}});
    add("Save: a failing write keeps the modified flag",
        {.answers = {"open:" + gone}, .script = "Open click:1,0 type:K1 Save",
         .log = {"open dialog", "raised: " + cannotOpen(gone), "raised: " + cannotCreate(gone)},
         .fileName = gone, .modified = true, .entries = "K1="});
    add("Save from the toolbar reports a failing write",
        {.answers = {"open:" + gone}, .script = "Open click:1,0 type:K1 press:ToolButton3",
         .log = {"open dialog", "raised: " + cannotOpen(gone), "error: " + cannotCreate(gone) + "."},
         .fileName = gone, .modified = true, .entries = "K1="});

    // Save As
    add("Save As: an existing .fxt file is asked about; No writes nothing",
        {.before = oldNotes, .answers = {"save:$/notes.txt", "replace:no"}, .script = "click:1,0 type:K1 SaveAs",
         .log = {"save dialog", "replace? $/notes.fxt"}, .modified = true, .entries = "K1="});
    add("Save As: Yes replaces the file",
        {.before = oldNotes, .answers = {"save:$/notes.txt", "replace:yes"}, .script = "click:1,0 type:K1 SaveAs",
         .log = {"save dialog", "replace? $/notes.fxt"}, .fileName = "$/notes.fxt", .entries = "K1=",
         .after = Files{{"notes.fxt", savedHeader + "K1 \r\n"}}});
    add("Save As: No keeps the old name",
        {.before = docAndOther, .answers = {"open:$/doc.fxt", "save:$/other", "replace:no"},
         .script = "Open click:2,1 SaveAs", .log = {"open dialog", "save dialog", "replace? $/other.fxt"},
         .fileName = docName, .modified = true, .entries = "A=1|B=2"});
    add("Save As: the file chosen is not asked about when its name changes",
        {.before = Files{{"notes.txt", "KEEP 1\n"}}, .answers = {"save:$/notes.txt"},
         .script = "click:1,0 type:K1 SaveAs", .log = {"save dialog"}, .fileName = "$/notes.fxt", .entries = "K1=",
         .after = Files{{"notes.txt", "KEEP 1\n"}, {"notes.fxt", savedHeader + "K1 \r\n"}}});
    add("Save As into a missing folder: reported, the flag stays",
        {.answers = {"save:$/gone/notes"}, .script = "click:1,0 type:K1 SaveAs",
         .log = {"save dialog", "raised: " + cannotCreate("$/gone/notes.fxt")}, .fileName = "$/gone/notes.fxt",
         .modified = true, .entries = "K1="});
    add("Save As: cancelled",
        {.answers = {"save:cancel"}, .script = "click:1,0 type:K1 SaveAs", .log = {"save dialog"}, .modified = true,
         .entries = "K1="});
    add("Save As of a named document writes the new file and leaves the old one",
        {.before = doc, .answers = {"open:$/doc.fxt", "save:$/copy"}, .script = "Open click:2,1 type:x SaveAs",
         .log = {"open dialog", "save dialog"}, .fileName = "$/copy.fxt", .entries = "A=1|B=x",
         .after = Files{{"doc.fxt", ab}, {"copy.fxt", savedHeader + "A 1\r\nB x\r\n"}}});

    // Add entry, Delete entry
    add("Add appends a blank entry, the flag stays",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open Add", .log = {"open dialog"},
         .fileName = docName, .entries = "A=1|B=2|="});
    // The second Add does nothing because the current entry is already blank.
    add("Add on a blank current entry adds no other",
        {.script = "Add Add", .entries = "="});
    add("Delete removes the current row and sets the flag",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open Delete", .log = {"open dialog"},
         .fileName = docName, .modified = true, .entries = "B=2"});
    add("Delete removes the row clicked",
        {.before = Files{{"doc.fxt", "A 1\nB 2\nC 3\n"}}, .answers = {"open:$/doc.fxt"},
         .script = "Open click:2,0 Delete", .log = {"open dialog"}, .fileName = docName, .modified = true,
         .entries = "A=1|C=3"});
    // Deleting the blank entry Add made leaves the flag unset, so the document counts as
    // unmodified.
    add("Delete of a blank entry leaves the flag",
        {.script = "Add Delete"});
    // With no entries the handler raises, and the direct call logs the message; the message's
    // bracket is the index asked for.
    add("Delete on an empty table",
        {.script = "Delete", .log = {"raised: List index out of bounds (0)"}});
    add("Delete from the toolbar on an empty table: no full stop after the bracket",
        {.script = "press:ToolButton6", .log = {"error: List index out of bounds (0)"}});

    // Exit
    add("Exit of an unmodified document closes at once", {.script = "Exit", .open = false});
    add("Exit after Add asks nothing",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open Add Exit", .log = {"open dialog"},
         .fileName = docName, .entries = "A=1|B=2|=", .open = false});
    // Moving to another cell sets the flag, even though no text was typed.
    add("Exit after a click on another cell asks",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:no"}, .script = "Open Add click:2,0 Exit",
         .log = {"open dialog", "ask"}, .fileName = docName, .modified = true, .entries = "A=1|B=2|=",
         .open = false});
    add("Exit after typing asks",
        {.answers = {"ask:no"}, .script = "type:hello Exit", .log = {"ask"}, .modified = true, .entries = "=hello",
         .open = false});
    add("Exit: Yes saves, then the window closes",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:yes"}, .script = "Open click:2,1 type:x Exit",
         .log = {"open dialog", "ask"}, .fileName = docName, .entries = "A=1|B=x",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB x\r\n"}}, .open = false});
    add("Exit: Yes, Save As cancelled: the window stays",
        {.answers = {"ask:yes", "save:cancel"}, .script = "click:1,0 type:K1 Exit", .log = {"ask", "save dialog"},
         .modified = true, .entries = "K1="});
    add("Exit: Yes, Save As not allowed to replace: the window stays",
        {.before = oldNotes, .answers = {"ask:yes", "save:$/notes", "replace:no"}, .script = "click:1,0 type:K1 Exit",
         .log = {"ask", "save dialog", "replace? $/notes.fxt"}, .modified = true, .entries = "K1="});
    add("Exit from the menu: Yes, the save fails: reported, the window stays",
        {.answers = {"open:" + gone, "ask:yes"}, .script = "Open click:1,0 type:K1 trigger:Exit1",
         .log = {"open dialog", "raised: " + cannotOpen(gone), "ask", "error: " + cannotCreate(gone) + "."},
         .fileName = gone, .modified = true, .entries = "K1="});

    // Closing the window
    add("Close of an unmodified document", {.script = "Close", .open = false});
    add("Close asks like Exit; No closes",
        {.answers = {"ask:no"}, .script = "click:1,0 type:K1 Close", .log = {"ask"}, .modified = true,
         .entries = "K1=", .open = false});
    add("Close: Yes saves, then the window closes",
        {.answers = {"ask:yes", "save:$/out"}, .script = "click:1,0 type:K1 Close", .log = {"ask", "save dialog"},
         .fileName = "$/out.fxt", .entries = "K1=", .after = Files{{"out.fxt", savedHeader + "K1 \r\n"}},
         .open = false});
    add("Close: Yes, Save As cancelled: the window stays",
        {.answers = {"ask:yes", "save:cancel"}, .script = "click:1,0 type:K1 Close", .log = {"ask", "save dialog"},
         .modified = true, .entries = "K1="});
    add("Close: Yes, the save fails: reported, the window stays",
        {.answers = {"open:" + gone, "ask:yes"}, .script = "Open click:1,0 type:K1 Close",
         .log = {"open dialog", "raised: " + cannotOpen(gone), "ask", "error: " + cannotCreate(gone) + "."},
         .fileName = gone, .modified = true, .entries = "K1="});
    // The refused first close consumes "ask:yes" and "save:cancel"; the second close asks again
    // and "ask:no" lets the window close.
    add("Close again after a refused close asks again",
        {.answers = {"ask:yes", "save:cancel", "ask:no"}, .script = "click:1,0 type:K1 Close Close",
         .log = {"ask", "save dialog", "ask"}, .modified = true, .entries = "K1=", .open = false});

    // The grid's clicks and typing
    add("a click on the current cell leaves the flag",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open click:1,1", .log = {"open dialog"},
         .fileName = docName, .entries = "A=1|B=2"});
    add("a click on another cell sets the flag",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open click:2,1", .log = {"open dialog"},
         .fileName = docName, .modified = true, .entries = "A=1|B=2"});
    add("typing sets the flag",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open type:x", .log = {"open dialog"},
         .fileName = docName, .modified = true, .entries = "A=x|B=2"});
    add("Save sees the key being typed",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open click:2,0 type:Q Save", .log = {"open dialog"},
         .fileName = docName, .entries = "A=1|Q=2", .after = Files{{"doc.fxt", savedHeader + "A 1\r\nQ 2\r\n"}}});
    add("Save sees the text being typed",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = "Open click:2,1 type:two·words Save",
         .log = {"open dialog"}, .fileName = docName, .entries = "A=1|B=two words",
         .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB two words\r\n"}}});

    // Each control runs its command: a named, modified document on row 2.
    const QString start = QStringLiteral("Open click:2,1 ");
    add("control OpenFXT1 (New)",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:no"}, .script = start + "trigger:OpenFXT1",
         .log = {"open dialog", "ask"}});
    add("control ToolButton1 (New)",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:no"}, .script = start + "press:ToolButton1",
         .log = {"open dialog", "ask"}});
    add("control OpenFXT2 (Open)",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:no", "open:cancel"}, .script = start + "trigger:OpenFXT2",
         .log = {"open dialog", "ask", "open dialog"}, .fileName = docName, .modified = true, .entries = "A=1|B=2"});
    add("control ToolButton2 (Open)",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:no", "open:cancel"}, .script = start + "press:ToolButton2",
         .log = {"open dialog", "ask", "open dialog"}, .fileName = docName, .modified = true, .entries = "A=1|B=2"});
    add("control SaveFXT1 (Save)",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = start + "trigger:SaveFXT1", .log = {"open dialog"},
         .fileName = docName, .entries = "A=1|B=2", .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB 2\r\n"}}});
    add("control ToolButton3 (Save)",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = start + "press:ToolButton3", .log = {"open dialog"},
         .fileName = docName, .entries = "A=1|B=2", .after = Files{{"doc.fxt", savedHeader + "A 1\r\nB 2\r\n"}}});
    add("control SaveFXTAs1 (Save As)",
        {.before = doc, .answers = {"open:$/doc.fxt", "save:$/copy"}, .script = start + "trigger:SaveFXTAs1",
         .log = {"open dialog", "save dialog"}, .fileName = "$/copy.fxt", .entries = "A=1|B=2",
         .after = Files{{"doc.fxt", ab}, {"copy.fxt", savedHeader + "A 1\r\nB 2\r\n"}}});
    add("control ToolButton5 (Add entry)",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = start + "press:ToolButton5", .log = {"open dialog"},
         .fileName = docName, .modified = true, .entries = "A=1|B=2|="});
    add("control ToolButton6 (Delete entry)",
        {.before = doc, .answers = {"open:$/doc.fxt"}, .script = start + "press:ToolButton6", .log = {"open dialog"},
         .fileName = docName, .modified = true, .entries = "A=1"});
    add("control Exit1 (Exit)",
        {.before = doc, .answers = {"open:$/doc.fxt", "ask:no"}, .script = start + "trigger:Exit1",
         .log = {"open dialog", "ask"}, .fileName = docName, .modified = true, .entries = "A=1|B=2", .open = false});

    // Another program's change that leaves the size and the modification
    // time as they were (touch -r after an edit) is a change all the same.
    add("Save over a same-size change with its time set back asks first",
        {.before = doc, .answers = {"open:$/doc.fxt", "changed:no"}, .script = "Open type:z retouch:doc.fxt Save",
         .log = {"open dialog", "changed? $/doc.fxt"}, .fileName = docName, .modified = true,
         .entries = "A=z|B=2", .after = Files{{"doc.fxt", "A 1\nB X\n"}}});
    // Open after a save in place that was killed half way: "X 9" is the
    // new content over the old "A 1", whose copy the save left.
    const Files interrupted{{"doc.fxt", "X 9\nB 2\n"}, {".doc.fxt~0-Ab12Cd", ab}};
    // This question is logged with both paths, so logInFolder converts both at once.
    const QString interruptedLog = QStringLiteral("interrupted? $/doc.fxt $/.doc.fxt~0-Ab12Cd");
    // Yes writes the old content back and removes the copy, so the folder ends as plain doc.fxt
    // without the copy.
    add("Open: an interrupted save, Yes puts the old content back and opens it",
        {.before = interrupted, .answers = {"open:$/doc.fxt", "interrupted:yes"}, .script = "Open",
         .log = {"open dialog", interruptedLog}, .fileName = docName, .entries = "A=1|B=2",
         .after = doc});
    add("Open: an interrupted save, No opens the file as it is and keeps the copy",
        {.before = interrupted, .answers = {"open:$/doc.fxt", "interrupted:no"}, .script = "Open",
         .log = {"open dialog", interruptedLog}, .fileName = docName, .entries = "X=9|B=2"});

    // A line of 256 characters or more ends the game's reading of the file:
    // Save asks before it writes one. B's line will be 1 + 1 + 300.
    const QByteArray longText(300, 'x');
    // "C 3" and "D 4" are the two lines after B's long line that the game would not read.
    const Files longLine{{"long.fxt", "A 1\nB " + longText + "\nC 3\nD 4\n"}};
    // "2 after" counts C and D; "302 characters" is "B", a blank and the 300 "x".
    const QString stops = QStringLiteral("stops the game? line 5, 302 characters, 2 after");
    add("Save: a line that stops the game's reading asks; No keeps the file and shows that text",
        {.before = longLine, .answers = {"open:$/long.fxt"}, .script = "Open click:1,1 type:z Save",
         .log = {"open dialog", stops}, .fileName = "$/long.fxt", .modified = true,
         .entries = "A=1z|B=" + QString::fromLatin1(longText) + "|C=3|D=4", .cell = "2,1"});
    add("Save: a line that stops the game's reading asks; Yes writes it",
        {.before = longLine, .answers = {"open:$/long.fxt", "stops:yes"}, .script = "Open click:1,1 type:z Save",
         .log = {"open dialog", stops}, .fileName = "$/long.fxt",
         .entries = "A=1z|B=" + QString::fromLatin1(longText) + "|C=3|D=4",
         .after = Files{{"long.fxt", savedHeader + "A 1z\r\nB " + longText + "\r\nC 3\r\nD 4\r\n"}}});
    add("Exit: Yes, then No at the question about the game's reading: the window stays",
        {.before = longLine, .answers = {"open:$/long.fxt", "ask:yes"}, .script = "Open click:1,1 type:z Exit",
         .log = {"open dialog", "ask", stops}, .fileName = "$/long.fxt", .modified = true,
         .entries = "A=1z|B=" + QString::fromLatin1(longText) + "|C=3|D=4"});
    // "A", a blank and 253 "y" make 255 characters, one short of the length that stops the game,
    // so Save asks nothing.
    add("Save: a line of 255 characters is no question",
        {.before = Files{{"edge.fxt", "A " + QByteArray(253, 'y') + "\n"}}, .answers = {"open:$/edge.fxt"},
         .script = "Open Save", .log = {"open dialog"}, .fileName = "$/edge.fxt",
         .entries = "A=" + QString(253, u'y'),
         .after = Files{{"edge.fxt", savedHeader + "A " + QByteArray(253, 'y') + "\r\n"}}});
}

// Every row runs through runScenario, which holds all the checks.
void TestMainForm::commands()
{
    QFETCH(Scenario, scenario);
    runScenario(scenario);
}

void TestMainForm::runScenario(const Scenario &scenario)
{
    // The starting files get the same copy records that the expected files get at the end.
    createFiles(m_folder->path(), withCopyRecords(scenario.before, m_folder->path()));
    startWindow();
    queueAnswers(scenario.answers);
    // QVERIFY and QFAIL inside the helpers return only from those helpers, so the scenario stops
    // here when startWindow or queueAnswers failed.
    if (QTest::currentTestFailed())
        return;
    for (const QString &step : scenario.script.split(u' ', Qt::SkipEmptyParts)) {
        act(step);
        // A failed step ends the scenario at once; later steps would run on a state nobody
        // expects.
        if (QTest::currentTestFailed())
            return;
    }
    // Lets work that the last step queued, such as a deferred open or focus change, finish before
    // anything is compared.
    QCoreApplication::processEvents();

    QCOMPARE(m_dialogs->log, logInFolder(scenario.log));
    QCOMPARE(m_window->fileName(), inFolder(scenario.fileName));
    QCOMPARE(m_window->isModified(), scenario.modified);
    QCOMPARE(entriesText(m_window->table()), scenario.entries);
    // Without an expected content the folder must be exactly as it started.
    QCOMPARE(described(filesIn(m_folder->path())),
             described(withCopyRecords(scenario.after.value_or(scenario.before), m_folder->path())));
    QCOMPARE(m_window->isVisible(), scenario.open);
    // The title stays the program's name whatever file is open.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Glossmere"));
    // Every answer was asked for: the scenario ran as written.
    QVERIFY(m_dialogs->saveChangesAnswers.isEmpty());
    QVERIFY(m_dialogs->openAnswers.isEmpty());
    QVERIFY(m_dialogs->saveAnswers.isEmpty());
    QVERIFY(m_dialogs->replaceAnswers.isEmpty());
    QVERIFY(m_dialogs->overChangesAnswers.isEmpty());

    EntryGrid *grid = m_window->Content;
    // The table's current row goes through EntryGrid::gridRow so that it is in the same row
    // numbering the click: steps use.
    if (!scenario.cell.isEmpty())
        QCOMPARE(QStringLiteral("%1,%2").arg(EntryGrid::gridRow(m_window->table().currentRow())).arg(grid->currentColumn()),
                 scenario.cell);
    if (!scenario.selected.isEmpty()) {
        QVERIFY(grid->cellEditor());
        QCOMPARE(grid->cellEditor()->selectedText(), scenario.selected);
    }
    FindBar *find = m_window->findBar();
    if (!scenario.found.isEmpty()) {
        // The count must be finished before its text is compared; a count still running could show
        // a passing value.
        QVERIFY(!find->isCounting());
        QCOMPARE(find->isVisible() ? find->countText() : QStringLiteral("-"), scenario.found);
    }
    if (scenario.keyboard == u"cell")
        QCOMPARE(QApplication::focusWidget(), grid->cellEditor());
    else if (scenario.keyboard == u"find")
        QCOMPARE(QApplication::focusWidget(), find->field());
    else if (scenario.keyboard == u"replace")
        QCOMPARE(QApplication::focusWidget(), find->replaceField());
    else if (scenario.keyboard == u"goto")
        QCOMPARE(QApplication::focusWidget(), m_window->findChild<QLineEdit *>(QStringLiteral("GoToText")));
    if (!scenario.wentTo.isEmpty()) {
        const auto *bar = m_window->findChild<GoToBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->resultText().isEmpty() ? QStringLiteral("-") : bar->resultText(), scenario.wentTo);
    }
    if (!scenario.said.isEmpty())
        QCOMPARE(find->resultText().isEmpty() ? QStringLiteral("-") : find->resultText(), scenario.said);
}

// Finding and undoing: what each does to the entries, the current cell, the
// selection and the modified flag.
void TestMainForm::findAndUndo_data()
{
    QTest::addColumn<Scenario>("scenario");
    auto add = [](const char *name, const Scenario &scenario) { QTest::newRow(name) << scenario; };

    // "city" is found three times ignoring case: the text of INTRO, the key CITY_1 and the "City"
    // of its text. "c" is found four times because "Welcome" adds one.
    const Files mod{{"mod.fxt", "INTRO Welcome to the city\nCITY_1 The City never sleeps\nBYE Goodbye\n"}};
    const QString modName = QStringLiteral("$/mod.fxt");
    const QString modEntries = QStringLiteral("INTRO=Welcome to the city|CITY_1=The City never sleeps|BYE=Goodbye");
    const QStringList openMod{"open:$/mod.fxt"};
    const QStringList opened{"open dialog"};
    // Wraps a scenario so that it opens mod.fxt first: its answer, its step and its log line come
    // before the scenario's own.
    auto inMod = [&](Scenario scenario) {
        scenario.before = mod;
        scenario.answers = openMod + scenario.answers;
        scenario.script = "Open " + scenario.script;
        scenario.log = opened + scenario.log;
        // "-" stands for none.
        scenario.fileName = scenario.fileName == u"-" ? QString() : modName;
        // Empty means the entries as opened; "-" means an empty table.
        scenario.entries = scenario.entries.isEmpty() ? modEntries
                           : scenario.entries == u"-" ? QString() : scenario.entries;
        return scenario;
    };

    // Find
    add("find: typing finds from the current row, the match selected",
        inMod({.script = "find:city", .cell = "1,1", .selected = "city", .found = "1 of 3", .keyboard = "find"}));
    add("find: typing on refines the match where it is",
        inMod({.script = "find:c find:ity", .cell = "1,1", .selected = "city", .found = "1 of 3"}));
    add("find: the first letter alone",
        inMod({.script = "find:c", .cell = "1,1", .selected = "c", .found = "1 of 4"}));
    // The next match after the text of row 1 is the key of row 2, so keys come before texts within
    // a row.
    add("find: Enter finds the next, a key before its text",
        inMod({.script = "find:city window:Return", .cell = "2,0", .selected = "CITY", .found = "2 of 3"}));
    add("find: F3 finds the next, round the end",
        inMod({.script = "find:city window:F3 window:F3 window:F3", .cell = "1,1", .selected = "city",
               .found = "1 of 3"}));
    add("find: Shift+Enter finds the previous, round the start",
        inMod({.script = "find:city window:Shift+Return", .cell = "2,1", .selected = "City", .found = "3 of 3"}));
    add("find: Shift+F3 finds the previous",
        inMod({.script = "find:city window:F3 window:F3 window:Shift+F3", .cell = "2,0", .selected = "CITY",
               .found = "2 of 3"}));
    add("find: from the current row on",
        inMod({.script = "click:3,0 find:e", .modified = true, .cell = "3,0", .selected = "E", .found = "9 of 10"}));
    add("find: letter case is ignored",
        inMod({.script = "find:GOODBYE", .cell = "3,1", .selected = "Goodbye", .found = "1 of 1"}));
    add("find: nothing found, the cell stays",
        inMod({.script = "find:xyz", .cell = "1,1", .found = "not found", .keyboard = "find"}));
    // The find text is checked against code page 1252, and the first character it cannot hold is
    // named in the count text.
    add("find: a text the code page cannot hold",
        inMod({.script = "find:\u0414\u043e\u043c", .cell = "1,1",
               .found = "not found (\"\u0414\" is not in code page 1252)"}));
    add("find: Escape gives the keyboard back to the cell, the match selected",
        inMod({.script = "find:city window:Return window:Escape", .cell = "2,0", .selected = "CITY", .found = "-",
               .keyboard = "cell"}));
    add("find: typing after Escape replaces the match",
        inMod({.script = "find:never window:Escape type:always", .modified = true,
               .entries = "INTRO=Welcome to the city|CITY_1=The City always sleeps|BYE=Goodbye",
               .cell = "2,1"}));
    add("find: F3 does nothing while the bar is hidden",
        inMod({.script = "find:city window:Escape window:F3", .cell = "1,1", .selected = "city", .found = "-"}));
    add("find: Ctrl+F again keeps the text, selected",
        inMod({.script = "find:city window:Escape find:bye", .cell = "3,0", .selected = "BYE", .found = "1 of 2"}));
    // The blank entry Insert made is dropped when the find moves the cell away, so the table and
    // the flag are as opened.
    add("find: a blank entry that the cell leaves goes, the flag stays",
        inMod({.script = "key:Insert find:sleeps", .cell = "2,1", .selected = "sleeps", .found = "1 of 1"}));
    add("find: the count follows an edit",
        inMod({.script = "find:city window:Escape type:town find:", .modified = true,
               .entries = "INTRO=Welcome to the town|CITY_1=The City never sleeps|BYE=Goodbye",
               .found = "2 matches"}));

    // Undo and redo
    add("undo: a cell's typing is one step",
        inMod({.script = "click:2,1 type:x type:yz key:Ctrl+Z", .modified = true, .cell = "2,1"}));
    add("undo: redone with Ctrl+Y",
        inMod({.script = "click:2,1 type:xyz key:Ctrl+Z key:Ctrl+Y", .modified = true,
               .entries = "INTRO=Welcome to the city|CITY_1=xyz|BYE=Goodbye", .cell = "2,1"}));
    add("undo: redone with Ctrl+Shift+Z",
        inMod({.script = "click:2,1 type:xyz key:Ctrl+Z key:Ctrl+Shift+Z", .modified = true,
               .entries = "INTRO=Welcome to the city|CITY_1=xyz|BYE=Goodbye", .cell = "2,1"}));
    add("undo: each visit to a cell, last first, the cell put there",
        inMod({.script = "click:1,0 type:K1 click:2,0 type:K2 key:Ctrl+Z", .modified = true,
               .entries = "K1=Welcome to the city|CITY_1=The City never sleeps|BYE=Goodbye", .cell = "2,0"}));
    add("undo: two visits back",
        inMod({.script = "click:1,0 type:K1 click:3,1 type:K2 key:Ctrl+Z key:Ctrl+Z", .modified = true,
               .cell = "1,0"}));
    add("undo: Ctrl+Delete",
        inMod({.script = "key:Ctrl+Delete key:Ctrl+Z", .modified = true, .cell = "1,1"}));
    add("undo: Delete entry from the toolbar, the cell on the entry again",
        inMod({.script = "click:2,1 press:ToolButton6 key:Up key:Ctrl+Z", .modified = true, .cell = "2,1"}));
    add("undo: Insert",
        inMod({.script = "click:2,1 key:Insert key:Ctrl+Z", .modified = true, .cell = "2,1"}));
    add("undo: the row Down adds",
        inMod({.script = "key:Ctrl+Down key:Down type:NEW key:Ctrl+Z key:Ctrl+Z", .modified = true,
               .cell = "3,1"}));
    // Add alone leaves the flag unset, yet its undo sets it.
    add("undo: Add entry, the flag set by the undo",
        inMod({.script = "Add key:Ctrl+Z", .modified = true}));
    add("undo: nothing to undo changes nothing",
        inMod({.script = "key:Ctrl+Z key:Ctrl+Y", .cell = "1,1"}));
    add("undo: a key held back is given up first",
        inMod({.script = "click:2,0 type:bye key:Ctrl+Z", .modified = true, .cell = "2,0"}));
    add("undo: after a save the flag is set again",
        inMod({.script = "click:2,1 type:x Save key:Ctrl+Z", .modified = true,
               .after = Files{{"mod.fxt", savedHeader + "INTRO Welcome to the city\r\nCITY_1 x\r\nBYE Goodbye\r\n"}}}));
    add("undo: New empties the history",
        inMod({.answers = {"ask:no"}, .script = "click:2,1 type:x New key:Ctrl+Z", .log = {"ask"}, .fileName = "-",
               .entries = "-"}));
    add("undo: Open empties the history",
        inMod({.answers = {"ask:no", "open:$/mod.fxt"}, .script = "click:2,1 type:x Open key:Ctrl+Z",
               .log = {"ask", "open dialog"}}));
    // Not in mod.fxt: typing into the empty table's one row makes an entry, and the undo removes
    // it entirely.
    add("undo: typing into an empty table, undone whole",
        {.script = "type:hello key:Ctrl+Z", .modified = true, .entries = "", .cell = "1,1"});
}

void TestMainForm::findAndUndo()
{
    QFETCH(Scenario, scenario);
    runScenario(scenario);
}

// A scenario that opens mod.fxt holding content first; entries, when the
// scenario gives none, are what it should hold at the end.
static Scenario openingMod(Scenario scenario, const QByteArray &content, const QString &entries)
{
    scenario.before = Files{{"mod.fxt", content}};
    scenario.answers.prepend(QStringLiteral("open:$/mod.fxt"));
    scenario.script = "Open " + scenario.script;
    scenario.log.prepend(QStringLiteral("open dialog"));
    scenario.fileName = QStringLiteral("$/mod.fxt");
    if (scenario.entries.isEmpty())
        scenario.entries = entries;
    return scenario;
}

// Replacing from the find bar: what Replace and Replace all make of the
// entries, what they refuse and say, the current cell, the flag, and
// Replace all undone and made again.
void TestMainForm::replace_data()
{
    QTest::addColumn<Scenario>("scenario");
    auto add = [](const char *name, const Scenario &scenario) { QTest::newRow(name) << scenario; };

    // Returns a function that wraps a scenario so it opens the given content; content and entries
    // are copied into it.
    auto opening = [](const QByteArray &content, const QString &entries) {
        return [=](const Scenario &scenario) { return openingMod(scenario, content, entries); };
    };
    const auto inMod = opening("INTRO Welcome to the city\nCITY_1 The City never sleeps\nBYE Goodbye\n",
                               "INTRO=Welcome to the city|CITY_1=The City never sleeps|BYE=Goodbye");
    // Keys that a replace of "_A" by "_B" would make twice, and one with a
    // "#" for a start that taking "X" away would make a comment.
    const auto inMissions = opening("MSN_A Alpha _A\nMSN_B Beta\nNOTE_A A note\nX#KEY Hash\n",
                                    "MSN_A=Alpha _A|MSN_B=Beta|NOTE_A=A note|X#KEY=Hash");
    // Replacing "city" with "town" ignoring case changes three places: INTRO's text, the key
    // CITY_1 and the "City" in its text.
    const QString replacedAll = "INTRO=Welcome to the town|town_1=The town never sleeps|BYE=Goodbye";

    // The bar
    add("bar: Ctrl+H opens it with the replacement field, the keyboard in the find field",
        inMod({.script = "window:Ctrl+H", .cell = "1,1", .found = "", .keyboard = "find", .said = "-"}));
    add("bar: Tab goes to the replacement field, typing there changes nothing",
        inMod({.script = "find:city replace:town", .cell = "1,1", .selected = "city", .found = "1 of 3",
               .keyboard = "replace"}));
    add("bar: Shift+Tab goes back to the find field, typing there finds",
        inMod({.script = "replace:town window:Shift+Tab find:bye", .cell = "3,0", .selected = "BYE",
               .found = "1 of 2", .keyboard = "find"}));
    add("bar: Ctrl+F hides the replacement, Enter finds again",
        inMod({.script = "find:city replace:town window:Escape find: window:Return", .cell = "2,0",
               .selected = "CITY", .found = "2 of 3", .keyboard = "find"}));

    // Replace
    add("replace: Enter replaces the match shown and shows the next",
        inMod({.script = "find:city replace:town window:Return", .modified = true,
               .entries = "INTRO=Welcome to the town|CITY_1=The City never sleeps|BYE=Goodbye", .cell = "2,0",
               .selected = "CITY", .found = "1 of 2", .keyboard = "replace", .said = "-"}));
    add("replace: each Enter the next, a key too",
        inMod({.script = "find:city replace:town window:Return window:Return", .modified = true,
               .entries = "INTRO=Welcome to the town|town_1=The City never sleeps|BYE=Goodbye", .cell = "2,1",
               .selected = "City", .found = "1 of 1"}));
    add("replace: Alt+R as Enter",
        inMod({.script = "find:sleeps replace:dreams window:Alt+R", .modified = true,
               .entries = "INTRO=Welcome to the city|CITY_1=The City never dreams|BYE=Goodbye",
               .found = "not found"}));
    // The count is 3 because the new key "byebye" holds two matches and "Goodbye" one; the match
    // shown is the one in "Goodbye".
    add("replace: a replacement that holds the text is not found again",
        inMod({.script = "find:bye replace:byebye window:Return", .modified = true,
               .entries = "INTRO=Welcome to the city|CITY_1=The City never sleeps|byebye=Goodbye", .cell = "3,1",
               .selected = "bye", .found = "3 of 3"}));
    add("replace: with the cell moved away, the next match is shown first",
        inMod({.script = "find:city replace:town click:3,1 window:Return", .modified = true, .cell = "1,1",
               .selected = "city", .found = "1 of 3"}));
    // Alt+C turns match case on, so "_A" is found three times: the key MSN_A, the text "Alpha _A"
    // and the key NOTE_A. MSN_A cannot become MSN_B, so the text's match, 2 of 3, is shown next.
    add("replace: a key another entry has is left, the table says why, on to the next",
        inMissions({.script = "find:_A window:Alt+C replace:_B window:Return", .cell = "1,1", .selected = "_A",
                    .found = "2 of 3", .said = "A key with the name of \"MSN_B\" already exists"}));
    // An empty replacement takes "X" from "X#KEY", which would leave a key starting with "#", so
    // it is refused.
    add("replace: a key that would start as a comment is left",
        inMissions({.script = "find:X replace: window:Alt+R window:Alt+R", .cell = "4,0", .selected = "X",
                    .said = "Key may not start with \"#\" or \";\": the line would be read as a comment"}));
    add("replace: a blank in a key is left, in a text it is replaced",
        inMissions({.script = "find:_A replace:· window:Return window:Return window:Return", .modified = true,
                    .entries = "MSN_A=Alpha  |MSN_B=Beta|NOTE_A=A note|X#KEY=Hash", .cell = "1,0",
                    .selected = "_A", .said = "Key may not contain blanks or control characters"}));
    add("replace: a character the code page cannot hold changes nothing",
        inMod({.script = "find:city replace:\u0414 window:Return", .cell = "1,1", .selected = "city",
               .said = "The character \"\u0414\" (U+0414) is not in code page 1252 (Western), so an "
                       "FXT file cannot hold it"}));

    // Replace all
    add("replace all: Ctrl+Alt+Enter in the replacement field",
        inMod({.script = "find:city replace:town window:Ctrl+Alt+Return", .modified = true, .entries = replacedAll,
               .cell = "1,1", .found = "not found", .keyboard = "replace", .said = "3 replaced"}));
    add("replace all: Ctrl+Alt+Enter in the find field, Alt+A",
        inMod({.script = "find:city replace:town window:Shift+Tab window:Alt+A", .modified = true,
               .entries = replacedAll, .said = "3 replaced"}));
    // With case matched, two of the three "_A" change: the text and NOTE_A; MSN_A is named with
    // its reason.
    add("replace all: keys left as they were, named",
        inMissions({.script = "find:_A window:Alt+C replace:_B window:Ctrl+Alt+Return", .modified = true,
                    .entries = "MSN_A=Alpha _B|MSN_B=Beta|NOTE_B=A note|X#KEY=Hash",
                    .said = "2 replaced; 1 key left as it was: MSN_A (A key with the name of \"MSN_B\" already "
                            "exists)"}));
    // Only one "_" is in a text, "Alpha _A", which becomes "Alpha  A"; the three keys with "_"
    // would get a blank and are named, each with its reason.
    add("replace all: several keys left, each with its reason",
        inMissions({.script = "find:_ replace:· window:Ctrl+Alt+Return", .modified = true,
                    .entries = "MSN_A=Alpha  A|MSN_B=Beta|NOTE_A=A note|X#KEY=Hash",
                    .said = "1 replaced; 3 keys left as they were: MSN_A (Key may not contain blanks or control "
                            "characters), MSN_B (Key may not contain blanks or control characters), NOTE_A (Key "
                            "may not contain blanks or control characters)"}));
    add("replace all: a character the code page cannot hold changes nothing",
        inMod({.script = "find:city replace:\u0414 window:Ctrl+Alt+Return",
               .said = "The character \"\u0414\" (U+0414) is not in code page 1252 (Western), so an "
                       "FXT file cannot hold it"}));
    add("replace all: nothing found is no change",
        inMod({.script = "find:xyz replace:abc window:Ctrl+Alt+Return key:Ctrl+Z", .cell = "1,1",
               .said = "0 replaced"}));
    // "e" is found 10 times ignoring case: 3 in "Welcome to the", 5 in "The City never sleeps",
    // and 2 in BYE and "Goodbye".
    add("replace all: by nothing",
        inMod({.script = "find:e replace: window:Ctrl+Alt+Return", .modified = true,
               .entries = "INTRO=Wlcom to th city|CITY_1=Th City nvr slps|BY=Goodby", .said = "10 replaced"}));

    // Match case
    add("match case: off, every case found",
        inMod({.script = "find:CITY", .cell = "1,1", .selected = "city", .found = "1 of 3"}));
    add("match case: on, only the case typed",
        inMod({.script = "find:CITY window:Alt+C", .cell = "2,0", .selected = "CITY", .found = "1 of 1"}));
    add("match case: on, replace all of that case alone",
        inMod({.script = "find:City window:Alt+C replace:Town window:Ctrl+Alt+Return", .modified = true,
               .entries = "INTRO=Welcome to the city|CITY_1=The Town never sleeps|BYE=Goodbye",
               .said = "1 replaced"}));
    add("match case: off again",
        inMod({.script = "find:City window:Alt+C window:Alt+C replace:Town window:Ctrl+Alt+Return", .modified = true,
               .entries = "INTRO=Welcome to the Town|Town_1=The Town never sleeps|BYE=Goodbye",
               .said = "3 replaced"}));

    // Undo and redo
    add("undo: Ctrl+Z gives every cell back, the cell on the first, the flag set",
        inMod({.script = "click:3,1 find:city replace:town window:Ctrl+Alt+Return window:Escape key:Ctrl+Z",
               .modified = true, .cell = "1,1", .keyboard = "cell"}));
    add("undo: Ctrl+Y makes it again",
        inMod({.script = "find:city replace:town window:Ctrl+Alt+Return window:Escape key:Ctrl+Z key:Ctrl+Y",
               .modified = true, .entries = replacedAll, .cell = "1,1"}));
    // Two Ctrl+Z undo the two replaces, INTRO's text and then CITY_1's key, but not the "!" typed
    // before.
    add("undo: a Replace is a step of its own, not the typing of its cell",
        inMod({.script = "click:2,1 type:The·City·never·sleeps! find:city replace:town window:Return "
                         "window:Return window:Escape key:Ctrl+Z key:Ctrl+Z",
               .modified = true, .entries = "INTRO=Welcome to the city|CITY_1=The City never sleeps!|BYE=Goodbye",
               .cell = "2,0"}));
    // A save does not empty the history: Replace all can still be undone, and the undo sets the
    // flag because the table now differs from the file.
    add("undo: undone after a save, the flag set again",
        inMod({.script = "find:city replace:town window:Ctrl+Alt+Return Save window:Escape key:Ctrl+Z",
               .modified = true,
               .after = Files{{"mod.fxt", savedHeader + "INTRO Welcome to the town\r\ntown_1 The town never "
                                                        "sleeps\r\nBYE Goodbye\r\n"}}}));

}

void TestMainForm::replace()
{
    QFETCH(Scenario, scenario);
    runScenario(scenario);
}

// Go to a line of the file or a key: the current cell, what the bar says,
// and that nothing changed (a click would set the flag).
void TestMainForm::goTo_data()
{
    QTest::addColumn<Scenario>("scenario");
    auto add = [](const char *name, const Scenario &scenario) { QTest::newRow(name) << scenario; };
    // Lines 1 and 5 are comments, line 3 is empty.
    auto inMod = [](const Scenario &scenario) {
        return openingMod(scenario, "# a comment\nINTRO Welcome\n\nCITY_1 The City\n; another\nBYE Goodbye\n",
                          QStringLiteral("INTRO=Welcome|CITY_1=The City|BYE=Goodbye"));
    };
    const Files saved{{"mod.fxt", savedHeader + "INTRO Welcome\r\nCITY_1 The City\r\nBYE Goodbye\r\n"}};

    // Going to a line of an entry puts the cell on that entry's key, closes the bar and gives the
    // keyboard back to the cell.
    add("line: an entry's line as read, its key the current cell, the bar closed",
        inMod({.script = "goto:4 window:Return", .cell = "2,0", .keyboard = "cell", .wentTo = "-"}));
    add("line: a comment goes to the next entry and says so",
        inMod({.script = "goto:5 window:Return", .cell = "3,0", .keyboard = "goto",
               .wentTo = "Line 5 holds no entry; the next one is on line 6"}));
    add("line: an empty line",
        inMod({.script = "goto:3 window:Return", .cell = "2,0",
               .wentTo = "Line 3 holds no entry; the next one is on line 4"}));
    add("line: past the end goes to the last entry",
        inMod({.script = "goto:90 window:Return", .cell = "3,0",
               .wentTo = "Line 90 is past the last entry, which is on line 6"}));
    add("line: after a save, the line as written",
        inMod({.script = "Save goto:5 window:Return", .after = saved, .cell = "2,0", .wentTo = "-"}));
    add("line: after a save, the header's lines hold no entry",
        inMod({.script = "Save goto:2 window:Return", .after = saved, .cell = "1,0",
               .wentTo = "Line 2 holds no entry; the next one is on line 4"}));
    // The inserted NEW entry takes grid row 1 and has no line of its own, so INTRO, the next entry
    // with a line, is on grid row 2.
    add("line: 0 is before the first entry's line",
        inMod({.script = "key:Insert type:NEW goto:0 window:Return", .modified = true,
               .entries = "=NEW|INTRO=Welcome|CITY_1=The City|BYE=Goodbye", .cell = "2,0",
               .wentTo = "Line 0 holds no entry; the next one is on line 2"}));
    add("line: an entry added since has no line of its own",
        inMod({.script = "key:Insert type:NEW goto:2 window:Return", .modified = true,
               .entries = "=NEW|INTRO=Welcome|CITY_1=The City|BYE=Goodbye", .cell = "2,0"}));
    add("key: in another case",
        inMod({.script = "goto:city_1 window:Return", .cell = "2,0", .keyboard = "cell"}));
    add("key: no entry has it, the cell stays",
        inMod({.script = "goto:nokey window:Return", .cell = "1,1", .keyboard = "goto",
               .wentTo = "No entry has the key \"nokey\""}));
    add("key: Escape closes the bar, the keyboard back in the cell",
        inMod({.script = "goto:BYE window:Escape", .cell = "1,1", .keyboard = "cell"}));
}

void TestMainForm::goTo()
{
    QFETCH(Scenario, scenario);
    runScenario(scenario);
}

// Every kind of change, one after the other; then each undone with Ctrl+Z,
// the table as it was before it, the current cell where it was and the
// flag set after each; then each made again with Ctrl+Y.
void TestMainForm::undoAndRedoStepByStep()
{
    // The steps below work on this three-entry file, opened through the Open handler.
    createFiles(m_folder->path(), Files{{"mod.fxt", "INTRO Welcome\nCITY_1 The City\nBYE Goodbye\n"}});
    startWindow();
    m_dialogs->openAnswers.enqueue(m_folder->filePath(QStringLiteral("mod.fxt")));
    m_window->ToolButton2Click();
    struct Change
    {
        const char *script;
        // Where the cell must be once this change has been undone.
        const char *cellAfterUndo; // "ROW,COLUMN"
    };
    const Change changes[] = {
        {"click:1,1 type:X", "1,1"},             // a text typed
        {"click:2,0 type:K2", "2,0"},            // a key typed
        {"key:Insert", "2,0"},                   // a blank entry inserted above
        {"type:NEW", "2,0"},                     // typed into it
        {"key:Ctrl+Down key:Down", "4,0"},       // the entry Down adds
        {"type:Z", "5,0"},                       // typed into it
        {"Add", "5,0"},                          // Add entry, at the end
        {"key:Ctrl+Up key:Ctrl+Delete", "1,0"},  // Ctrl+Delete
        {"press:ToolButton6", "1,0"},            // Delete entry
    };
    // tables[0] is the table as opened; after change i, tables[i + 1] holds the table that change
    // left.
    QStringList tables{entriesText(m_window->table())};
    for (const Change &change : changes) {
        for (const QString &step : QString::fromLatin1(change.script).split(u' '))
            act(step);
        tables.append(entriesText(m_window->table()));
        // Each change must alter the table, so that undoing it can be seen.
        QVERIFY2(tables.constLast() != tables.at(tables.size() - 2), change.script);
    }
    QVERIFY(m_dialogs->log == QStringList{QStringLiteral("open dialog")});

    // Changes are undone from last to first; undoing change i must give back tables[i], the table
    // before that change.
    for (qsizetype i = std::size(changes) - 1; i >= 0; --i) {
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(entriesText(m_window->table()), tables[i]);
        QCOMPARE(QStringLiteral("%1,%2").arg(EntryGrid::gridRow(m_window->table().currentRow())).arg(m_window->Content->currentColumn()),
                 QString::fromLatin1(changes[i].cellAfterUndo));
        // The flag stays set after each undo, even when the table is back to what was opened.
        QVERIFY(m_window->isModified());
    }
    // Nothing left to undo.
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(entriesText(m_window->table()), tables.constFirst());

    // Each redo makes the next change again, in the order they were made.
    for (qsizetype i = 1; i < tables.size(); ++i) {
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Y, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(entriesText(m_window->table()), tables[i]);
    }
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(entriesText(m_window->table()), tables.constLast());
    QCOMPARE(m_dialogs->log, QStringList{QStringLiteral("open dialog")}); // no error on the way
}

void TestMainForm::saveAsGivesTheFxtExtension_data()
{
    QTest::addColumn<QString>("chosen");   // relative to the folder
    QTest::addColumn<QString>("written");
    QTest::newRow("extension replaced") << "notes.txt" << "notes.fxt";
    QTest::newRow("extension added") << "notes" << "notes.fxt";
    QTest::newRow("only the last extension") << "a.b.txt" << "a.b.fxt";
    QTest::newRow("a dot in the folder name") << "my.dir/notes" << "my.dir/notes.fxt";
    QTest::newRow("the .fxt extension kept") << "notes.fxt" << "notes.fxt";
    QTest::newRow("a name ending in a dot") << "notes." << "notes.fxt";
}

void TestMainForm::saveAsGivesTheFxtExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    // The folder with a dot in its name must exist before Save As writes into it.
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("my.dir")));
    startWindow();
    // The entry is added to the table directly, without the grid, so no cell edit is involved.
    m_window->table().append(QByteArray("K"), QByteArray("v"));
    m_dialogs->saveAnswers.enqueue(m_folder->filePath(chosen));
    // Save As returns true when the file was written.
    QVERIFY(m_window->SaveFXTAs1Click());
    QCOMPARE(m_dialogs->log, QStringList{QStringLiteral("save dialog")});
    QCOMPARE(m_window->fileName(), m_folder->filePath(written));
    // Only my.dir and the written file may exist: nothing is left under the name chosen when it
    // differs.
    QCOMPARE(described(filesIn(m_folder->path())), described(Files{{"my.dir/", {}}, {written, savedHeader + "K v\r\n"}}));
}

// ---- start-up ---------------------------------------------------------------

void TestMainForm::startUpOpen_data()
{
    QTest::addColumn<Files>("before");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("entries");

    const Files doc{{"doc.fxt", "A 1\nB 2\n"}};
    // With no file to open, the window starts untitled and empty and shows no dialog.
    QTest::newRow("no argument: untitled and empty") << doc << QStringList{"glossmere"} << QStringList{} << ""
                                                     << "";
    QTest::newRow("an empty argument opens nothing")
        << doc << QStringList{"glossmere", ""} << QStringList{} << "" << "";
    QTest::newRow("the file named is opened without the dialog")
        << doc << QStringList{"glossmere", "$/doc.fxt"} << QStringList{} << "$/doc.fxt" << "A=1|B=2";
    // Only the first argument after the program's name is opened; later ones are ignored.
    QTest::newRow("only the first argument is opened")
        << Files{{"doc.fxt", "A 1\nB 2\n"}, {"other.fxt", "X 9\n"}}
        << QStringList{"glossmere", "$/other.fxt", "$/doc.fxt"} << QStringList{} << "$/other.fxt" << "X=9";
    QTest::newRow("a missing file is reported and its name kept")
        << Files{} << QStringList{"glossmere", "$/missing.fxt"}
        << QStringList{"error: " + cannotOpen("$/missing.fxt") + "."} << "$/missing.fxt" << "";
    QTest::newRow("a file with a duplicate key: what was read, untitled")
        << Files{{"dup.fxt", "A 1\nB 2\nb 3\n"}} << QStringList{"glossmere", "$/dup.fxt"}
        << QStringList{"error: " + partlyRead(duplicateKey("b"), "line 3; first on line 2", 1) + "."} << ""
        << "A=1|B=2";
}

void TestMainForm::startUpOpen()
{
    QFETCH(Files, before);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, log);
    QFETCH(QString, fileName);
    QFETCH(QString, entries);
    createFiles(m_folder->path(), before);

    // The window is built here, not with startWindow, so the hooks below can be set before
    // FormCreate runs.
    m_window = std::make_unique<TfrmMainForm>(*m_dialogs, inFolder(arguments));
    // The Open button's tag while the table changes: 1 during the start-up open.
    QList<int> tagsWhileReading;
    // Records the Open button's data each time the table is reset, which happens while a file is
    // read.
    connect(&m_window->table(), &QAbstractItemModel::modelReset, this,
            [&] { tagsWhileReading.append(m_window->ToolButton2->data().toInt()); });
    int registrations = 0;
    // The registration must run once, before any file is read: the table still empty and no reset
    // seen yet.
    m_window->setFileTypeRegistration([&] {
        ++registrations;
        QVERIFY(m_window->table().isEmpty()); // before the open
        QVERIFY(tagsWhileReading.isEmpty());
    });
    m_window->FormCreate();

    QCOMPARE(registrations, 1);
    QCOMPARE(m_dialogs->log, logInFolder(log));
    QCOMPARE(m_window->fileName(), inFolder(fileName));
    QCOMPARE(entriesText(m_window->table()), entries);
    QVERIFY(!m_window->isModified());
    // The tag is back to 0 once FormCreate returns.
    QCOMPARE(m_window->ToolButton2->data().toInt(), 0);
    // An empty first argument or none at all opens nothing, so no table reset is expected then.
    const bool opened = !arguments.value(1).isEmpty();
    QCOMPARE(tagsWhileReading.isEmpty(), !opened);
    for (int tag : tagsWhileReading)
        QCOMPARE(tag, 1);
    // One grid row an entry; an empty table shows one blank row.
    QCOMPARE(m_window->Content->model()->rowCount(), std::max<int>(1, int(m_window->table().entryCount())));

    // Afterwards Open asks for a file as usual.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_dialogs->log.clear();
    // After the start-up open, Open still asks for a file; with no answer queued the dialog is
    // cancelled and the document stays as it was.
    QTest::mouseClick(m_window->ToolBar->widgetForAction(m_window->ToolButton2), Qt::LeftButton);
    QCOMPARE(m_dialogs->log, QStringList{QStringLiteral("open dialog")});
    QCOMPARE(m_window->fileName(), inFolder(fileName));
    QCOMPARE(entriesText(m_window->table()), entries);
}

// ---- About ------------------------------------------------------------------

void TestMainForm::aboutIsShownModally_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Info1Click") << false;
    QTest::newRow("the Help menu item") << true;
}

void TestMainForm::aboutIsShownModally()
{
    QFETCH(bool, fromMenu);
    startWindow();
    // The dialog is owned by the window and handed to it as its About window.
    QDialog about(m_window.get());
    m_window->setAboutForm(&about);
    bool shown = false;
    bool modal = false;
    // The timer fires inside the modal dialog's own event loop, so it can check what is shown and
    // then close the dialog, which lets the call below return.
    QTimer::singleShot(0, &about, [&] {
        shown = about.isVisible();
        modal = QApplication::activeModalWidget() == &about;
        about.reject();
    });
    if (fromMenu)
        m_window->Info1->trigger();
    else
        m_window->Info1Click();
    // shown and modal are set only if the timer ran while the dialog was open.
    QVERIFY(shown);
    QVERIFY(modal);
    QVERIFY(!about.isVisible());
    QVERIFY(m_window->isVisible());
    QVERIFY(m_dialogs->log.isEmpty());
}

void TestMainForm::aboutWithoutAnAboutWindowDoesNothing()
{
    startWindow();
    // Without an About window set, the item shows nothing and logs nothing.
    m_window->Info1->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(m_dialogs->log.isEmpty());
}

void TestMainForm::errorReportGivesTheSystemsReason_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("shown");
    // The editor said only "Stream write error." on a full disk.
    QTest::newRow("disk full") << "No space left on device" << "Stream write error. No space left on device.";
    QTest::newRow("no reason") << QString() << "Stream write error.";
}

void TestMainForm::errorReportGivesTheSystemsReason()
{
    QFETCH(QString, reason);
    QFETCH(QString, shown);
    ErrorReport report(*m_dialogs);
    // run returns false when the callable throws, and the report logs the message as an "error: "
    // line.
    QVERIFY(!report.run([&] { throw DocumentError::streamWrite(reason); }));
    QCOMPARE(m_dialogs->log, QStringList{QStringLiteral("error: ") + shown});
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
