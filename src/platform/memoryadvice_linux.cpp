#include "memoryadvice.h"

#include <cstdint>
#include <sys/mman.h>

namespace glossmere {

void MemoryAdvice::preferHugePages(void *data, std::size_t size)
{
    constexpr std::uintptr_t hugePage = 2u << 20;
    if (!data || size < 4 * hugePage)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(hugePage - 1);
    if (end > begin) {
        // Only a hint: without huge pages the memory works as before.
        (void)::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    }
}

} // namespace glossmere
