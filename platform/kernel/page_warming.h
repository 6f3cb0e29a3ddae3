// Readying the pages a pass over a frame is about to reach. After the wait
// between frames nothing of a frame's pages is left in the processor's
// translation caches, and a row-by-row pass would stall on each page's
// walk as it comes to it; a prefetch of one line a page, a few rows ahead,
// makes the walks while the pass works on the rows before. The lines are
// fetched for brief use only, to keep them out of the caches' way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline void warmPages(const void* start, size_t bytes) {
    constexpr uintptr_t page = 4096;
    const uintptr_t first = reinterpret_cast<uintptr_t>(start), end = first + bytes;
    __builtin_prefetch(start, 0, 0);
    for (uintptr_t at = (first + page) & ~(page - 1); at < end; at += page)
        __builtin_prefetch(reinterpret_cast<const void*>(at), 0, 0);
}

}  // namespace platform
