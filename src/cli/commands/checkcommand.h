#pragma once

#include "filechecker.h"
#include "gamereading.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace glossmere {

class Report;

// fxt check FILE|FOLDER...: every problem of every file, as the editor and
// as the game read it, with a summary line for each file and one for the
// set when it holds several.
class CheckCommand
{
public:
    static void run(const QStringList &arguments, Report &report);

private:
    using Counts = FileChecker::Counts;

    // What the files of one check share: the game reads them as one set.
    struct Set
    {
        QStringList names;          // of its files, as messages name them
        GameReading::Keys keys;     // the keys the game has taken from the files so far
        QList<QByteArray> contents; // of the files read, which keys refers to
        bool longKeys = true;
        Counts counts;
    };

    static void checkFile(const QString &name, qsizetype file, Set &set, Report &report);
    static QString summary(const QString &input, const Counts &counts, qsizetype stopLine,
                           qsizetype gameStopLine);
    static QString counted(const Counts &counts);
};

} // namespace glossmere
