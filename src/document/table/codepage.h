#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace glossmere {

// The 8-bit code page FXT files are read and written in: one of the
// single-byte Windows code pages (874 Thai, 1250 Central European, 1251
// Cyrillic, 1252 Western, 1253 Greek, 1254 Turkish, 1255 Hebrew, 1256
// Arabic, 1257 Baltic, 1258 Vietnamese), the system's unless a program
// selects another at its start.
//
// Every page is byte-exact: all 256 bytes decode to a character of their
// own and encode back to the same byte, so every byte of a file survives
// opening and saving. A byte the page leaves undefined decodes to a
// character the page does not use: for 0x80..0x9F the C1 control of the
// same value, elsewhere the private-use character U+F700 + byte. Characters
// the page cannot hold are reported, never replaced by "?".
//
// The tables are not typed in: each is built at its first use from what the
// system's converter makes of each byte. Letter case is folded by the
// Unicode simple case folding of each byte's character, as a table of 256
// bytes, so that the key index hashes as fast as with a fixed table.
class CodePage
{
public:
    // The page numbers there are, in order.
    static const std::vector<int> &numbers();
    static bool isSupported(int number);
    // The script or region a page is for, as Windows names it ("Cyrillic"),
    // or an empty string for an unsupported number.
    static QString name(int number);

    // Makes number the page of everything that follows; an unsupported
    // number is ignored. Call before any table holds keys: keys are folded
    // by the page they were indexed under.
    static void select(int number);
    // The page in use: the selected one, else the system's.
    static int number();

    static QString decode(QByteArrayView bytes);
    static QChar decodeByte(unsigned char byte);

    // The encoded bytes, or nothing when some character cannot be held.
    static std::optional<QByteArray> encode(QStringView text);
    // Position of the first character that cannot be held, or -1.
    static qsizetype firstUnencodable(QStringView text);
    static std::optional<unsigned char> encodeChar(char32_t ch);

    // Case folding of the page's letters, to lower case.
    static unsigned char foldCase(unsigned char byte) { return current().fold[byte]; }
    // The same as a table, for loops over many bytes.
    static const std::array<unsigned char, 256> &foldTable() { return current().fold; }
    // Whether the page folds the bytes below 0x80 as ASCII does (A to Z to
    // a to z, the others to themselves), which code can do eight at a time.
    static bool foldsLikeAscii() { return current().foldsLikeAscii; }
    // Whether the bytes below 0x80 are the ASCII characters of the same
    // codes, both ways: then such bytes are their own encoding.
    static bool keepsAscii() { return current().keepsAscii; }
    static bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b);

private:
    struct Page
    {
        std::array<char16_t, 256> decode{};
        std::array<unsigned char, 256> fold{};
        bool foldsLikeAscii = false;
        bool keepsAscii = false;
        std::vector<std::uint16_t> encode; // by UTF-16 unit: the byte, or noByte
    };
    static constexpr std::uint16_t noByte = 0xFFFF;

    static const Page &current()
    {
        const Page *page = s_current.load(std::memory_order_acquire);
        return page ? *page : loadCurrent();
    }
    static const Page &loadCurrent();
    static const Page &page(int number);

    // The first use may come from several threads at once (a file read in
    // halves, while the window starts): the pages are built under a lock,
    // and a page once built is never changed or freed.
    inline static std::atomic<const Page *> s_current{nullptr};
    inline static std::atomic<int> s_number{0};
};

} // namespace glossmere
