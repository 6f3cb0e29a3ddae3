// The return to the start hands over to a decoding primed on a worker
// thread: frames stay exact however often and however soon the start comes
// back, the sim clock sees only the caller's fetches, and closing (or losing
// the machine) while the worker primes is safe.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "media/avi_object_counts.h"
#include "media/media_test_helpers.h"
#include "media/media_timing.h"
#include "support/media_fixtures.h"

namespace {

using media_test::StreamLayout;

// Priming decodes one picture for a plain stream, two or more when the first
// frame waits for the reference after it.
const StreamLayout layouts[] = {
    {"Plain", "numbered --frames 40 --gop 12", 40},
    {"BFrames", "numbered --frames 40 --gop 12 --bframes", 40},
    {"PackedBFrames", "numbered --frames 40 --gop 12 --packed", 40},
    {"OneKeyFrame", "numbered --frames 30 --gop 600 --bframes", 30},
    {"TwoFrames", "numbered --frames 2 --bframes", 2},
};

// The player's order: start + 1 first, on to the end, and round again.
std::vector<int> loops(int frames, int count) {
    std::vector<int> order;
    for (int pass = 0; pass < count; ++pass)
        for (int i = 1; i <= frames; ++i) order.push_back(i % frames);
    return order;
}

struct Order {
    const char* name;
    std::vector<int> (*make)(int frames);
};

const Order orders[] = {
    {"ManyLoops", [](int n) { return loops(n, 6); }},
    // The start comes back right after a swap, while the worker may still be
    // priming: the swap has to wait for it.
    {"BackToBackReturns",
     [](int n) {
         std::vector<int> order = {1, 0, 1 % n, 0, 0, 1 % n, 2 % n, 0};
         for (int i = 0; i < 4; ++i) order.push_back(0), order.push_back(1 % n);
         std::vector<int> rest = loops(n, 2);
         order.insert(order.end(), rest.begin(), rest.end());
         return order;
     }},
    // Jumps between loops, and a return to the start from the middle.
    {"JumpsAroundTheSeam",
     [](int n) {
         std::vector<int> order = loops(n, 1);
         for (int i = n / 2; i < n; ++i) order.push_back(i);
         for (int i = 0; i < n / 2; ++i) order.push_back(i);
         order.push_back(0);
         order.push_back(n - 1);
         order.push_back(0);
         std::vector<int> rest = loops(n, 2);
         order.insert(order.end(), rest.begin(), rest.end());
         return order;
     }},
};

class LoopSeam : public ::testing::TestWithParam<std::tuple<StreamLayout, Order>> {
protected:
    void SetUp() override {
        std::string file = mediaFixture(std::get<0>(GetParam()).fixture);
        ASSERT_FALSE(file.empty());
        path = media_test::placeOnDrive(sim, file, "video.avi");
    }

    platform::sim::SimMachine sim;
    std::string path;
};

TEST_P(LoopSeam, EveryFetchShowsTheAskedFrame) {
    media_test::OpenedStream video(path, streamtypeVIDEO);
    ASSERT_EQ(video.streamResult, 0);
    PGETFRAME frames = AVIStreamGetFrameOpen(video.stream, nullptr);
    ASSERT_NE(frames, nullptr);
    std::vector<int> order = std::get<1>(GetParam()).make(std::get<0>(GetParam()).frames);
    for (size_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(media_test::frameNumberOf(AVIStreamGetFrame(frames, order[i])), order[i]) << "step " << i;
    EXPECT_EQ(AVIStreamGetFrameClose(frames), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopSeam, ::testing::Combine(::testing::ValuesIn(layouts), ::testing::ValuesIn(orders)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

class SeamWorker : public ::testing::Test {
protected:
    void SetUp() override {
        std::string file = mediaFixture("numbered --frames 12 --gop 600 --bframes");
        ASSERT_FALSE(file.empty());
        path = media_test::placeOnDrive(sim, file, "video.avi");
    }

    platform::sim::SimMachine sim;
    std::string path;
};

TEST_F(SeamWorker, TheSimClockSeesOnlyTheCallersFetches) {
    media_test::OpenedStream video(path, streamtypeVIDEO);
    PGETFRAME frames = AVIStreamGetFrameOpen(video.stream, nullptr);
    ASSERT_NE(frames, nullptr);
    auto& timing = sim.machine().service<platform::MediaTiming>();
    std::vector<long> asked;
    timing.onDecode = [&](long position) { asked.push_back(position); };
    timing.decodeCostMs = 20;
    uint32_t before = timeGetTime();
    std::vector<int> order = loops(12, 3);
    for (int position : order) AVIStreamGetFrame(frames, position);
    EXPECT_EQ(timeGetTime() - before, 20u * order.size());
    EXPECT_EQ(asked, std::vector<long>(order.begin(), order.end()));
    AVIStreamGetFrameClose(frames);
}

// Each open starts priming at once, and each return to the start primes
// again: close lands on a running worker in some of the rounds.
TEST_F(SeamWorker, ClosingWhileTheWorkerPrimesIsSafe) {
    media_test::OpenedStream video(path, streamtypeVIDEO);
    ASSERT_EQ(video.streamResult, 0);
    for (int round = 0; round < 20; ++round) {
        PGETFRAME frames = AVIStreamGetFrameOpen(video.stream, nullptr);
        ASSERT_NE(frames, nullptr);
        if (round % 2 == 1) {
            for (int position : loops(12, 1)) AVIStreamGetFrame(frames, position);
        }
        EXPECT_EQ(AVIStreamGetFrameClose(frames), 0);
    }
    EXPECT_EQ(platform::aviObjectCounts().frameDecoders, 0u);
}

// A frame decoder left open goes with its machine, worker and all; the
// sanitizers catch a thread or a context that outlives it.
TEST(SeamWorkerTeardown, TheMachineCanGoWhileTheWorkerPrimes) {
    std::string file = mediaFixture("numbered --frames 12 --gop 600 --bframes");
    ASSERT_FALSE(file.empty());
    auto sim = std::make_unique<platform::sim::SimMachine>();
    {
        media_test::OpenedStream video(media_test::placeOnDrive(*sim, file, "video.avi"), streamtypeVIDEO);
        PGETFRAME frames = AVIStreamGetFrameOpen(video.stream, nullptr);
        ASSERT_NE(frames, nullptr);
        for (int position : loops(12, 1)) ASSERT_EQ(media_test::frameNumberOf(AVIStreamGetFrame(frames, position)), position);
    }
    EXPECT_EQ(platform::aviObjectCounts().frameDecoders, 1u);
    sim.reset();
}

}  // namespace
