#include "memoryadvice.h"

#include <cstdint>
#include <sys/mman.h>

namespace glossmere {

void MemoryAdvice::preferHugePages(void *data, std::size_t size)
{
    // Every whole huge page inside the block: one that reached past it
    // would make memory resident that the block does not fill. A block of
    // a few megabytes holds one or two (a key index of a million keys is
    // 6.7 MB, which without them costs a TLB miss at each lookup).
    constexpr std::uintptr_t hugePage = 2u << 20;
    if (!data || size < hugePage)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(hugePage - 1);
    if (end > begin) {
        // Only a hint: without huge pages the memory works as before.
        (void)::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    }
}

} // namespace glossmere
