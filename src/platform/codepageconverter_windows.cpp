/*
 * Asks MultiByteToWideChar for each byte alone and keeps it only when it gives one UTF-16 unit; a
 * byte that fails or gives two units stays empty.
 */
#include "codepageconverter.h"

#include <windows.h>

namespace glossmere::CodePageConverter {

std::array<std::optional<char32_t>, 256> decodeEachByte(int page)
{
    std::array<std::optional<char32_t>, 256> table;
    for (int byte = 0; byte < 256; ++byte) {
        const char in = static_cast<char>(byte);
        wchar_t out[2] = {};
        // MB_ERR_INVALID_CHARS: an undefined byte fails instead of becoming
        // a default character.
        const int written =
            MultiByteToWideChar(static_cast<UINT>(page), MB_ERR_INVALID_CHARS, &in, 1, out, 2);
        if (written == 1)
            table[static_cast<std::size_t>(byte)] = static_cast<char32_t>(out[0]);
    }
    return table;
}

} // namespace glossmere::CodePageConverter
