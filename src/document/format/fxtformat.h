#pragma once

#include "bytesearch.h"
#include "entrytable.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

namespace glossmere {

// The FXT text format: one entry a line, the key and the text split at the
// first blank; lines starting with "#" or ";" are comments.
class FxtFormat
{
public:
    static constexpr QByteArrayView headerLine1 = "# Created with Glossmere 0.1 by Tavrenik";
    static constexpr QByteArrayView headerLine2 =
        "#  Quorvath rocks for creating Sanny Builder and CLEO";
    static constexpr QByteArrayView lineBreak = "\r\n";
    // The lines of the header a save writes: the two above and an empty one.
    static constexpr qsizetype headerLineCount = 3;

    // A line of the file, classified. Offsets are into the content the line
    // was taken from.
    struct Line
    {
        enum Kind
        {
            Empty,
            Comment,
            Entry
        };
        Kind kind = Empty;
        qsizetype trimmedStart = 0; // the line without codes 0..32 at its ends
        qsizetype trimmedLength = 0;
        qsizetype keyStart = 0;
        qsizetype keyLength = 0;
        qsizetype textStart = 0;
        qsizetype textLength = 0;
        bool hasBlank = false; // whether a blank separates key and text
    };

    static bool isTrimmed(unsigned char byte) { return byte <= 32; }
    // Classifies the line content[start, end). A line without a blank is a
    // key with an empty text. Where equals is given, it receives where the
    // key's first "=" is (-1 for none), found in the same look for its end.
    static Line parse(QByteArrayView content, qsizetype start, qsizetype end,
                      qsizetype *equals = nullptr);

    // Whether an entry has a line in the file: only one with a key has.
    static bool hasLine(QByteArrayView key) { return !key.isEmpty(); }
    // Whether an entry holds something that a save leaves out: a text but
    // no key.
    static bool isDropped(QByteArrayView key, QByteArrayView text)
    {
        return !hasLine(key) && !text.isEmpty();
    }
    // The entries a save leaves out although they hold something: a text
    // without a key. How many, and the position of the first (-1: none).
    struct Dropped
    {
        qsizetype count = 0;
        qsizetype first = -1;
    };
    static Dropped droppedEntries(const EntryTable &table);

    // The whole file Save writes for the table: the header, then a line
    // "key text" for every entry with a key, each line ended by CR LF.
    static QByteArray serialize(const EntryTable &table);
    // The size of what serialize(table) gives, without making it.
    static qint64 serializedSize(const EntryTable &table);
    // The same bytes, handed to sink(QByteArrayView) in pieces of about
    // 1 MiB, so that a big table is never copied whole.
    static void serialize(const EntryTable &table, const std::function<void(QByteArrayView)> &sink);
    // What a save writes for the table, as the pieces it is made of, in
    // order: the header's lines and breaks, then for each entry with a key
    // its key, a blank, its text and a line break, the cells as the table
    // holds them. Each goes to piece(QByteArrayView), which returns whether
    // to go on; returns whether every piece went.
    template <typename Piece> static bool visitWritten(const EntryTable &table, Piece &&piece);
};

template <typename Piece> bool FxtFormat::visitWritten(const EntryTable &table, Piece &&piece)
{
    for (const QByteArrayView header :
         {headerLine1, lineBreak, headerLine2, lineBreak, lineBreak}) {
        if (!piece(header))
            return false;
    }
    constexpr QByteArrayView blank = " ";
    return table.visitForward(
        0, table.entryCount(), [&](qsizetype, QByteArrayView key, QByteArrayView text) {
            return !hasLine(key) || (piece(key) && piece(blank) && piece(text) && piece(lineBreak));
        });
}

// Inline: the reader of a file calls it for every line.
inline FxtFormat::Line FxtFormat::parse(QByteArrayView content, qsizetype start, qsizetype end,
                                        qsizetype *equals)
{
    const char *data = content.data();
    while (start < end && isTrimmed(static_cast<unsigned char>(data[start])))
        ++start;
    while (end > start && isTrimmed(static_cast<unsigned char>(data[end - 1])))
        --end;

    Line line;
    line.trimmedStart = start;
    line.trimmedLength = end - start;
    if (start == end)
        return line;
    if (data[start] == '#' || data[start] == ';') {
        line.kind = Line::Comment;
        return line;
    }
    line.kind = Line::Entry;
    line.keyStart = start;
    qsizetype at;
    if (equals) {
        at = ByteSearch::first<' ', '='>(data + start, data + end) - data;
        *equals = -1;
        if (at < end && data[at] == '=') {
            *equals = at - start;
            at = ByteSearch::first<' '>(data + at + 1, data + end) - data;
        }
    } else {
        at = ByteSearch::first<' '>(data + start, data + end) - data;
    }
    if (at == end) {
        line.keyLength = end - start;
        line.textStart = end;
        return line;
    }
    line.hasBlank = true;
    line.keyLength = at - start;
    line.textStart = at + 1;
    line.textLength = end - at - 1;
    return line;
}

} // namespace glossmere
