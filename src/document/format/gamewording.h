#pragma once

#include "gamereading.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace glossmere {

// What the modder is told of each way the game reads a line otherwise than
// the editor (GameReading), in one place for `fxt check`, which reports
// them as warnings, and the editor, which marks the entries they are of:
// both say the same of the same line.
class GameWording
{
public:
    // What the game reads otherwise on line, of content (line.difference
    // is not None). Quotes what it reads from content, names the lines by
    // line.number and line.lastNumber; lost, of a line at which the game
    // stops reading (line.stopsTheFile()), counts the editor's entries the
    // game never gets (lostEntries).
    static QString difference(QByteArrayView content, const GameReading::Line &line,
                              qsizetype lost);
    // Of a line that stops the game's reading: which of the editor's
    // entries from the start of the line on (entriesFromLine) the game
    // misses. The entry of a line cut short by a Ctrl+Z is the game's
    // still, if its key is.
    static qsizetype lostEntries(const GameReading::Line &line, qsizetype entriesFromLine);

    // A line whose key the game has already (conflict): earlier names the
    // line its text came from (origin()). editorsDuplicate: the editor has
    // the key twice too, its first line being that earlier one, and says
    // so itself; then what the game does is told, not again that the key
    // is used twice.
    static QString conflicting(QByteArrayView key, const GameReading::Keys::Conflict &conflict,
                               const QString &earlier, bool editorsDuplicate);
    // "line 4" of the file whose number is file; "NAME:4" of another, by
    // its name in fileNames (the files of the set by their numbers).
    static QString origin(const GameReading::Keys::Origin &origin, qsizetype file,
                          const QStringList &fileNames);
    // A key longer than a script's label (GameReading::isLongKey).
    static QString longKey(QByteArrayView key);
    // Of a line after the one, stopLine, at which the game stops reading
    // the file: the game never reads it. (`fxt check` says it once, at
    // stopLine, as what the game misses; the editor marks each entry.)
    static QString notRead(qsizetype stopLine);
};

} // namespace glossmere
