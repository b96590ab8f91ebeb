#pragma once

#include <array>
#include <optional>

namespace glossmere {

namespace CodePageConverter {

// What the system's converter makes of each byte of the 8-bit Windows code
// page number (1252, 1251, 874, ...), taken one byte at a time: the
// character, or nothing for a byte the page leaves undefined (or when the
// system has no converter for the page). glibc's iconv on Unix,
// MultiByteToWideChar on Windows.
std::array<std::optional<char32_t>, 256> decodeEachByte(int page);

} // namespace CodePageConverter
} // namespace glossmere
