#pragma once

#include <QByteArrayView>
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

    // The reason an edit that turns a cell from before into after is
    // refused: a character it brings that the file could not keep, or for a
    // key a new start with "#" or ";". What the cell held already (read from
    // a file, say a tab inside a key) stays as it is and editable; a
    // character typed next to it is judged on its own.
    static QString keyEditProblem(QStringView before, QStringView after);
    static QString textEditProblem(QStringView before, QStringView after);

    // The reason a saved file could not give back the entry (key, text) as
    // it is, or an empty string. This is the file's own limit, for entries
    // that come whole from elsewhere (an import): it lets through what
    // cannot be typed but survives a save, such as a tab inside a key, and
    // refuses what typing allows on the way to a finished entry, such as an
    // empty key (an entry without a key is not saved) or a blank at the end
    // of a text (reading trims it).
    static QString entryProblem(QStringView key, QStringView text);
    // Whether entryProblem() of key and text, all of their bytes below
    // 0x80 and taken as those characters, is empty, on a code page that
    // keeps ASCII (CodePage::keepsAscii()): a quick look past the rules for
    // most entries of an import, which needs no text made of them. False
    // says nothing: ask entryProblem().
    static bool isPlainEntry(QByteArrayView key, QByteArrayView text);
};

} // namespace glossmere
