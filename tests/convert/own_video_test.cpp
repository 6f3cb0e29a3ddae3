// mireval-setup --video: a user's video of each kind converted, installed and
// played by the real WinMain on the sim host. The pictures are the source's
// frames, each where the fit puts it, at the rate that keeps the source's
// speed; the sound is the source's tone (or silence).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "convert/conversion_fixture.h"
#include "convert/source_files.h"

namespace {

constexpr int saverRate = 22;
constexpr double worstPatternError = 24;  // of 255: coding loss and the logo in its corner

struct Rect {
    int x, y, width, height;
};

struct PlayCase {
    const char* name;
    const char* file;  // its extension picks the container
    SourceVideo video;
    const char* options;  // more setup options
    Rect shown;           // where the pattern lands on the 800 x 600 screen
    double toneHz;        // 0: silence
    SourceSound sound{};  // with --sound
};

SourceVideo video(const char* encoder, int width, int height, int fps, const char* audio = "") {
    SourceVideo v;
    v.encoder = encoder;
    v.width = width;
    v.height = height;
    v.fps = fps;
    v.audioEncoder = audio;
    return v;
}

SourceVideo withPattern(SourceVideo v, int x, int y, int width, int height) {
    v.patternX = x, v.patternY = y, v.patternWidth = width, v.patternHeight = height;
    return v;
}

const PlayCase playCases[] = {
    {"H264WithAacPadded", "in.mp4", video("libx264", 640, 360, 25, "aac"), "", {0, 74, 800, 450}, 440},
    {"Vp9WithoutSound", "in.webm", video("libvpx-vp9", 320, 240, 25), "", {0, 0, 800, 600}, 0},
    {"PortraitPadded", "in.mp4", video("libx264", 360, 640, 30), "--fit pad", {230, 0, 338, 600}, 0},
    {"PortraitCropped", "in.mkv", withPattern(video("libx264", 360, 640, 30), 0, 184, 360, 270), "--fit crop",
     {0, 0, 800, 600}, 0},
    {"WideCropped", "in.mp4", withPattern(video("libx264", 640, 360, 25, "aac"), 80, 0, 480, 360), "--fit crop",
     {0, 0, 800, 600}, 440},
    {"SixtyFramesASecond", "in.mkv", video("libx264", 640, 480, 60), "", {0, 0, 800, 600}, 0},
    {"SeparateSound", "in.mp4", video("libx264", 640, 480, 25, "aac"), "--sound", {0, 0, 800, 600}, 660,
     SourceSound{"flac", 3, 660}},
};

void PrintTo(const PlayCase& c, std::ostream* out) { *out << c.name; }

class OwnVideo : public ::testing::TestWithParam<PlayCase> {};

// The source frame that output slot n shows: the one on screen at n / 22 s.
int sourceFrameOf(int slot, int fps) { return static_cast<int>(std::floor(slot * double(fps) / saverRate + 1e-9)); }

TEST_P(OwnVideo, PlaysTheSourcesFramesAtItsSpeedWithItsSound) {
    const PlayCase& c = GetParam();
    ConversionFixture setup;
    const std::string source = setup.root + "/" + c.file;
    ASSERT_TRUE(writeSourceVideo(source, c.video));
    std::string options = c.options;
    if (options == "--sound") {
        ASSERT_TRUE(writeSourceSound(setup.root + "/tone.flac", c.sound));
        options += " '" + setup.root + "/tone.flac'";
    }
    const SetupRun run = setup.run("--video '" + source + "' " + options);
    ASSERT_EQ(run.code, 0) << run.err;

    const Played played = playInstalledMedia(setup.installedMedia(), 40);
    EXPECT_EQ(played.code, 0);
    ASSERT_GE(played.frames.size(), 30u);
    std::vector<int> numbers;
    for (const auto& frame : played.frames)
        numbers.push_back(frameNumberIn(frame, c.shown.x, c.shown.y, c.shown.width, c.shown.height));
    const size_t readable = std::count_if(numbers.begin(), numbers.end(), [](int n) { return n >= 0; });
    EXPECT_GE(readable, numbers.size() * 9 / 10) << "frames that show a source frame";

    // The first presented frame is some slot n0 (the saver starts at slot 1).
    int matchedStart = -1;
    for (int n0 = 0; n0 <= 3 && matchedStart < 0; ++n0) {
        bool all = true;
        for (size_t j = 0; j < numbers.size() && all; ++j)
            all = numbers[j] < 0 || numbers[j] == sourceFrameOf(n0 + static_cast<int>(j), c.video.fps);
        if (all) matchedStart = n0;
    }
    EXPECT_GE(matchedStart, 0) << "frame numbers shown: " << ::testing::PrintToString(numbers);
    for (size_t j = 0; j < numbers.size(); ++j) {
        if (numbers[j] < 0) continue;
        EXPECT_LT(patternError(played.frames[j], numbers[j], c.shown.x, c.shown.y, c.shown.width, c.shown.height),
                  worstPatternError)
            << "frame " << j;
    }

    ASSERT_GT(played.heard.size(), 44100u) << "a second of sound heard";
    if (c.toneHz > 0) {
        EXPECT_NEAR(dominantFrequency(played.heard, 44100), c.toneHz, 3);
    } else {
        const auto loudest = std::max_element(played.heard.begin(), played.heard.end(),
                                              [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
        EXPECT_LT(std::abs(*loudest), 64) << "a silent track";
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, OwnVideo, ::testing::ValuesIn(playCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A 10 s source lasts 10 s at the saver's rate: the saver wraps to the
// first frame after 220 of them.
TEST(OwnVideoLength, TenSecondsLastTenSecondsAtTheSaversRate) {
    ConversionFixture setup;
    const std::string source = setup.root + "/ten.mp4";
    SourceVideo ten = video("libx264", 320, 240, 25);
    ten.seconds = 10;
    ASSERT_TRUE(writeSourceVideo(source, ten));
    ASSERT_EQ(setup.run("--video '" + source + "'").code, 0);
    const Played played = playInstalledMedia(setup.installedMedia(), 240);
    std::vector<int> numbers;
    for (const auto& frame : played.frames) numbers.push_back(frameNumberIn(frame, 0, 0, 800, 600));
    size_t wrap = 0;
    for (size_t j = 1; j < numbers.size() && !wrap; ++j)
        if (numbers[j] >= 0 && numbers[j - 1] > 200 && numbers[j] < 5) wrap = j;
    ASSERT_GT(wrap, 0u) << ::testing::PrintToString(numbers);
    // Slot numbers: the first frame presented is slot 1 or later; the wrap shows slot 0.
    const int firstSlot = numbers[0] >= 0 ? static_cast<int>(std::lround(numbers[0] * 22.0 / 25)) : 1;
    const double seconds = (firstSlot + static_cast<double>(wrap)) / saverRate;
    EXPECT_NEAR(seconds, 10.0, 0.2) << "wrap after " << wrap << " frames";
}

}  // namespace
