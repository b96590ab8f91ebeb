#pragma once

// What the tests of the fxt tool share: running the real program on
// fixtures in a temporary folder, and reading and writing files byte for
// byte.

#include "savedheader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace glossmere {

// One run of fxt: its exit status and everything it wrote.
struct FxtRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs fxt with arguments in folder, input on its standard input.
FxtRun runFxt(const QString &folder, const QStringList &arguments, const QByteArray &input = {});

// Runs fxt in folder as a shell starts it: setUp first (a limit such as
// "ulimit -f 1"), then fxt with arguments byte for byte, which QProcess
// cannot pass when they are not UTF-8, followed by redirections (">&-").
// Without a POSIX shell, the run's err says so and its exit code is -1.
FxtRun runFxtInShell(const QString &folder, const QByteArray &setUp,
                     const QList<QByteArray> &arguments, const QByteArray &redirections = {},
                     const QByteArray &input = {});
bool hasPosixShell();

QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &content);

// A temporary folder with the fixtures of one test.
class Fixtures
{
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Writes the fixture name; returns its path.
    QString add(const QString &name, const QByteArray &content);
    QByteArray content(const QString &name) const { return readFile(filePath(name)); }
    // The names of the folder's files and folders, hidden ones too.
    QStringList entries() const;
    FxtRun run(const QStringList &arguments, const QByteArray &input = {}) const
    {
        return runFxt(path(), arguments, input);
    }

private:
    QTemporaryDir m_dir;
};

char *toString(const FxtRun &run);

// A data column "path" with a row for every file of the reader's fuzz
// corpus (one row with an empty path when the corpus is missing).
void addReaderCorpusRows();

} // namespace glossmere
