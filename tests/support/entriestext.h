#pragma once

#include "cp1252.h"
#include "entrytable.h"

#include <QStringList>

namespace glossmere {

// The entries of a table written "key=text|key=text" (keys never hold "="),
// so that a test compares a whole table in one line.
inline QString entriesText(const EntryTable &table)
{
    QStringList rows;
    table.forEachEntry([&](QByteArrayView key, QByteArrayView text) {
        rows.append(Cp1252::decode(key) + u'=' + Cp1252::decode(text));
    });
    return rows.join(u'|');
}

} // namespace glossmere
