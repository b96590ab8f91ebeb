#include "memoryroom.h"

#include <windows.h>

namespace glossmere {

bool MemoryRoom::available(std::size_t bytes)
{
    if (bytes == 0)
        return true;
    // Committed memory is charged against the commit limit at once; the
    // pages are only made when touched, and nothing touches them.
    void *probe = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!probe)
        return false;
    ::VirtualFree(probe, 0, MEM_RELEASE);
    return true;
}

} // namespace glossmere
