#pragma once

#include <QString>

#include <optional>

namespace glossmere {

// The modal questions, file dialogs and message boxes the commands use.
// The program shows real dialogs; tests answer them from a script.
class UserDialogs
{
public:
    virtual ~UserDialogs() = default;

    enum Answer
    {
        Yes,
        No,
        Cancel
    };

    // "Changes were made. Save them first?" — Yes (the default), No, or
    // Cancel (also Escape and the close box): the command does not go on.
    virtual Answer askSaveChanges() = 0;
    // Entries that hold a text but no key, which a file cannot keep: count
    // of them, and the text of the first. Whether to save without them;
    // No is the default.
    virtual bool confirmSaveWithoutKeylessEntries(qsizetype count, const QString &firstText) = 0;
    // The file as a save would write it has a line, line, of length
    // characters, at which the game stops reading; entriesAfter entries
    // come after it. Whether to save anyway; No is the default.
    virtual bool confirmSaveStoppingLine(qsizetype line, qsizetype length,
                                         qsizetype entriesAfter) = 0;
    // The file at path was read only in part: linesRead of its lines, which
    // gave entriesRead entries. Whether to replace it with those; No is the
    // default.
    virtual bool confirmReplacePartlyRead(const QString &path, qsizetype linesRead,
                                          qsizetype entriesRead) = 0;
    // The file chosen in the open dialog, or nothing when cancelled.
    virtual std::optional<QString> chooseFileToOpen() = 0;
    // The file chosen in the save dialog, or nothing when cancelled.
    virtual std::optional<QString> chooseFileToSave() = 0;
    // Whether the existing file at path may be replaced.
    virtual bool confirmReplace(const QString &path) = 0;
    // "The file "PATH" was changed by another program since it was opened.
    // Save anyway?" — true for Yes; No is the default.
    virtual bool confirmSaveOverChanges(const QString &path) = 0;
    // "A save of "PATH" was interrupted; its content before that save is
    // kept in "COPY". Put it back?" — true for Yes, the default.
    virtual bool confirmRestoreInterruptedSave(const QString &path, const QString &copyPath) = 0;
    // The error report: a message box with an error icon and OK.
    virtual void showError(const QString &text) = 0;
};

} // namespace glossmere
