/*
 * Drives the main window the way a user, the window system and other programs would, for tests. A
 * Scenario's starting files are written into a temporary folder, the window is started, the
 * scripted dialog answers are queued, and each script step becomes key presses, mouse clicks,
 * synthetic drag-and-drop events, a direct handler call or a change made to a file from outside.
 * After the steps, run compares the dialog log, file name, modified flag, entries, folder content
 * and visibility with the scenario, then the optional cell, selection, find, focus and Go to
 * checks. Folder, dialogs and window live together in one FormSteps.
 */
#include "formsteps.h"

#include "documenterror.h"
#include "entriestext.h"
#include "entrygrid.h"
#include "findbar.h"
#include "gotobar.h"
#include "gridsteps.h"
#include "programinfo.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <filesystem>

namespace glossmere {

void FormSteps::prepareApplication()
{
    ProgramInfo::identify(); // as the program's start-up does
    // Windows the tests close must not end the application.
    QApplication::setQuitOnLastWindowClosed(false);
}

FormSteps::FormSteps()
    : m_folder(std::make_unique<QTemporaryDir>()), m_dialogs(std::make_unique<ScriptedDialogs>())
{
}

// The window goes first, then the dialogs it was given, then the folder.
FormSteps::~FormSteps() = default;

TfrmMainForm &FormSteps::createWindow(const QStringList &arguments)
{
    // The new window is made before the old one, if any, is destroyed on assignment.
    m_window = std::make_unique<TfrmMainForm>(*m_dialogs, arguments);
    return *m_window;
}

void FormSteps::startWindow(const QStringList &arguments)
{
    createWindow(arguments);
    m_window->FormCreate();
    m_window->show();
    m_window->activateWindow();
    // A failure here only returns from startWindow, so run checks currentTestFailed before taking
    // any step.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

QString FormSteps::inFolder(QString text) const
{
    // Every "$" is replaced, e.g. "$/a.fxt" becomes the folder's path followed by "/a.fxt".
    return text.replace(u'$', m_folder->path());
}

QStringList FormSteps::logInFolder(QStringList lines) const
{
    const QString folder = m_folder->path();
    for (QString &line : lines) {
        line = inFolder(line);
        // Only messages that name a file get native separators; all other lines keep the path as
        // inFolder wrote it.
        if (!line.startsWith(u"raised: ") && !line.startsWith(u"error: ") &&
            !line.startsWith(u"changed? ") && !line.startsWith(u"interrupted? "))
            continue;
        // Each match converts the text from the folder up to the next quote or the line's end. In
        // "interrupted? PATH COPY", which has no quotes, the first match converts both paths at
        // once.
        for (qsizetype at = line.indexOf(folder); at >= 0; at = line.indexOf(folder, at + 1)) {
            qsizetype end = line.indexOf(u'"', at);
            if (end < 0)
                end = line.size();
            line.replace(at, end - at, QDir::toNativeSeparators(line.mid(at, end - at)));
        }
    }
    return lines;
}

QStringList FormSteps::inFolder(QStringList texts) const
{
    for (QString &text : texts)
        text = inFolder(text);
    return texts;
}

void FormSteps::queueAnswers(const QStringList &answers)
{
    for (const QString &answer : answers) {
        // The kind is the text before the first ":" and the value everything after it, so a value
        // may hold colons; "$" is replaced only after the split, so a colon in the folder path
        // cannot shift it.
        const QString kind = answer.section(u':', 0, 0);
        // For every yes/no kind below, only "yes" counts as true.
        const QString value = inFolder(answer.section(u':', 1));
        if (kind == QLatin1String("ask")) {
            // Any ask: value other than yes or no queues Cancel.
            const UserDialogs::Answer answer = value == QLatin1String("yes")  ? UserDialogs::Yes
                                               : value == QLatin1String("no") ? UserDialogs::No
                                                                              : UserDialogs::Cancel;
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
            // "cancel" queues an empty answer, which the dialog returns as cancelled; any other
            // value is the path, e.g. "open:$/a.fxt" queues the folder's a.fxt.
            const std::optional<QString> path =
                value == QLatin1String("cancel") ? std::nullopt : std::optional<QString>(value);
            (kind == QLatin1String("open") ? m_dialogs->openAnswers : m_dialogs->saveAnswers)
                .enqueue(path);
        } else {
            // QFAIL returns from queueAnswers and leaves the later answers unqueued; run sees the
            // failure and stops.
            QFAIL(qPrintable(QStringLiteral("unknown answer ") + answer));
        }
    }
}

void FormSteps::command(const QString &name)
{
    TfrmMainForm &w = *m_window;
    // Handlers are called directly rather than through their actions, so a DocumentError escaping
    // one reaches here and is logged as "raised: MESSAGE" for comparison with the scenario's log
    // instead of ending the test.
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
        m_dialogs->log.append(QStringLiteral("raised: ") + error.message());
    }
}

void FormSteps::act(const QString &step)
{
    QCoreApplication::processEvents(); // as the event loop would between two user actions
    // Everything after the first ":", e.g. "a=b" for "link:a=b".
    const QString argument = step.section(u':', 1);
    if (step.startsWith(QLatin1String("click:")) || step.startsWith(QLatin1String("type:"))) {
        // Grid steps go over whole, since GridSteps::act reads the prefix itself; false from it
        // fails with the step as message.
        QVERIFY2(GridSteps::act(*m_window->Content, step), qPrintable(step));
    } else if (step.startsWith(QLatin1String("link:"))) {
        // Another name for a file: link:NEW=OLD, a hard link.
        std::error_code error;
        // create_hard_link takes the existing file first, so OLD (after "=") is the target and NEW
        // the new name; the error_code form reports failure instead of throwing.
        std::filesystem::create_hard_link(
            m_folder->filePath(argument.section(u'=', 1)).toStdWString(),
            m_folder->filePath(argument.section(u'=', 0, 0)).toStdWString(), error);
        QVERIFY2(!error, error.message().c_str());
    } else if (step.startsWith(QLatin1String("change:"))) {
        // Another program adds a line to the file.
        QFile file(m_folder->filePath(argument));
        // Append keeps the existing bytes, so the new line only follows them.
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write("OTHER line\r\n") > 0);
    } else if (step.startsWith(QLatin1String("retouch:"))) {
        // Another program changes the last text's last byte to X and sets
        // the modification time back, as touch -r does.
        const std::filesystem::path path = m_folder->filePath(argument).toStdWString();
        // The time is read before the write and set back after it, so only the content tells of
        // the change.
        const auto modified = std::filesystem::last_write_time(path);
        QFile file(m_folder->filePath(argument));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // size() - 2 is the byte before the last: "c" in a file ending "abc\n".
        QVERIFY(file.seek(file.size() - 2));
        QVERIFY(file.write("X") == 1);
        file.close();
        std::filesystem::last_write_time(path, modified);
    } else if (step.startsWith(QLatin1String("trigger:"))) {
        // Found by object name anywhere below the window, so menu items and toolbar actions are
        // reached alike.
        auto *action = m_window->findChild<QAction *>(argument);
        QVERIFY2(action, qPrintable(step));
        action->trigger();
    } else if (step.startsWith(QLatin1String("press:"))) {
        auto *action = m_window->findChild<QAction *>(argument);
        QVERIFY2(action, qPrintable(step));
        // An action without a button on the toolbar gives null and fails the step.
        auto *button = qobject_cast<QToolButton *>(m_window->ToolBar->widgetForAction(action));
        QVERIFY2(button, qPrintable(step));
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (step.startsWith(QLatin1String("key:"))) {
        // A key pressed in the cell editor, as a keyboard sends it.
        QVERIFY2(GridSteps::act(*m_window->Content, argument), qPrintable(step));
    } else if (step.startsWith(QLatin1String("drop:"))) {
        drop(argument);
    } else if (step.startsWith(QLatin1String("find:"))) {
        // Ctrl+F is sent to the window handle, so it goes through shortcut handling like a real
        // key, and only when the field lacks the keyboard, so successive find: steps type on into
        // the same field.
        if (QApplication::focusWidget() != m_window->findBar()->field())
            QTest::keyClick(m_window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), m_window->findBar()->field());
        // "·" becomes a blank because run splits the script on blanks.
        GridSteps::typeText(QApplication::focusWidget(),
                            inFolder(argument).replace(u'\u00b7', u' '));
    } else if (step.startsWith(QLatin1String("replace:"))) {
        FindBar *bar = m_window->findBar();
        // Ctrl+H opens the bar in replace mode when it is hidden or shows find alone; Tab then
        // leaves the find field for the replacement field.
        if (!bar->isVisible() || !bar->isReplacing())
            QTest::keyClick(m_window->windowHandle(), Qt::Key_H, Qt::ControlModifier);
        if (QApplication::focusWidget() == bar->field())
            QTest::keyClick(m_window->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bar->replaceField());
        GridSteps::typeText(QApplication::focusWidget(),
                            inFolder(argument).replace(u'\u00b7', u' '));
    } else if (step.startsWith(QLatin1String("goto:"))) {
        auto *field = m_window->findChild<QLineEdit *>(QStringLiteral("GoToText"));
        QVERIFY(field);
        if (QApplication::focusWidget() != field)
            QTest::keyClick(m_window->windowHandle(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), field);
        // Typed as it is: no "$" or "·" replacement here.
        GridSteps::typeText(field, argument);
    } else if (step.startsWith(QLatin1String("window:"))) {
        const QKeySequence sequence(argument);
        // Exactly one combination: "Shift+Return" passes, "Ctrl+K, Ctrl+C" fails.
        QVERIFY2(sequence.count() == 1, qPrintable(step));
        QTest::keyClick(m_window->windowHandle(), sequence[0].key(),
                        sequence[0].keyboardModifiers());
    } else if (step == QLatin1String("SessionEnd") || step == QLatin1String("SessionEnd:quiet")) {
        // The session manager asks whether the session may end, with or
        // without leave to ask the user.
        const bool ends = m_window->mayEndSession(step == QLatin1String("SessionEnd"));
        m_dialogs->log.append(ends ? QStringLiteral("session ends")
                                   : QStringLiteral("session kept"));
    } else if (step == QLatin1String("Close")) {
        // A window that accepts closing must then be hidden, and one that refuses must stay shown.
        const bool closed = m_window->close();
        QCOMPARE(closed, !m_window->isVisible());
    } else {
        // Any other step is taken as a command name; command fails the test on an unknown one.
        command(step);
    }
}

