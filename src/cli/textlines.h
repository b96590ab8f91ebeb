#pragma once

#include <QByteArrayView>

namespace glossmere {

// Line numbers in a text whose lines end at LF (or CR LF), as the CSV
// reader counts them and JSON parse errors are placed.
class TextLines
{
public:
    // The number of the line that holds offset, from 1.
    static qsizetype lineAt(QByteArrayView text, qsizetype offset);
};

} // namespace glossmere
