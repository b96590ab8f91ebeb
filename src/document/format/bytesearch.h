#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace glossmere {

// Finds the first of some bytes in a stretch of text, eight bytes a step.
// For the short stretches of a line (its key, the rest of it up to its
// break), where a call of memchr for each byte costs more than the search.
class ByteSearch
{
public:
    // The first byte at or after from that is one of Bytes, or end.
    template <char... Bytes> static const char *first(const char *from, const char *end);

private:
    static constexpr std::uint64_t ones = 0x0101010101010101ull;
    static constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;

    // The high bit of every zero byte of x, and no other bit: no sum passes
    // into the next byte, so no other byte is marked.
    static std::uint64_t zeroBytes(std::uint64_t x) { return ~(((x & low7) + low7) | x | low7); }
};

template <char... Bytes> const char *ByteSearch::first(const char *from, const char *end)
{
    const char *at = from;
    for (; end - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        // A byte equal to one of Bytes is a zero byte of the word XORed with it.
        const std::uint64_t found =
            (zeroBytes(word ^ (static_cast<unsigned char>(Bytes) * ones)) | ...);
        if (found != 0) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(found)
                                                                       : std::countl_zero(found);
            return at + bit / 8;
        }
    }
    while (at < end && ((*at != Bytes) && ...))
        ++at;
    return at;
}

} // namespace glossmere
