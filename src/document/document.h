#pragma once

#include "diskfile.h"
#include "entrytable.h"
#include "fxtreadahead.h"
#include "gamemarks.h"
#include "partialread.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace glossmere {

class UserDialogs;

// The document the window shows: the entry table, the file it belongs to,
// whether it holds unsaved changes, and the commands that read, write and
// question it (New, Open, Save, Save As, Add entry, the change prompt).
// It asks the user through UserDialogs and knows nothing of widgets, so
// the commands run the same behind the window and in a test without one.
//
// A failure raised in a command ends it at that step; whoever started the
// command reports it (the window's ErrorReport).
class Document : public QObject
{
    Q_OBJECT

public:
    explicit Document(UserDialogs &dialogs, QObject *parent = nullptr);

    EntryTable &table() { return m_table; }
    const EntryTable &table() const { return m_table; }
    // What the game will make of each entry's line, in the file's folder
    // once that is read (see readFolder()).
    GameMarks &marks() { return m_marks; }
    // The file the document is saved to; empty while untitled.
    const QString &fileName() const { return m_fileName; }
    bool isModified() const { return m_modified; }
    // Any change the user makes marks the document modified; a save or a
    // new document clears the mark.
    void setModified(bool modified);

    // The change prompt: asks whether to save a modified document. Returns
    // whether the command that asks goes on: not after Cancel, nor when
    // the save that Yes asked for did not happen.
    bool mayDiscardChanges();
    // New: after the change prompt, an empty untitled document.
    void newDocument();
    // Open: after the change prompt, the file path names, or the one the
    // open dialog gives when there is no path. A file that does not exist
    // opens empty and keeps its name, for Save to create; one read only in
    // part leaves the document untitled.
    void open(const std::optional<QString> &path);
    // A read of a file begun before the document was made (the file the
    // program was started with): the next Open takes it as its read when it
    // opens that file, and drops it otherwise.
    void setReadAhead(std::unique_ptr<FxtReadAhead> readAhead);
    // Save: writes the file, or asks for a name first (Save As) while the
    // document is untitled. Whether the file was written.
    bool save();
    // Save As: the save dialog's name, ".fxt" added, then Save.
    bool saveAs();
    // Add entry: a blank entry at the end, or the current one when that is
    // blank already.
    void addEntry();

    // Exit: after the change prompt, whether the window may close; the
    // close that follows does not ask again.
    bool exit();
    // Whether a close of the window may go without the change prompt: after
    // Exit, or after the end of the session let these changes go. Asked
    // once for each close.
    bool takeLeaveToClose();
    // The session ends (log-off, shutdown): whether it may, as far as the
    // document goes. With unsaved changes it asks the change prompt when
    // mayAsk (Cancel, or a save that does not happen, keeps the session);
    // without leave to ask, it keeps the session too. An answered question
    // is not asked again by the close that ends the program.
    bool mayEndSession(bool mayAsk);

signals:
    void modifiedChanged(bool modified);
    // The file's folder as the game reads it was read after the document
    // got its name: the marks now count the files before it.
    void folderRead();
    // A command stopped at an entry the user should see: the cell of entry
    // in column (EntryTable::Column) is to become the current one.
    void entryToShow(qsizetype entry, int column);

private:
    void read(std::unique_ptr<FxtReadAhead> readAhead);
    // Reads, beside the window, the other files of the file's folder that
    // the game reads before it, and gives them to the marks when done; a
    // folder read for a name the document no longer has is dropped.
    void readFolder();
    bool mayDropKeylessEntries();
    bool mayStopTheGame();
    bool mayOverwrite(DiskFile &expected) const;
    void rememberDiskFile();

    UserDialogs &m_dialogs;
    EntryTable m_table;
    GameMarks m_marks{m_table};
    QString m_fileName;
    QString m_folderOf; // the file name whose folder the marks have
    // The file as it was when it was read or last saved, to tell whether
    // another program changed it since; for its path only.
    DiskFile m_diskFile;
    // The file Open read only in part, while the document holds that part.
    std::optional<PartialRead> m_partialRead;
    std::unique_ptr<FxtReadAhead> m_readAhead;
    bool m_modified = false;
    bool m_exitConfirmed = false;
    // The unsaved changes were let go at the end of the session; any change
    // after that counts again.
    bool m_discardedForSession = false;
};

} // namespace glossmere
