// AVIStreamGetFrame hands out exactly the frame shown at each position: in
// order, across the loop's return to the start, after jumps, and in streams
// with B-frames stored plain or packed.
#include <gtest/gtest.h>

#include <random>

#include "media/media_test_helpers.h"
#include "support/media_fixtures.h"

namespace {

using media_test::StreamLayout;

// The rows vary how far a frame is from what it is decoded from. A gop of 600 is longer than the
// 30-frame stream, so a late jump cannot start from a nearby key frame. A single frame makes every
// wrap land on itself.
const StreamLayout layouts[] = {
    {"Plain", "numbered --frames 40 --gop 12", 40},
    {"BFrames", "numbered --frames 40 --gop 12 --bframes", 40},
    {"PackedBFrames", "numbered --frames 40 --gop 12 --packed", 40},
    {"OneKeyFrame", "numbered --frames 30 --gop 600 --bframes", 30},
    {"SingleFrame", "numbered --frames 1", 1},
    {"OddSizeXvid", "numbered --frames 20 --size 176x144 --tag XVID --bframes", 20},
};

class FrameExactness : public ::testing::TestWithParam<StreamLayout> {
protected:
    void SetUp() override {
        std::string file = mediaFixture(GetParam().fixture);
        // A fatal failure in SetUp also keeps the test body from running, so the tests can rely on
        // path.
        ASSERT_FALSE(file.empty());
        path = media_test::placeOnDrive(sim, file, "video.avi");
    }

    platform::sim::SimMachine sim;
    std::string path;
};

TEST_P(FrameExactness, OpensWithTheFileFrameCount) {
    media_test::OpenedStream video(path, streamtypeVIDEO);
    ASSERT_EQ(video.streamResult, 0);
    EXPECT_EQ(AVIStreamStart(video.stream), 0);
    EXPECT_EQ(AVIStreamLength(video.stream), GetParam().frames);
}

TEST_P(FrameExactness, LoopsInOrderAndWrapsToTheStart) {
    media_test::OpenedStream video(path, streamtypeVIDEO);
    ASSERT_EQ(video.streamResult, 0);
    PGETFRAME frames = AVIStreamGetFrameOpen(video.stream, nullptr);
    ASSERT_NE(frames, nullptr);
    const int n = GetParam().frames;
    // The player's order: start + 1 first, then on to the end and round again.
    std::vector<int> order;
    // For 40 frames each pass is 1, 2, ... 39, 0; for a single frame it is just 0. Three passes
    // through one decoder cross the return to the start repeatedly.
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < n; ++i) order.push_back((i + 1) % n);
    for (size_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(media_test::frameNumberOf(AVIStreamGetFrame(frames, order[i])), order[i]) << "step " << i;
    EXPECT_EQ(AVIStreamGetFrameClose(frames), 0);
}

TEST_P(FrameExactness, JumpsLandOnTheAskedFrame) {
    media_test::OpenedStream video(path, streamtypeVIDEO);
    ASSERT_EQ(video.streamResult, 0);
    PGETFRAME frames = AVIStreamGetFrameOpen(video.stream, nullptr);
    ASSERT_NE(frames, nullptr);
    const int n = GetParam().frames;
    // A fixed seed gives the same jumps on each run, so a failing step number can be reproduced.
    std::mt19937 random(7);
    // For 40 frames this is 39, 0, 20, 20, 19, 39, 1: both ends, the same frame twice, and one
    // step back.
    std::vector<int> order = {n - 1, 0, n / 2, n / 2, n / 2 - 1, n - 1, 1};
    for (int i = 0; i < 60; ++i) order.push_back(static_cast<int>(random() % n));
    for (size_t i = 0; i < order.size(); ++i) {
        // Needed for the single-frame stream, where n / 2 - 1 is -1 and the final 1 is past the
        // end; both become 0.
        int position = std::max(0, order[i]) % n;
        ASSERT_EQ(media_test::frameNumberOf(AVIStreamGetFrame(frames, position)), position) << "step " << i;
    }
    EXPECT_EQ(AVIStreamGetFrameClose(frames), 0);
}

TEST_P(FrameExactness, PositionsOutsideTheStreamGiveNoFrame) {
    media_test::OpenedStream video(path, streamtypeVIDEO);
    ASSERT_EQ(video.streamResult, 0);
    PGETFRAME frames = AVIStreamGetFrameOpen(video.stream, nullptr);
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(AVIStreamGetFrame(frames, -1), nullptr);
    // Positions start at 0, so the frame count itself is the first one past the end.
    EXPECT_EQ(AVIStreamGetFrame(frames, GetParam().frames), nullptr);
    // The two refused fetches must leave the decoder able to deliver a valid position.
    EXPECT_EQ(media_test::frameNumberOf(AVIStreamGetFrame(frames, 0)), 0);
    AVIStreamGetFrameClose(frames);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FrameExactness, ::testing::ValuesIn(layouts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
