#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace glossmere {

// The FXT files one command reads as one set, as the game reads a mod's
// text folder: in the order they are named, a folder standing for its
// ".fxt" files in the order the game reads them (GameReading). Each file
// is in the set once.
class FxtFileSet
{
public:
    struct File
    {
        QString name;        // as InputFile reads it
        QString displayName; // as messages name it
    };

    // command names the command in a UsageError (CommandParser).
    explicit FxtFileSet(const QString &command) : m_command(command) {}

    // Adds what name stands for: the ".fxt" files of a folder, else the
    // input name itself ("-", a file, or a name that fails to be read).
    // Raises DocumentError for a folder that cannot be read or holds no
    // ".fxt" file, and UsageError for a file that is in the set already
    // (it stays in the set once, where it was first named).
    void add(const QString &name);

    const QList<File> &files() const { return m_files; }
    QStringList displayNames() const;

private:
    // What tells two names of one file from the names of two files.
    struct Identity
    {
        bool standardInput = false;
        QFileInfo info;   // of a file that exists: compared as the system compares paths
        QString path;     // of one that does not: its absolute path
        int argument = 0; // the files of one folder are never the same file twice
    };

    void addFolder(const QString &name);
    // Adds the file, unless the set has it: then returns the message that says so.
    std::optional<QString> addFile(const QString &name, const QString &displayName);
    Identity identify(const QString &name) const;
    static bool same(const Identity &a, const Identity &b);

    QString m_command;
    QList<File> m_files;
    QList<Identity> m_identities;
    int m_arguments = 0;
};

} // namespace glossmere
