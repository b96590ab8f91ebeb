/*
 * Opens an iconv converter from the page's CP name to UTF-32LE and feeds it each byte alone,
 * keeping a character only where one byte gives exactly one; a page iconv cannot open leaves every
 * entry empty.
 */
#include "codepageconverter.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace glossmere::CodePageConverter {

std::array<std::optional<char32_t>, 256> decodeEachByte(int page)
{
    std::array<std::optional<char32_t>, 256> table;
    const QByteArray name = "CP" + QByteArray::number(page);
    iconv_t converter = iconv_open("UTF-32LE", name.constData());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return table;
    for (int byte = 0; byte < 256; ++byte) {
        // The reset keeps any state left by one byte out of the next.
        iconv(converter, nullptr, nullptr, nullptr, nullptr); // from the initial state
        char in = static_cast<char>(byte);
        char *inPointer = &in;
        std::size_t inLeft = 1;
        char32_t out[4] = {};
        char *outPointer = reinterpret_cast<char *>(out);
        std::size_t outLeft = sizeof(out);
        // A byte the page leaves undefined fails here and stays empty.
        if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) ==
            static_cast<std::size_t>(-1))
            continue;
        // Pages with combining marks (1255, 1258) hold a base letter back
        // until they see what follows: flush it.
        iconv(converter, nullptr, nullptr, &outPointer, &outLeft);
        const std::size_t characters = (sizeof(out) - outLeft) / sizeof(char32_t);
        // A byte that gives no character or several stays empty.
        if (characters == 1)
            table[static_cast<std::size_t>(byte)] = out[0];
    }
    iconv_close(converter);
    return table;
}

} // namespace glossmere::CodePageConverter
