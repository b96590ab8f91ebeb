#pragma once

#include <QByteArrayView>

namespace glossmere {

class EntryTable;

// Where the file the editor's Save writes for a table first differs from
// the content it was read from.
class SaveDifference
{
public:
    // The offset into content of the first byte Save would write otherwise,
    // or -1 when it would write content as it is.
    static qsizetype firstDifference(const EntryTable &table, QByteArrayView content);
    // The number of the line of content that holds offset (the last line
    // for an offset at the end).
    static qsizetype lineAt(QByteArrayView content, qsizetype offset);
};

} // namespace glossmere
