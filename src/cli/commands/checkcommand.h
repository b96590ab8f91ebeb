#pragma once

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
    // What the files of one check share: the game reads them as one set.
    struct Set
    {
        QStringList names;          // of its files, as messages name them
        GameReading::Keys keys;     // the keys the game has taken from the files so far
        QList<QByteArray> contents; // of the files read, which keys refers to
        bool longKeys = true;
        qsizetype entries = 0;
        qsizetype errors = 0;
        qsizetype warnings = 0;
    };

    static void checkFile(const QString &name, qsizetype file, Set &set, Report &report);
    static QString summary(const QString &input, qsizetype entries, qsizetype errors,
                           qsizetype warnings, qsizetype stopLine, qsizetype gameStopLine);
    static QString counts(qsizetype entries, qsizetype errors, qsizetype warnings);
};

} // namespace glossmere
