#pragma once

#include <cstddef>

namespace glossmere {

// Hints to the system about how memory will be used.
class MemoryAdvice
{
public:
    // The memory at [data, data + size), not touched yet, will be filled
    // whole: back it with huge pages where the system offers them, so that
    // filling it costs a fault every 2 MiB rather than every 4 KiB, and
    // reading it at random misses the TLB less. Only whole huge pages inside
    // the block are asked for; does nothing for blocks that hold none or
    // where there are no huge pages.
    static void preferHugePages(void *data, std::size_t size);
};

} // namespace glossmere
