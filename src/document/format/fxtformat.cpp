#include "fxtformat.h"

#include "entrytable.h"

#include <cstring>
#include <string>

namespace glossmere {

void FxtFormat::serialize(const EntryTable &table, const std::function<void(QByteArrayView)> &sink)
{
    constexpr qsizetype pieceSize = 1 << 20;
    std::string piece;
    piece.reserve(pieceSize + 4096);
    auto add = [&](QByteArrayView bytes) {
        piece.append(bytes.data(), static_cast<std::size_t>(bytes.size()));
    };
    add(headerLine1);
    add(lineBreak);
    add(headerLine2);
    add(lineBreak);
    add(lineBreak);
    table.forEachEntry([&](QByteArrayView key, QByteArrayView text) {
        if (!hasLine(key))
            return;
        add(key);
        piece.push_back(' ');
        add(text);
        add(lineBreak);
        if (static_cast<qsizetype>(piece.size()) >= pieceSize) {
            sink(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
            piece.clear();
        }
    });
    if (!piece.empty())
        sink(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
}

qint64 FxtFormat::serializedSize(const EntryTable &table)
{
    qint64 size = headerLine1.size() + headerLine2.size() + headerLineCount * lineBreak.size();
    table.forEachEntry([&](QByteArrayView key, QByteArrayView text) {
        if (hasLine(key))
            size += key.size() + 1 + text.size() + lineBreak.size();
    });
    return size;
}

FxtFormat::Dropped FxtFormat::droppedEntries(const EntryTable &table)
{
    Dropped dropped;
    table.visitForward(0, table.entryCount(),
                       [&](qsizetype entry, QByteArrayView key, QByteArrayView text) {
                           if (isDropped(key, text)) {
                               if (dropped.count++ == 0)
                                   dropped.first = entry;
                           }
                           return true;
                       });
    return dropped;
}

QByteArray FxtFormat::serialize(const EntryTable &table)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(serializedSize(table)));
    serialize(table, [&](QByteArrayView piece) { out.append(piece); });
    return out;
}

} // namespace glossmere
