#pragma once

#include "entrytable.h"
#include "errorreport.h"
#include "diskfile.h"
#include "glyphlist.h"
#include "partialread.h"

#include <QMainWindow>
#include <QMimeData>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace glossmere {

class EntryGrid;
class FindBar;
class UserDialogs;

// The main window: menu, toolbar, the grid of the entry table and an empty
// status bar, and the document commands behind them.
//
// The commands are the click handlers of the controls; one command runs
// another by calling that control's handler. A failure raised in a command
// ends it at that step; the one that the user started reports it.
class TfrmMainForm : public QMainWindow
{
    Q_OBJECT

public:
    TfrmMainForm(UserDialogs &dialogs, QStringList arguments, QWidget *parent = nullptr);
    ~TfrmMainForm() override;

    // The creation actions, run once before the window is first shown: the
    // file-type registration, then the start-up open of the first argument.
    void FormCreate();
    void setFileTypeRegistration(std::function<void()> registration);
    void setAboutForm(QWidget *aboutForm);

    // Document state
    const QString &fileName() const { return m_fileName; }
    bool isModified() const { return m_modified; }
    EntryTable &table() { return m_table; }
    FindBar *findBar() const { return m_findBar; }

    // Commands
    void ToolButton1Click();  // New
    void ToolButton2Click();  // Open
    bool ToolButton3Click();  // Save; whether the file was written
    bool SaveFXTAs1Click();   // Save As; whether the file was written
    void ToolButton5Click();  // Add entry
    void ToolButton6Click();  // Delete entry
    void Exit1Click();        // Exit
    void ContentClick();      // mark modified
    void Info1Click();        // About

    // The session ends (log-off, shutdown): whether it may, as far as the
    // document goes. With unsaved changes it asks the change prompt when
    // mayAsk (Cancel, or a save that does not happen, keeps the session);
    // without leave to ask, it keeps the session too. An answered question
    // is not asked again by the close that ends the program.
    bool mayEndSession(bool mayAsk);

signals:
    void modifiedChanged(bool modified);

public:
    // Controls
    QMenuBar *MainMenu = nullptr;
    QToolBar *ToolBar = nullptr;
    EntryGrid *Content = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    GlyphList ImageList;
    QAction *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton3 = nullptr,
            *ToolButton4 = nullptr, *ToolButton5 = nullptr, *ToolButton6 = nullptr;
    QMenu *File1 = nullptr, *Help1 = nullptr;
    QAction *OpenFXT1 = nullptr, *OpenFXT2 = nullptr, *SaveFXT1 = nullptr, *N1 = nullptr,
            *SaveFXTAs1 = nullptr, *N2 = nullptr, *Exit1 = nullptr, *Info1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    QMenu *createPopupMenu() override;
    // One local file dropped on the window is opened as Open opens the file
    // chosen in its dialog; anything else is refused.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Open, with the file given (dropped) instead of the dialog's choice.
    void openDocument(const std::optional<QString> &given);
    static std::optional<QString> droppedFile(const QMimeData *data);
    bool changePrompt();
    bool mayDropKeylessEntries();
    bool mayStopTheGame();
    // Makes the cell of entry in column current, as a find does.
    void showEntry(qsizetype entry, int column);
    void setModified(bool modified);
    void rememberDiskFile();
    bool mayOverwrite(DiskFile &expected) const;
    void createMenu();
    void createToolBar();
    // A control's command: one of the handlers above, whether it returns
    // nothing or whether it wrote the file.
    using Command = std::function<void(TfrmMainForm &)>;
    QAction *addToolButton(const char *name, int glyph, Command command);
    QAction *addMenuItem(QMenu *menu, const char *name, const QString &caption, int glyph,
                         Command command);
    void connectCommand(QAction *action, Command command);
    void placeOnScreen();
    void createWindowKeys();

    UserDialogs &m_dialogs;
    ErrorReport m_errors;
    EntryTable m_table;
    QStringList m_arguments;
    FindBar *m_findBar = nullptr;
    std::function<void()> m_registerFileType;
    QPointer<QWidget> m_aboutForm;
    QString m_fileName;
    // The file as it was when it was read or last saved, to tell whether
    // another program changed it since; for its path only.
    DiskFile m_diskFile;
    // The file Open read only in part, while the document holds that part.
    std::optional<PartialRead> m_partialRead;
    bool m_modified = false;
    bool m_exitConfirmed = false;
    // The unsaved changes were let go at the end of the session; any change
    // after that counts again.
    bool m_discardedForSession = false;
};

} // namespace glossmere
