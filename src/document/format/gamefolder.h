#pragma once

#include "gamereading.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QDir;

namespace glossmere {

// The files of a mod's text folder that the game reads before one of them,
// read into the keys the game has by the time it reaches that one, so that
// a line of it whose key an earlier file gives can be told as `fxt check`
// of the folder tells it (GameWording). Plain data, made anywhere (a worker
// thread, after the window is up) and read by the editor's marks
// (GameMarks).
class GameFolder
{
public:
    // The names of the files of folder that the game reads
    // (GameReading::isTextFile), in the order it reads them
    // (GameReading::readsBefore). Everything but folders: a FIFO or a
    // broken link named ".fxt" is one the game would try to read.
    static QStringList textFiles(const QDir &folder);
    // How messages name the file name of folder: by its path as folder
    // spells it, with the system's separators.
    static QString displayName(const QDir &folder, const QString &name);

    // No file before: the keys are empty.
    GameFolder() = default;
    // Reads the files of the folder of filePath that the game reads before
    // the file there. One that cannot be read is left out, as `fxt check`
    // reads on after it; a folder that cannot be listed has none.
    explicit GameFolder(const QString &filePath);

    const GameReading::Keys &keys() const { return m_keys; }
    // The files by their numbers in the keys' origins, named as `fxt check`
    // names them when given the folder as filePath spells it: those read
    // before, then the file itself (fileNumber()).
    const QStringList &fileNames() const { return m_fileNames; }
    qsizetype fileNumber() const { return m_fileNames.size() - 1; }

private:
    QStringList m_fileNames;
    QList<QByteArray> m_contents; // which the keys refer to
    GameReading::Keys m_keys;
};

} // namespace glossmere
