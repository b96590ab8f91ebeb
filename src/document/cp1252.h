#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace glossmere {

// Built at compile time; the class below keeps the result.
namespace cp1252tables {

constexpr std::array<unsigned char, 256> makeCp1252FoldTable()
{
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = static_cast<unsigned char>(c + 0x20);
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7) // the multiplication sign is no letter
            table[c] = static_cast<unsigned char>(c + 0x20);
    }
    table[0x8A] = 0x9A; // Š š
    table[0x8C] = 0x9C; // Œ œ
    table[0x8E] = 0x9E; // Ž ž
    table[0x9F] = 0xFF; // Ÿ ÿ
    return table;
}

} // namespace cp1252tables

// The Western 8-bit code page FXT files are written in (Windows-1252).
//
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) decode to the C1 controls of the same value, so every byte of a file
// survives a decode/encode round trip unchanged. Characters the code page
// cannot hold are reported, never replaced by "?".
class Cp1252
{
public:
    static QString decode(QByteArrayView bytes);
    static QChar decodeByte(unsigned char byte);

    // The encoded bytes, or nothing when some character cannot be held.
    static std::optional<QByteArray> encode(QStringView text);
    // Position of the first character that cannot be held, or -1.
    static qsizetype firstUnencodable(QStringView text);
    static std::optional<unsigned char> encodeChar(char32_t ch);

    // Case folding of the code page's letters (ASCII and the Latin letters
    // of the upper half, such as É/é, Š/š, Ÿ/ÿ), to lower case.
    static unsigned char foldCase(unsigned char byte) { return foldTable[byte]; }
    static bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b);

private:
    static constexpr std::array<unsigned char, 256> foldTable = cp1252tables::makeCp1252FoldTable();
};

} // namespace glossmere
