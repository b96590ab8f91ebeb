#include "memoryadvice.h"

namespace glossmere {

void MemoryAdvice::preferHugePages(void *, std::size_t)
{
    // No such hint here.
}

} // namespace glossmere
