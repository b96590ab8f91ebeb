#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace glossmere {

// The open or the save dialog of one kind of file, as the platform has it.
// It shows one filter, of that kind; no title, no default extension and no
// folder of its own to start in: it starts with the name last chosen in it,
// which it keeps in memory for as long as the process runs and nowhere
// else. A name need not be of a file that exists, and the save dialog does
// not ask before a file is replaced: the caller asks that under the name it
// will write, which may differ from the one chosen.
//
// The program keeps no settings, and the dialogs keep none for it either:
// on Windows it is the system's own dialog (IFileOpenDialog,
// IFileSaveDialog), which adds nothing to the recent files; elsewhere Qt's
// own dialog, kept from writing its settings (QtProject.conf) and from
// reading another Qt program's.
class FileChooser
{
public:
    enum Purpose
    {
        Open,
        Save
    };

    // typeName and pattern make the filter: "Fake GXT File", "*.fxt".
    FileChooser(Purpose purpose, const QString &typeName, const QString &pattern);

    // The file chosen in the dialog, modal to owner's window; nothing when
    // it was cancelled.
    std::optional<QString> choose(QWidget *owner);

private:
    Purpose m_purpose;
    QString m_typeName;
    QString m_pattern;
    QString m_lastChosen;
};

} // namespace glossmere
