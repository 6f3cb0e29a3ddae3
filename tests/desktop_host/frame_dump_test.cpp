// Saving desktop frames as PNG files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "desktop/diagnostics/frame_dump.h"
#include "sim/sim_machine.h"

namespace {

// Follows a frame dump from its setting string to the files on disk. One table feeds strings to
// parseFrameDump and compares the folder and interval it finds. The other tests build tiny frames
// in memory and save them under the simulated machine's drive folder, through writePng directly or
// through a FrameDumper that counts frames. They then judge the result from outside: by decoding
// the PNG with libavcodec, by listing the folder, or by reading what was printed to stderr.
struct ParseCase {
    const char* value;
    bool valid;
    const char* folder;
    int every;
};

class ParseFrameDumpTest : public ::testing::TestWithParam<ParseCase> {};

// A refused value ends the test after the first check, so the folder and interval in its table row
// are never compared.
TEST_P(ParseFrameDumpTest, FolderAndInterval) {
    const auto settings = platform::desktop::parseFrameDump(GetParam().value);
    ASSERT_EQ(settings.has_value(), GetParam().valid);
    if (!settings) return;
    EXPECT_EQ(settings->folder, GetParam().folder);
    EXPECT_EQ(settings->every, GetParam().every);
}

// A suffix counts as an interval when it is a number: "/tmp/frames:100" gives 100. Zero is
// stripped from the folder too but falls back to 25, the interval used when none is given.
// "/tmp/a:b" keeps its colon as part of the folder name, and ":5" is refused because no folder is
// left.
INSTANTIATE_TEST_SUITE_P(Values, ParseFrameDumpTest,
                         ::testing::Values(ParseCase{nullptr, false, "", 0}, ParseCase{"", false, "", 0},
                                           ParseCase{"/tmp/frames", true, "/tmp/frames", 25},
                                           ParseCase{"/tmp/frames:1", true, "/tmp/frames", 1},
                                           ParseCase{"/tmp/frames:100", true, "/tmp/frames", 100},
                                           ParseCase{"/tmp/frames:0", true, "/tmp/frames", 25},
                                           ParseCase{"/tmp/a:b", true, "/tmp/a:b", 25},
                                           ParseCase{":5", false, "", 0}));

// Decodes a PNG file back to RGB24 rows.
std::vector<uint8_t> decodePng(const std::string& path, int& width, int& height) {
    // A file that is missing or does not decode gives an empty result and leaves width and height
    // as the caller set them.
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    std::vector<uint8_t> rgb;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PNG);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (avcodec_open2(context, codec, nullptr) == 0) {
        packet->data = bytes.data();
        packet->size = static_cast<int>(bytes.size());
        // Other pixel formats are turned down here, since the copy below counts three bytes to a
        // pixel.
        if (avcodec_send_packet(context, packet) == 0 && avcodec_receive_frame(context, frame) == 0 &&
            frame->format == AV_PIX_FMT_RGB24) {
            width = frame->width;
            height = frame->height;
            // Rows are copied one at a time because linesize may exceed width * 3; a row two
            // pixels wide contributes 6 bytes and its padding is dropped.
            for (int y = 0; y < height; ++y)
                rgb.insert(rgb.end(), frame->data[0] + y * frame->linesize[0],
                           frame->data[0] + y * frame->linesize[0] + width * 3);
        }
    }
    // The packet merely borrows the vector's memory, so the pointer is cleared before the packet
    // is freed and the vector stays the one owner.
    packet->data = nullptr;
    packet->size = 0;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return rgb;
}

class FrameDumpTest : public ::testing::Test {
protected:
    std::string folder() { return sim.driveFolder() + "/frames"; }
    platform::sim::SimMachine sim;
};

TEST_F(FrameDumpTest, PngHoldsTheFramesColoursAtBothDepths) {
    // Red, green, blue and white at full strength, in 5-6-5 bits and in 0xRRGGBB. A full five-bit
    // channel has to come back as 255; a plain shift of 31 by three would give 248.
    const uint16_t pixels16[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const uint32_t pixels32[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int bits : {16, 32}) {
        SCOPED_TRACE(bits);
        platform::FrameView view;
        view.width = 2;
        view.height = 2;
        view.bitsPerPixel = bits;
        // Pitch is in bytes: 4 for two 16-bit pixels, 8 for two 32-bit ones.
        view.pitch = bits / 8 * 2;
        view.pixels = bits == 16 ? reinterpret_cast<const uint8_t*>(pixels16) : reinterpret_cast<const uint8_t*>(pixels32);
        const std::string path = sim.driveFolder() + "/frame" + std::to_string(bits) + ".png";
        ASSERT_TRUE(platform::desktop::writePng(path, view));
        int width = 0, height = 0;
        const std::vector<uint8_t> rgb = decodePng(path, width, height);
        ASSERT_EQ(width, 2);
        ASSERT_EQ(height, 2);
        // Four different colours also reveal swapped channels or rows: red and green must be the
        // top row, blue and white the bottom one.
        EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));
    }
}

// Counting starts at 1, so with an interval of 3 the seven frames leave files 3 and 6, while the
// seventh is counted but not saved.
TEST_F(FrameDumpTest, EveryNthFrameIsSavedUnderItsNumber) {
    platform::desktop::FrameDumper dumper({folder(), 3});
    const uint32_t pixel = 0x123456;
    platform::FrameView view{1, 1, 32, 4, reinterpret_cast<const uint8_t*>(&pixel)};
    for (int i = 0; i < 7; ++i) dumper.frame(view);
    EXPECT_EQ(dumper.count(), 7u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) names.push_back(entry.path().filename());
    // Directory order is unspecified; the zero-padded numbers make name order frame order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000003.png", "frame-000006.png"}));
}

// The dump folder is placed beneath a regular file, so it cannot be created whatever rights the
// test runs with.
TEST_F(FrameDumpTest, UnwritableFolderIsReportedOnceAndNothingCrashes) {
    const std::string blocker = sim.driveFolder() + "/file";
    // The temporary stream closes at the end of this statement, so the file is there before the
    // dumper is built.
    std::ofstream(blocker) << "x";
    platform::desktop::FrameDumper dumper({blocker + "/frames", 1});
    const uint32_t pixel = 0;
    platform::FrameView view{1, 1, 32, 4, reinterpret_cast<const uint8_t*>(&pixel)};
    ::testing::internal::CaptureStderr();
    // With an interval of 1 all three frames are due for saving, yet the message may name the
    // first and not the second.
    for (int i = 0; i < 3; ++i) dumper.frame(view);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("frame-000001.png"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("frame-000002.png"), std::string::npos) << errors;
}

TEST_F(FrameDumpTest, BadFramesAreNotWritten) {
    platform::FrameView empty;
    EXPECT_FALSE(platform::desktop::writePng(sim.driveFolder() + "/bad.png", empty));
    EXPECT_FALSE(std::filesystem::exists(sim.driveFolder() + "/bad.png"));
}

}  // namespace
