#include "memoryroom.h"

#include <sys/mman.h>

namespace glossmere {

bool MemoryRoom::available(std::size_t bytes)
{
    if (bytes == 0)
        return true;
    // A writable private mapping counts against the address-space limit
    // (ulimit -v) and, where the system accounts memory strictly, against
    // the commit limit; nothing is touched, so no page is ever used.
    void *probe =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    ::munmap(probe, bytes);
    return true;
}

} // namespace glossmere
