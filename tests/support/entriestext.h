#pragma once

#include "codepage.h"
#include "entrytable.h"

#include <QStringList>

namespace glossmere {

// The entries of a table written "key=text|key=text" (keys never hold "="),
// so that a test compares a whole table in one line.
inline QString entriesText(const EntryTable &table)
{
    QStringList rows;
    table.forEachEntry([&](QByteArrayView key, QByteArrayView text) {
        rows.append(CodePage::decode(key) + u'=' + CodePage::decode(text));
    });
    return rows.join(u'|');
}

} // namespace glossmere
