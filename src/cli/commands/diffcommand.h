#pragma once

#include "keypositions.h"

#include <QByteArrayView>
#include <QStringList>

#include <vector>

namespace glossmere {

class EntryTable;
class Report;

// fxt diff OLD NEW: the entries added, removed and changed, by key
// ignoring case, in the order of NEW.
class DiffCommand
{
public:
    static void run(const QStringList &arguments, Report &report);

private:
    struct Entry
    {
        QByteArrayView key;
        QByteArrayView text;
    };
    // The entries of a table that have a key, looked up by key.
    struct Side
    {
        explicit Side(const EntryTable &table);
        std::vector<Entry> entries;
        KeyPositions keys;
    };
    struct Counts
    {
        qsizetype added = 0;
        qsizetype removed = 0;
        qsizetype changed = 0;
    };

    static void compare(const Side &old, const Side &changed, Report &report, Counts &counts);
    static std::vector<std::vector<qsizetype>> removedAfter(const Side &old, const Side &changed);
    static void reportRemoved(const Side &old, const std::vector<qsizetype> &removed,
                              Report &report, Counts &counts);
    static QString summary(const QString &oldName, const QString &newName, const Counts &counts);
};

} // namespace glossmere
