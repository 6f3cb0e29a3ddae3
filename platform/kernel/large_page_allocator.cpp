#include "kernel/large_page_allocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {
constexpr size_t largeBuffer = size_t{1} << 20;
constexpr size_t hugePage = size_t{2} << 20;

size_t wholePages(size_t bytes) { return (bytes + hugePage - 1) / hugePage * hugePage; }
}  // namespace

// The mapping is made a page larger, then trimmed to an aligned run of
// whole huge pages.
void* allocateLargePages(size_t bytes) {
    if (bytes < largeBuffer) return std::malloc(bytes ? bytes : 1);
    const size_t length = wholePages(bytes);
    void* mapped = mmap(nullptr, length + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + hugePage - 1) & ~(hugePage - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const uintptr_t end = start + length + hugePage;
    if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    void* memory = reinterpret_cast<void*>(aligned);
    madvise(memory, length, MADV_HUGEPAGE);  // a hint: without it the pages are ordinary
    return memory;
}

void freeLargePages(void* memory, size_t bytes) {
    if (!memory) return;
    if (bytes < largeBuffer) {
        std::free(memory);
        return;
    }
    munmap(memory, wholePages(bytes));
}

}  // namespace platform
