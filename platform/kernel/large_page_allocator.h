// An allocator for the pixel buffers that every frame passes through (the
// flip chain's surfaces, the decoded frame's DIB, the display's copies):
// a buffer of a megabyte or more gets whole 2 MB pages of its own, asked
// for as transparent huge pages. A frame's pass then walks one or two
// translation entries instead of hundreds; after the wait between frames
// those walks, not the arithmetic, were what each pass cost. Where the
// system gives no huge pages the memory is ordinary, and smaller buffers
// come from the heap as usual.
//
// Contract: as std::allocator; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace platform {

void* allocateLargePages(size_t bytes);  // null when out of memory
void freeLargePages(void* memory, size_t bytes);

template <class T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) {}

    T* allocate(size_t count) {
        if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        void* memory = allocateLargePages(count * sizeof(T));
        if (!memory) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t count) { freeLargePages(memory, count * sizeof(T)); }

    template <class U>
    bool operator==(const LargePageAllocator<U>&) const { return true; }
};

// Bytes of a frame, on large pages.
using FrameBytes = std::vector<uint8_t, LargePageAllocator<uint8_t>>;

}  // namespace platform
