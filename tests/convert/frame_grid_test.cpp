// What a conversion writes, read back frame by frame with FFmpeg: exactly
// the frames of the n / 22 s grid over the source's length, each showing
// the source picture on screen at its time; and a source of non-square
// pixels shown in its display shape, padded or cropped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "convert/conversion_fixture.h"
#include "convert/source_files.h"
#include "mediagen/ffmpeg.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// The output's frames per second. Both the expected slot counts and the choice of source frame for
// each slot use it.
constexpr int saverRate = 22;
constexpr double worstPatternError = 24;  // of 255, as for the played videos

// Every frame of the converted video, as 800 x 600 X8R8G8B8 pictures.
std::vector<platform::sim::CapturedFrame> convertedFrames(const std::string& path) {
    // Stays empty when the file cannot be opened or decoded, so the caller's comparison fails
    // instead of the helper reporting an error.
    std::vector<platform::sim::CapturedFrame> frames;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return frames;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // No video stream or no matching decoder leaves codec, and then decoder, null; the condition
    // before the read loop tests for that.
    const AVCodec* codec = index < 0 ? nullptr : avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    SwsContext* scaler = nullptr;
    // One packet may yield no picture or several, because decoders hold pictures back to reorder
    // them, so this drains the decoder until it has none ready.
    auto receive = [&] {
        while (avcodec_receive_frame(decoder, picture) >= 0) {
            platform::sim::CapturedFrame frame;
            frame.width = picture->width;
            frame.height = picture->height;
            frame.bitsPerPixel = 32;
            frame.pixels.resize(size_t(frame.width) * frame.height * 4);
            // The size stays the same, so scaling only changes the pixel format. BGRA in memory is
            // X8R8G8B8 read as a little-endian word. The cached context is rebuilt only if a
            // picture's size or format changes.
            scaler = sws_getCachedContext(scaler, picture->width, picture->height, AVPixelFormat(picture->format),
                                          picture->width, picture->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                                          nullptr, nullptr);
            uint8_t* planes[1] = {frame.pixels.data()};
            const int pitch[1] = {frame.width * 4};
            sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, planes, pitch);
            frames.push_back(std::move(frame));
        }
    };
    // The short circuit keeps a null decoder out of the FFmpeg calls. The codec parameters must be
    // copied before the decoder is opened.
    if (decoder && avcodec_parameters_to_context(decoder, format->streams[index]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0) receive();
            av_packet_unref(packet);
        }
        // A null packet tells the decoder that the input has ended. Without it the pictures still
        // held back would be lost and the frame count would come out short.
        avcodec_send_packet(decoder, nullptr);
        receive();
    }
    // These calls accept null pointers, so the cleanup also serves the paths where no decoder or
    // scaler was made.
    sws_freeContext(scaler);
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return frames;
}

std::string converted(ConversionFixture& setup) { return setup.installedMedia() + "/screen0.dat"; }

struct GridCase {
    const char* name;
    const char* file;  // its extension picks the container, and so the time base
    const char* encoder;
    int fps;
    int frames;
};

class FrameGrid : public ::testing::TestWithParam<GridCase> {};

// Compares the numbers read from the converted frames with the list the grid predicts. The slot
// count rounds up, so a started slot counts: 50 frames at 25 fps give (50 * 22 + 24) / 25 = 44
// slots.
TEST_P(FrameGrid, TheConvertedVideoHasTheGridsFramesEachShowingThePictureThenOnScreen) {
    const GridCase& c = GetParam();
    ConversionFixture setup;
    SourceVideo source;
    source.encoder = c.encoder;
    source.width = 320;
    source.height = 240;
    source.fps = c.fps;
    // The cast avoids integer division; the length is chosen to give the wanted number of source
    // frames.
    source.seconds = double(c.frames) / c.fps;
    ASSERT_TRUE(writeSourceVideo(setup.root + "/" + c.file, source));
    const SetupRun run = setup.run(std::string("--video '") + setup.root + "/" + c.file + "'");
    ASSERT_EQ(run.code, 0) << run.err;

    const std::vector<platform::sim::CapturedFrame> frames = convertedFrames(converted(setup));
    // Slot n is n / 22 s; the source ends at frames / fps.
    const int slots = (c.frames * saverRate + c.fps - 1) / c.fps;
    std::vector<int> shown, expected;
    for (const auto& frame : frames) shown.push_back(frameNumberIn(frame, 0, 0, 800, 600));
    // Integer division picks the last source frame begun by the slot's time. At 25 fps slot 7
    // shows 175 / 22 = 7 and slot 8 shows 200 / 22 = 9, so frame 8 is skipped; at 11 fps each
    // frame fills two slots.
    for (int n = 0; n < slots; ++n) expected.push_back(n * c.fps / saverRate);
    // Comparing whole lists catches a missing, extra, repeated or unreadable frame (-1), and the
    // failure message prints both.
    EXPECT_EQ(shown, expected);
}

