#pragma once

// Small helpers the document tests share: the entries of a table as a plain
// list, and the message of a DocumentError that an action raises.

#include "documenterror.h"
#include "entrytable.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>

#include <functional>

namespace glossmere {

struct Entry
{
    QByteArray key;
    QByteArray text;
    bool operator==(const Entry &) const = default;
};
using Entries = QList<Entry>;

inline char *toString(const Entry &entry)
{
    return qstrdup(("[" + entry.key.toPercentEncoding(" =#;") + "|" +
                    entry.text.toPercentEncoding(" =#;") + "]")
                       .constData());
}

inline Entries entriesOf(const EntryTable &table)
{
    Entries entries;
    table.forEachEntry([&](QByteArrayView key, QByteArrayView text) {
        entries.append({key.toByteArray(), text.toByteArray()});
    });
    return entries;
}

// The message of the DocumentError the action raises, or an empty string.
inline QString failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DocumentError &error) {
        return error.message();
    }
    return {};
}

} // namespace glossmere

Q_DECLARE_METATYPE(glossmere::Entry)
