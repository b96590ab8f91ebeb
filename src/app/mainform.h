#pragma once

#include "document.h"
#include "errorreport.h"
#include "glyphlist.h"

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
class GameMarksBar;
class UserDialogs;

// The main window: menu, toolbar, the grid of the entry table and an empty
// status bar. The document and its commands are the Document's; the click
// handlers of the controls run them, and a failure raised in a command is
// reported by the window's ErrorReport.
//
// The controls keep the names of the form this window was first drawn as,
// which the program's own texts and its tests use:
//
//   name          control                     command
//   MainMenu      the menu bar
//   File1         menu "File"
//   OpenFXT1      File > "New FXT"            ToolButton1Click (New)
//   OpenFXT2      File > "Open FXT"           ToolButton2Click (Open)
//   SaveFXT1      File > "Save FXT"           ToolButton3Click (Save)
//   N1, N2        the menu's separators
//   SaveFXTAs1    File > "Save FXT As ..."    SaveFXTAs1Click (Save As)
//   Exit1         File > "Exit"               Exit1Click
//   Help1         menu "Help"
//   Info1         Help > "About Glossmere"    Info1Click (the About window)
//   ToolBar       the toolbar
//   ToolButton1   New (its glyph only)        ToolButton1Click
//   ToolButton2   Open                        ToolButton2Click; its tag is
//                                             the command-line open marker
//   ToolButton3   Save                        ToolButton3Click
//   ToolButton4   the toolbar's separator
//   ToolButton5   Add entry                   ToolButton5Click
//   ToolButton6   Delete entry                ToolButton6Click
//   Content       the grid (EntryGrid)        ContentClick on a click
//   StatusBar1    the status bar, always empty
//   ImageList     the glyphs of the buttons and items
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

    Document &document() { return m_document; }
    const QString &fileName() const { return m_document.fileName(); }
    bool isModified() const { return m_document.isModified(); }
    EntryTable &table() { return m_document.table(); }
    FindBar *findBar() const { return m_findBar; }
    GameMarksBar *marksBar() const { return m_marksBar; }

    // Commands
    void ToolButton1Click(); // New
    void ToolButton2Click(); // Open
    bool ToolButton3Click(); // Save; whether the file was written
    bool SaveFXTAs1Click();  // Save As; whether the file was written
    void ToolButton5Click(); // Add entry
    void ToolButton6Click(); // Delete entry
    void Exit1Click();       // Exit
    void ContentClick();     // mark modified
    void Info1Click();       // About

    // The session ends (log-off, shutdown): whether it may, as far as the
    // document goes (Document::mayEndSession), a failure reported.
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
    // Makes the cell of entry in column current, as a find does.
    void showEntry(qsizetype entry, int column);
    // F8 and Shift+F8: the next or the previous entry the game reads
    // otherwise (GameMarks).
    void goToMark(bool forward);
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

    ErrorReport m_errors;
    Document m_document;
    QStringList m_arguments;
    FindBar *m_findBar = nullptr;
    GameMarksBar *m_marksBar = nullptr;
    std::function<void()> m_registerFileType;
    QPointer<QWidget> m_aboutForm;
};

} // namespace glossmere
