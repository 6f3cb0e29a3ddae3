// Frame buffers on large pages: any size is usable whole and zeroed, the
// large ones start on a huge-page boundary, a buffer that grows across the
// threshold keeps what it held, and a large buffer freed gives back all
// that its allocation mapped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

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

// The process's mapped size, VmSize of /proc/self/status, in bytes.
size_t mappedBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return size_t(std::stoull(line.substr(7))) * 1024;
    ADD_FAILURE() << "no VmSize in /proc/self/status";
    return 0;
}

// The aligned run is cut out of a larger mapping: what lies before and
// after it must go at once, and the run itself with the free.
TEST(LargePageAllocator, AThousandAllocationsAndFreesLeaveTheMappedSizeWhereItStarted) {
    const size_t sizes[] = {size_t{1} << 20, 800 * 600 * 4, hugePage, hugePage + 1, 3 * hugePage + 12345};
    auto allocateAndFree = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const size_t bytes = sizes[size_t(i) % std::size(sizes)];
            auto* memory = static_cast<uint8_t*>(platform::allocateLargePages(bytes));
            ASSERT_NE(memory, nullptr) << bytes;
            memory[0] = 1;
            memory[bytes - 1] = 2;
            platform::freeLargePages(memory, bytes);
        }
    };
    allocateAndFree(int(std::size(sizes)));
    const size_t before = mappedBytes();
    allocateAndFree(1000);
    const size_t after = mappedBytes();
    EXPECT_LT(after, before + hugePage) << "mapped " << before << " bytes before, " << after << " after";
}

}  // namespace
