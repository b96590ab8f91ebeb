#pragma once

#include "formscenario.h"
#include "mainform.h"
#include "scripteddialogs.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace glossmere {

// The main window's tests, in a folder of their own, with dialogs that
// answer from a script: the steps a user takes and the answers the dialogs
// give, written as words.
//
// A script is a list of steps separated by blanks, taken in order with the
// events posted before each one handled, as the event loop would between
// two user actions:
//   New Open Save SaveAs Add Delete Exit
//                     the command's handler, called directly (a failure it
//                     raises is logged "raised: MESSAGE")
//   trigger:NAME      QAction::trigger() of the menu item or button NAME
//   press:NAME        a mouse click on the toolbar button of the action NAME
//   click:ROW,COLUMN  a mouse click on a grid cell (rows from 1)
//   type:TEXT         key presses into the cell editor ("·" is a blank;
//                     characters beyond ASCII arrive as a key's text)
//   key:KEY           a key with its modifiers pressed in the cell editor,
//                     or the grid when none is open, as a keyboard sends it
//                     ("key:Insert", "key:Ctrl+Z")
//   window:KEY        a key through the window system, where the keyboard
//                     is ("window:F3", "window:Shift+Return")
//   find:TEXT         TEXT typed into the find bar's field, after a Ctrl+F
//                     when the field does not have the keyboard ("·" is a
//                     blank, "$" the folder)
//   replace:TEXT      TEXT typed into the find bar's replacement field,
//                     after a Ctrl+H when the bar shows none, and a Tab
//                     from the find field when that has the keyboard ("·"
//                     is a blank, "$" the folder)
//   goto:TEXT         TEXT typed into the Go to field, after a Ctrl+G when
//                     the field does not have the keyboard (as it is)
//   drop:WHAT         WHAT dragged onto the widget that has the keyboard
//                     (the cell editor) and dropped, as the window system
//                     delivers it: to that widget or the nearest parent
//                     that takes drops. Items are separated by "|": "$/..."
//                     a file of the folder, "text=TEXT" plain text,
//                     anything else a URL. Logged "drop refused" when the
//                     widget does not take what is dragged
//   change:NAME       another program adds a line ("OTHER line" and CR LF)
//                     to the file NAME of the folder
//   retouch:NAME      another program changes the byte before the last
//                     of the file NAME (the last text's last one, where
//                     the file ends in LF) to X and sets the modification
//                     time back, as touch -r does
//   link:NEW=OLD      another name for the file OLD of the folder: a hard
//                     link NEW
//   SessionEnd        the session manager asks whether the session may end
//                     (logged "session ends" or "session kept");
//                     SessionEnd:quiet asks without leave to ask the user
//   Close             QWidget::close(), as the close box does
// A step that is none of these fails the test.
//
// The answers, each given to the next dialog of its kind ("$" is the
// folder):
//   ask:yes|no|cancel       the change prompt (Yes, No, Cancel)
//   keyless:yes|no          Save's question about texts without a key
//   partly:yes|no           replacing a file that was read only in part
//   stops:yes|no            writing a line that ends the game's reading
//   interrupted:yes|no      putting back the content before a save that
//                           was interrupted
//   open:PATH|cancel        the open dialog
//   save:PATH|cancel        the save dialog
//   replace:yes|no          replacing an existing file (Save As)
//   changed:yes|no          saving over another program's change
// A dialog that has no answer left is cancelled (No). An answer of any
// other kind fails the test. What the dialogs showed is logged as
// ScriptedDialogs writes it.
class FormSteps
{
public:
    // What every program of these tests does first (initTestCase): names
    // the program as its start-up does, and keeps the windows the tests
    // close from ending the application.
    static void prepareApplication();

    // A new temporary folder and dialogs with no answers; no window yet.
    FormSteps();
    ~FormSteps();

    QTemporaryDir &folder() { return *m_folder; }
    ScriptedDialogs &dialogs() { return *m_dialogs; }
    // The window made last.
    TfrmMainForm &window() { return *m_window; }

    // A main window with the program's arguments, before its creation
    // actions (FormCreate): as the program makes it.
    TfrmMainForm &createWindow(const QStringList &arguments);
    // A main window made, created (FormCreate), shown and active: as the
    // program starts.
    void startWindow(const QStringList &arguments = {QStringLiteral("glossmere")});

    // Gives the dialogs the answers (the list above).
    void queueAnswers(const QStringList &answers);
    // Takes one step of a script (the list above).
    void act(const QString &step);
    // Runs the scenario in a new window: makes the folder's files, starts
    // the window, takes the steps and compares what the scenario expects.
    // Every answer of ask:, open:, save:, replace: and changed: must have
    // been asked for.
    void run(const Scenario &scenario);

    // text with "$" as the folder's path.
    QString inFolder(QString text) const;
    QStringList inFolder(QStringList texts) const;
    // The dialogs' log as expected: "$" as the folder, and in the messages
    // that name a file ("raised: ", "error: ", "changed? ",
    // "interrupted? ") the path as the system writes it (backslashes on
    // Windows), from the folder to the closing quote or the end.
    QStringList logInFolder(QStringList lines) const;

private:
    void command(const QString &name);
    void drop(const QString &what);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TfrmMainForm> m_window;
};

} // namespace glossmere