void FormSteps::drop(const QString &what)
{
    // "$" items become local file URLs, "text=" items the plain text and the rest are parsed as
    // URLs, e.g. "$/a.fxt|text=hi" carries one file URL and the text "hi".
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
    // A text-only drag carries no URL list.
    if (!urls.isEmpty())
        data.setUrls(urls);
    QWidget *under = QApplication::focusWidget();
    QVERIFY(under);
    // The focused widget's centre, carried through window coordinates into the target, so a parent
    // taking the drop receives it where the focused widget lies.
    const QPoint inWindow = under->mapTo(m_window.get(), under->rect().center());
    QWidget *target = under;
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    QVERIFY(target);
    const QPoint at = target->mapFrom(m_window.get(), inWindow);
    const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
    // Enter, move and drop go to the same target and point, offering copy and link.
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused enter ends the drag: no move or drop follows.
    if (!enter.isAccepted()) {
        m_dialogs->log.append(QStringLiteral("drop refused"));
        return;
    }
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QVERIFY(move.isAccepted());
    QDropEvent dropped(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    QVERIFY(dropped.isAccepted());
    QCoreApplication::processEvents(); // the file is opened once the drop is done
}

void FormSteps::run(const Scenario &scenario)
{
    // The copy records name files by their full path in this test's folder, so they are filled in
    // before the files are written.
    createFiles(m_folder->path(), withCopyRecords(scenario.before, m_folder->path()));
    startWindow();
    queueAnswers(scenario.answers);
    // startWindow and queueAnswers report failure only by returning, so the run stops here.
    if (QTest::currentTestFailed())
        return;
    // Runs of blanks give no empty steps; the run stops at the first failing step.
    for (const QString &step : scenario.script.split(u' ', Qt::SkipEmptyParts)) {
        act(step);
        if (QTest::currentTestFailed())
            return;
    }
    // Handles what the last step posted, as act does before each step.
    QCoreApplication::processEvents();

    QCOMPARE(m_dialogs->log, logInFolder(scenario.log));
    QCOMPARE(m_window->fileName(), inFolder(scenario.fileName));
    QCOMPARE(m_window->isModified(), scenario.modified);
    QCOMPARE(entriesText(m_window->table()), scenario.entries);
    // The folder is compared with after, or before when after is absent, each with its copy
    // records; described turns both into text lines for the comparison.
    QCOMPARE(
        described(filesIn(m_folder->path())),
        described(withCopyRecords(scenario.after.value_or(scenario.before), m_folder->path())));
    QCOMPARE(m_window->isVisible(), scenario.open);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Glossmere"));
    // Every answer was asked for: the scenario ran as written.
    QVERIFY(m_dialogs->saveChangesAnswers.isEmpty());
    QVERIFY(m_dialogs->openAnswers.isEmpty());
    QVERIFY(m_dialogs->saveAnswers.isEmpty());
    QVERIFY(m_dialogs->replaceAnswers.isEmpty());
    QVERIFY(m_dialogs->overChangesAnswers.isEmpty());

    EntryGrid *grid = m_window->Content;
    // ROW is a grid row converted from the table's current row by gridRow, matching the rows of
    // click: steps.
    if (!scenario.cell.isEmpty())
        QCOMPARE(QStringLiteral("%1,%2")
                     .arg(EntryGrid::gridRow(m_window->table().currentRow()))
                     .arg(grid->currentColumn()),
                 scenario.cell);
    if (!scenario.selected.isEmpty()) {
        QVERIFY(grid->cellEditor());
        QCOMPARE(grid->cellEditor()->selectedText(), scenario.selected);
    }
    FindBar *find = m_window->findBar();
    if (!scenario.found.isEmpty()) {
        // The count must have finished, so the text compared is final; a hidden bar compares as
        // "-".
        QVERIFY(!find->isCounting());
        QCOMPARE(find->isVisible() ? find->countText() : QStringLiteral("-"), scenario.found);
    }
    // An empty or unknown value checks nothing.
    if (scenario.keyboard == u"cell")
        QCOMPARE(QApplication::focusWidget(), grid->cellEditor());
    else if (scenario.keyboard == u"find")
        QCOMPARE(QApplication::focusWidget(), find->field());
    else if (scenario.keyboard == u"replace")
        QCOMPARE(QApplication::focusWidget(), find->replaceField());
    else if (scenario.keyboard == u"goto")
        QCOMPARE(QApplication::focusWidget(),
                 m_window->findChild<QLineEdit *>(QStringLiteral("GoToText")));
    if (!scenario.wentTo.isEmpty()) {
        const auto *bar = m_window->findChild<GoToBar *>();
        QVERIFY(bar);
        // An empty result compares as "-", so "-" expects no message while an empty scenario field
        // skips the check.
        QCOMPARE(bar->resultText().isEmpty() ? QStringLiteral("-") : bar->resultText(),
                 scenario.wentTo);
    }
    if (!scenario.said.isEmpty())
        QCOMPARE(find->resultText().isEmpty() ? QStringLiteral("-") : find->resultText(),
                 scenario.said);
}

} // namespace glossmere
