#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace glossmere {

// UTF-8 input, decoded strictly: a byte sequence that is not UTF-8 is an
// error, never a replacement character, and a byte-order mark is kept as
// a character.
class Utf8Text
{
public:
    static std::optional<QString> decode(QByteArrayView bytes);
};

} // namespace glossmere
