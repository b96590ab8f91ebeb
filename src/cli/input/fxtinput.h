#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace glossmere {

class EntryTable;

// An FXT file named on the command line, read into an entry table as the
// editor reads it, whole or not at all.
class FxtInput
{
public:
    // Reads the input name ("-": standard input) into table, which must be
    // empty, and returns its content. Raises DocumentError when it cannot
    // be read, and ContentError, with the finding at which the editor stops
    // and outcome, when the editor would not read it whole.
    static QByteArray load(const QString &name, EntryTable &table, const QString &outcome,
                           int exitStatus = 1);

    // The line numbers of the entries of content, in order.
    static QList<qsizetype> entryLines(const QByteArray &content);
};

} // namespace glossmere
