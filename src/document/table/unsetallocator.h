#pragma once

#include <memory>
#include <new>
#include <utility>

namespace glossmere {

// An allocator that leaves what a list grows by unset, so that a list that
// is to be filled whole is not written twice, and memory that is never
// written never becomes the process's.
template <typename T> struct UnsetAllocator : std::allocator<T>
{
    template <typename U> struct rebind
    {
        using other = UnsetAllocator<U>;
    };
    template <typename U> void construct(U *at) noexcept { ::new (static_cast<void *>(at)) U; }
    template <typename U, typename... Arguments> void construct(U *at, Arguments &&...arguments)
    {
        ::new (static_cast<void *>(at)) U(std::forward<Arguments>(arguments)...);
    }
};

} // namespace glossmere
