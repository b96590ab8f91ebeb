#pragma once

#include "gamereading.h"
#include "problems.h"

#include <QByteArrayView>
#include <QStringList>

#include <functional>

namespace glossmere {

// Checks one file of a set that the game reads together, as `fxt check`
// reports it: the editor's findings of each line (FxtChecker) and the
// game's (GameChecker), in the order of the lines, the editor's of a line
// before the game's (the NUL byte's aside, which comes last).
//
// A large file is checked in two halves at once, each by checkers of its
// own, the later half's findings kept until the earlier's are out. Where
// the later half would be checked otherwise after the earlier (a key the
// editor has from the earlier half, a game that stops reading in it or has
// other keys than the editor's there), its checkers' work is dropped and
// the earlier half's read on into it, as on one thread: the findings are
// the same either way.
class FileChecker
{
public:
    // What a file holds, or the files of a set together.
    struct Counts
    {
        qsizetype entries = 0;
        qsizetype errors = 0;
        qsizetype warnings = 0;
        qsizetype notes = 0;

        Counts &operator+=(const Counts &other);
    };
    struct Outcome
    {
        Counts counts;
        qsizetype stopLine = 0;     // at which the editor stops reading, or 0
        qsizetype gameStopLine = 0; // at which the game stops, or 0
    };

    // content is the file's, which keys refer to afterwards; file, fileNames,
    // keys, last and longKeys are as GameChecker takes them. Every finding
    // is handed to found(const Finding &), in order. threads: 1 or 2, or 0
    // for as many as the size of the content is worth.
    static Outcome check(QByteArrayView content, qsizetype file, const QStringList &fileNames,
                         GameReading::Keys &keys, bool last, bool longKeys,
                         const std::function<void(const Finding &)> &found, int threads = 0);
};

} // namespace glossmere
