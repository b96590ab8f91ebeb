#pragma once

#include <QString>
#include <QStringView>

namespace glossmere {

// What a key or a text may hold so that saving and reading it back gives
// the same entry. The grid refuses an edit that breaks a rule, as it is
// typed.
class EntryRules
{
public:
    // The reason the file could not keep key, or an empty string.
    static QString keyProblem(QStringView key);
    // The reason the file could not keep text, or an empty string.
    static QString textProblem(QStringView text);

    // The reason a saved file could not give back the entry (key, text) as
    // it is, or an empty string. This is the file's own limit, for entries
    // that come whole from elsewhere (an import): it lets through what
    // cannot be typed but survives a save, such as a tab inside a key, and
    // refuses what typing allows on the way to a finished entry, such as an
    // empty key (an entry without a key is not saved) or a blank at the end
    // of a text (reading trims it).
    static QString entryProblem(QStringView key, QStringView text);
};

} // namespace glossmere
