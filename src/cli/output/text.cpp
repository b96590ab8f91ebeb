/*
 * Line numbering by byte offset, and strict UTF-8 decoding, shared by the readers and commands.
 */
#include "text.h"

#include <QStringDecoder>

#include <algorithm>

namespace glossmere {

qsizetype Text::lineAt(QByteArrayView text, qsizetype offset)
{
    const QByteArrayView before = text.first(std::clamp<qsizetype>(offset, 0, text.size()));
    return 1 + std::count(before.begin(), before.end(), '\n');
}

std::optional<QString> Text::decodeUtf8(QByteArrayView bytes)
{
    // ConvertInitialBom keeps a leading byte-order mark in the result as U+FEFF instead of
    // dropping it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace glossmere
