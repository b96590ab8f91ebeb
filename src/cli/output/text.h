#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace glossmere {

// The small text helpers the commands and the exchange formats share.
class Text
{
public:
    // The number, from 1, of the line of text that holds offset, lines
    // ending at LF (or CR LF): as the CSV reader counts them and JSON parse
    // errors are placed.
    static qsizetype lineAt(QByteArrayView text, qsizetype offset);

    // UTF-8 input, decoded strictly: a byte sequence that is not UTF-8 is an
    // error, never a replacement character, and a byte-order mark is kept
    // as a character.
    static std::optional<QString> decodeUtf8(QByteArrayView bytes);
};

} // namespace glossmere
