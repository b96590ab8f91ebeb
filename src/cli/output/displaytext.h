#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace glossmere {

// Keys and texts as messages and diffs show them: in double quotes, with
// '"', '\' and control characters written as escapes ("\t", "\x01"), so
// that blanks at the ends and invisible characters can be seen.
class DisplayText
{
public:
    // Bytes of an FXT file (Windows-1252).
    static QString quoted(QByteArrayView bytes);
    static QString quoted(QStringView text);
    // The same without the quotes, for keys, which hold no blanks.
    static QString escaped(QByteArrayView bytes);
};

} // namespace glossmere
