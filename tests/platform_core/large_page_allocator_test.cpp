// Frame buffers on large pages: any size is usable whole and zeroed, the
// large ones start on a huge-page boundary, and a buffer that grows across
// the threshold keeps what it held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "kernel/large_page_allocator.h"

namespace {

constexpr size_t hugePage = size_t{2} << 20;

TEST(LargePageAllocator, GivesWholeZeroedBuffersAlignedWhenLarge) {
    const struct {
        size_t bytes;
        bool large;
    } cases[] = {{1, false}, {4096, false}, {(1u << 20) - 1, false}, {1u << 20, true},
                 {800 * 600 * 4, true}, {hugePage, true}, {hugePage + 1, true}, {3 * hugePage + 12345, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        platform::FrameBytes bytes(c.bytes);
        EXPECT_EQ(bytes.front(), 0);
        EXPECT_EQ(bytes.back(), 0);
        bytes.front() = 1;
        bytes.back() = 2;  // the last byte is ours: nothing was trimmed off the end
        const bool aligned = reinterpret_cast<uintptr_t>(bytes.data()) % hugePage == 0;
        if (c.large) {
            EXPECT_TRUE(aligned);
        }
    }
}

TEST(LargePageAllocator, KeepsTheContentsAcrossTheThreshold) {
    platform::FrameBytes bytes;
    for (size_t size : {size_t{1000}, size_t{3} << 20, size_t{5} << 20, size_t{2000}}) {
        const size_t kept = std::min(bytes.size(), size);
        bytes.resize(size, 7);
        for (size_t i = 0; i < kept; i += 997) ASSERT_EQ(bytes[i], 7) << size;
        bytes.shrink_to_fit();
    }
}

}  // namespace
