// The decoded frame's layout, and the sim hook that makes decoding take time.
#include <gtest/gtest.h>

#include "media/media_test_helpers.h"
#include "media/media_timing.h"
#include "support/media_fixtures.h"

namespace {

struct SizeCase {
    const char* name;
    const char* fixture;
    LONG width, height;
};

// Only the 178 width needs row padding: 178 * 3 = 534 bytes, which rounds up to 536. The rows of
// 2400 and 960 bytes already end on a four-byte boundary, so they would pass even if padding were
// forgotten.
const SizeCase sizes[] = {
    {"Shipped800x600", "numbered --frames 3 --size 800x600", 800, 600},
    {"Small320x240", "numbered --frames 3 --size 320x240", 320, 240},
    {"RowsNeedPadding", "numbered --frames 3 --size 178x100", 178, 100},
};

class DecodedFrame : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DecodedFrame, IsAPackedBottomUp24BitDibOfTheVideoSize) {
    // Declared first so that it is destroyed last, after the stream opened below.
    platform::sim::SimMachine sim;
    std::string file = mediaFixture(GetParam().fixture);
    ASSERT_FALSE(file.empty());
    media_test::OpenedStream video(media_test::placeOnDrive(sim, file, "video.avi"), streamtypeVIDEO);
    ASSERT_EQ(video.streamResult, 0);
    PGETFRAME frames = AVIStreamGetFrameOpen(video.stream, nullptr);
    ASSERT_NE(frames, nullptr);
    // The returned memory belongs to the frame decoder, so every check on it has to come before
    // AVIStreamGetFrameClose.
    auto* header = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, 1));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biWidth, GetParam().width);
    EXPECT_EQ(header->biHeight, GetParam().height);  // positive: bottom-up
    EXPECT_EQ(header->biPlanes, 1);
    EXPECT_EQ(header->biBitCount, 24);
    EXPECT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
    // Adding 3 and clearing the low two bits rounds up to a multiple of four: 534 becomes 537,
    // then 536, so 100 rows take 53600 bytes.
    DWORD stride = (static_cast<DWORD>(GetParam().width) * 3 + 3) & ~3u;
    EXPECT_EQ(header->biSizeImage, stride * static_cast<DWORD>(GetParam().height));
    EXPECT_EQ(header->biClrUsed, 0u);
    EXPECT_EQ(media_test::frameNumberOf(header), 1);
    AVIStreamGetFrameClose(frames);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DecodedFrame, ::testing::ValuesIn(sizes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodedFrame, TheShippedSizeIsTheFrameBufferLayout) {
    platform::sim::SimMachine sim;
    std::string file = mediaFixture("numbered --frames 2 --size 800x600");
    ASSERT_FALSE(file.empty());
    media_test::OpenedStream video(media_test::placeOnDrive(sim, file, "video.avi"), streamtypeVIDEO);
    PGETFRAME frames = AVIStreamGetFrameOpen(video.stream, nullptr);
    ASSERT_NE(frames, nullptr);
    auto* header = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, 0));
    ASSERT_NE(header, nullptr);
    // 800 * 3 = 2400 bytes a row without padding, times 600 rows gives 1440000, after a 40-byte
    // header.
    EXPECT_EQ(header->biSize + header->biSizeImage, 40u + 1440000u);
    AVIStreamGetFrameClose(frames);
}

TEST(DecodeTiming, EachFetchTakesTheSetCostOnTheSimClock) {
    platform::sim::SimMachine sim;
    std::string file = mediaFixture("numbered --frames 5");
    ASSERT_FALSE(file.empty());
    media_test::OpenedStream video(media_test::placeOnDrive(sim, file, "video.avi"), streamtypeVIDEO);
    PGETFRAME frames = AVIStreamGetFrameOpen(video.stream, nullptr);
    ASSERT_NE(frames, nullptr);
    auto& timing = sim.machine().service<platform::MediaTiming>();
    std::vector<long> asked;
    timing.onDecode = [&](long position) { asked.push_back(position); };
    // The sim clock moves only by what is charged to it, so the checks below can ask for exact
    // times instead of a range.
    uint32_t before = timeGetTime();
    AVIStreamGetFrame(frames, 1);
    EXPECT_EQ(timeGetTime(), before) << "no cost unless one is set";
    timing.decodeCostMs = 30;
    AVIStreamGetFrame(frames, 2);
    AVIStreamGetFrame(frames, 3);
    // Two fetches at 30 ms each; the earlier fetch of frame 1 added nothing.
    EXPECT_EQ(timeGetTime() - before, 60u);
    // Position 1 is in the list too: the hook runs for a fetch that costs no time.
    EXPECT_EQ(asked, (std::vector<long>{1, 2, 3}));
    AVIStreamGetFrameClose(frames);
}

}  // namespace
