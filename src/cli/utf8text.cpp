/*
 * Decodes UTF-8 strictly, returning nothing when any byte sequence is invalid.
 */
#include "utf8text.h"

#include <QStringDecoder>

namespace glossmere {

std::optional<QString> Utf8Text::decode(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    // With Stateless, a sequence cut off at the end is not kept for a later call: it counts as an
    // error too.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace glossmere
