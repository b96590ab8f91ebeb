#pragma once

#include <cstddef>

namespace glossmere {

// Whether the process could take more memory now. The toolkit underneath
// the editor does not survive a failed allocation everywhere (some of its
// allocations are never checked, some end the program), so a step that
// needs much memory asks first and fails cleanly while there is still room
// for the toolkit to go on.
class MemoryRoom
{
public:
    // Whether bytes more could be allocated: the system is asked for them,
    // none of them touched, and they are given back at once.
    static bool available(std::size_t bytes);
};

} // namespace glossmere
