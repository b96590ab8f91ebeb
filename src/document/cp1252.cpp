/*
 * Converts between Windows-1252 bytes and UTF-16. Bytes outside 0x80..0x9F map to the code point
 * of the same value; the bytes inside it go through a 32-entry table. Encoding reverses this,
 * searching the table for characters outside the direct ranges, and fails instead of substituting.
 * Case-insensitive comparison goes byte by byte through the header's fold table.
 */
#include "cp1252.h"

#include <array>

namespace glossmere {

namespace {

// Unicode code points of the bytes 0x80..0x9F; the undefined bytes map to
// the C1 control of the same value.
constexpr std::array<char16_t, 32> upperControlsBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

} // namespace

QChar Cp1252::decodeByte(unsigned char byte)
{
    // Only 0x80..0x9F differ from Latin-1; every other byte is its own code point.
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(upperControlsBlock[byte - 0x80]);
    return QChar(byte);
}

QString Cp1252::decode(QByteArrayView bytes)
{
    // One UTF-16 unit per byte, so the result has exactly bytes.size() characters, filled in
    // place.
    QString result(bytes.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (char c : bytes)
        *out++ = decodeByte(static_cast<unsigned char>(c));
    return result;
}

std::optional<unsigned char> Cp1252::encodeChar(char32_t ch)
{
    // Code points 0x80..0x9F are not taken directly: they encode only where the table holds them.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<unsigned char>(ch);
    // Linear search of the 32 table entries; the index is the byte's offset from 0x80.
    for (std::size_t i = 0; i < upperControlsBlock.size(); ++i) {
        if (upperControlsBlock[i] == ch)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

qsizetype Cp1252::firstUnencodable(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate (half of a character outside the BMP) is never held.
        if (!encodeChar(text[i].unicode()))
            return i;
    }
    return -1;
}

std::optional<QByteArray> Cp1252::encode(QStringView text)
{
    // One byte per UTF-16 unit. Any unit that cannot be held, including each surrogate, ends the
    // loop with nothing, so no partial result is returned.
    QByteArray result(text.size(), Qt::Uninitialized);
    char *out = result.data();
    for (QChar ch : text) {
        const auto byte = encodeChar(ch.unicode());
        if (!byte)
            return std::nullopt;
        *out++ = static_cast<char>(*byte);
    }
    return result;
}

bool Cp1252::equalsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    // The fold table maps each byte to a single byte, so strings of different lengths can never
    // match.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace glossmere