// Covers sources at, above and below the saver's rate. Matroska and WebM usually store times in
// whole milliseconds, so a picture at n / 22 s may be slightly off the grid there.
INSTANTIATE_TEST_SUITE_P(Sources, FrameGrid,
                         ::testing::Values(GridCase{"TwentyTwoAt22InMp4", "in.mp4", "libx264", 22, 22},
                                           GridCase{"TwentyTwoAt22InMkv", "in.mkv", "libx264", 22, 22},
                                           GridCase{"FortyFourAt22InWebm", "in.webm", "libvpx-vp9", 22, 44},
                                           GridCase{"FiftyAt25InMp4", "in.mp4", "libx264", 25, 50},
                                           GridCase{"ThirtyAt30InMkv", "in.mkv", "libx264", 30, 30},
                                           GridCase{"ElevenAt11InMp4", "in.mp4", "libx264", 11, 11}),
                         [](const auto& info) { return std::string(info.param.name); });

// PAL's 720 x 576 of pixels 64:45 wide is a 16:9 picture.
struct ShapeCase {
    const char* name;
    const char* fit;
    // The pattern fills just the part of the source that survives the fit, so that all of it can
    // be found on screen: (720 - 540) / 2 = 90 pixels are cropped from each side.
    int patternX, patternWidth;  // in the source's pixels, its whole height
    int shownX, shownY, shownWidth, shownHeight;
};

class NonSquarePixels : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(NonSquarePixels, ComeOutInTheirDisplayShape) {
    const ShapeCase& c = GetParam();
    ConversionFixture setup;
    SourceVideo source;
    source.width = 720;
    source.height = 576;
    // 720 * 64 / 45 = 1024, and 1024:576 is 16:9. Taken as square pixels the picture would be 5:4
    // and land in another rectangle.
    source.sarNum = 64;
    source.sarDen = 45;
    source.fps = 25;
    source.seconds = 1;
    source.patternX = c.patternX;
    source.patternY = 0;
    source.patternWidth = c.patternWidth;
    source.patternHeight = 576;
    ASSERT_TRUE(writeSourceVideo(setup.root + "/pal.mkv", source));
    const SetupRun run = setup.run(std::string("--video '") + setup.root + "/pal.mkv' --fit " + c.fit);
    ASSERT_EQ(run.code, 0) << run.err;

    const std::vector<platform::sim::CapturedFrame> frames = convertedFrames(converted(setup));
    // One second gives 22 slots. This has to be fatal because frames[0] is read below.
    ASSERT_EQ(frames.size(), 22u);
    for (size_t n = 0; n < frames.size(); ++n) {
        const int number = int(n) * 25 / saverRate;
        EXPECT_EQ(frameNumberIn(frames[n], c.shownX, c.shownY, c.shownWidth, c.shownHeight), number) << "frame " << n;
        // The number tells which source frame is shown; the error tells whether the pattern fills
        // the expected rectangle, and so whether the shape is right.
        EXPECT_LT(patternError(frames[n], number, c.shownX, c.shownY, c.shownWidth, c.shownHeight), worstPatternError)
            << "frame " << n;
    }
    // The bars of the padded picture are black.
    if (c.shownY > 0) {
        // Samples the middle of the top bar, at y = 37 for the padded case. The cropped case has
        // no bars and skips this.
        const platform::sim::PixelRgb bar = frames[0].rgb(400, c.shownY / 2);
        // The three channels together must stay below 72, a mean of 24 each, which leaves room for
        // coding noise.
        EXPECT_LT(bar.red + bar.green + bar.blue, 3 * 24);
    }
}

INSTANTIATE_TEST_SUITE_P(Fits, NonSquarePixels,
                         ::testing::Values(ShapeCase{"Padded", "pad", 0, 720, 0, 74, 800, 450},
                                           // 4:3 of 16:9 is the middle 540 of the 720 pixels.
                                           ShapeCase{"Cropped", "crop", 90, 540, 0, 0, 800, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
