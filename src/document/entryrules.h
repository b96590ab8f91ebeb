#pragma once

#include <QString>
#include <QStringView>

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
};
