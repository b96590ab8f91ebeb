/*
 * Turns an entry table into the bytes a save writes. Every function here goes through
 * visitWritten, which hands out the header and each keyed entry's pieces in order. The streaming
 * serialize gathers those pieces into a buffer and passes it to the sink once it reaches 1 MiB.
 * serializedSize adds up the same pieces without keeping them, and the one-buffer serialize
 * reserves that total before appending the streamed pieces.
 */
#include "fxtformat.h"

#include "entrytable.h"

#include <cstring>
#include <string>

namespace glossmere {

void FxtFormat::serialize(const EntryTable &table, const std::function<void(QByteArrayView)> &sink)
{
    constexpr qsizetype pieceSize = 1 << 20;
    std::string piece;
    // A flush comes only after an append crosses pieceSize, so the buffer can run past it by the
    // last piece's size.
    piece.reserve(pieceSize + 4096);
    visitWritten(table, [&](QByteArrayView bytes) {
        piece.append(bytes.data(), static_cast<std::size_t>(bytes.size()));
        if (static_cast<qsizetype>(piece.size()) >= pieceSize) {
            sink(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
            piece.clear();
        }
        return true;
    });
    // The remainder is under 1 MiB, and it is empty only when the last append ended exactly on a
    // flush.
    if (!piece.empty())
        sink(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
}

qint64 FxtFormat::serializedSize(const EntryTable &table)
{
    qint64 size = 0;
    visitWritten(table, [&](QByteArrayView bytes) {
        size += bytes.size();
        return true;
    });
    return size;
}

FxtFormat::Dropped FxtFormat::droppedEntries(const EntryTable &table)
{
    Dropped dropped;
    table.visitForward(0, table.entryCount(),
                       [&](qsizetype entry, QByteArrayView key, QByteArrayView text) {
                           if (isDropped(key, text)) {
                               // The post-increment makes only the first dropped entry set first.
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
    // Reserving the exact size lets out grow once, at the cost of a second pass over the table.
    out.reserve(static_cast<qsizetype>(serializedSize(table)));
    serialize(table, [&](QByteArrayView piece) { out.append(piece); });
    return out;
}

} // namespace glossmere
