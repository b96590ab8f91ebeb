#include "memoryadvice.h"

void MemoryAdvice::preferHugePages(void *, std::size_t)
{
    // No such hint here.
}
