#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace glossmere {

// Keys and texts as messages and diffs show them: in double quotes, with
// '"', '\' and control characters written as escapes ("\t", "\x01"), so
// that blanks at the ends and invisible characters can be seen; and the
// counts the messages give in words. The command-line tool and the editor
// word what they tell of a file alike.
class DisplayText
{
public:
    // Bytes of an FXT file, in the code page (CodePage).
    static QString quoted(QByteArrayView bytes);
    static QString quoted(QStringView text);
    // The same without the quotes, for keys, which hold no blanks.
    static QString escaped(QByteArrayView bytes);
    // Appends c to out, written as an escape when it is '"', '\\' or a
    // control character.
    static void appendEscaped(QString &out, QChar c);
    // A count in words: "1 entry", "3 entries".
    static QString counted(qsizetype n, const char *one, const char *many);
};

} // namespace glossmere
