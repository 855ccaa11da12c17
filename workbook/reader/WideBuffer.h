#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

// An allocator whose resize leaves new elements of a trivial type as they are instead of
// zero-filling them, for a buffer that is written over right after it grows: the zero-fill
// would be a pass over all of it for nothing.
template <typename T> class UnfilledAllocator : public std::allocator<T> {
public:
    template <typename U> struct rebind { using other = UnfilledAllocator<U>; };

    UnfilledAllocator() = default;
    template <typename U> UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}

    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// UTF-16 text that grows without being zero-filled first.
using WideBuffer = std::vector<char16_t, UnfilledAllocator<char16_t>>;
