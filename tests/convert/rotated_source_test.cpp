// A phone's clip: a landscape frame stored with a display matrix that turns
// it. The setup shows it turned as players do (counter-clockwise by the
// matrix's angle): a portrait clip pillarboxed with pad, filling the screen
// with crop; upside down is turned upright. Played by the real WinMain.
#include <gtest/gtest.h>

#include <vector>

#include "convert/conversion_fixture.h"
#include "convert/source_files.h"
#include "support/frame_number.h"

namespace {

struct Rect {
    int x, y, width, height;
};

struct TurnCase {
    const char* name;
    int rotation;  // the display matrix's angle, counter-clockwise
    const char* fit;
    Rect pattern;  // in the stored 640 x 360 frame
    Rect shown;    // where the turned pattern lands on the 800 x 600 screen
};

// Cropped, the 4:3 window is the middle 270 of the turned picture's 640
// rows: stored columns 186..456 for a counter-clockwise turn, 184..454 for
// a clockwise one.
const TurnCase turnCases[] = {
    {"QuarterLeftPadded", 90, "pad", {0, 0, 640, 360}, {230, 0, 338, 600}},
    {"HalfTurnPadded", 180, "pad", {0, 0, 640, 360}, {0, 74, 800, 450}},
    {"QuarterRightPadded", 270, "pad", {0, 0, 640, 360}, {230, 0, 338, 600}},
    {"QuarterLeftCropped", 90, "crop", {186, 0, 270, 360}, {0, 0, 800, 600}},
    {"QuarterRightCropped", 270, "crop", {184, 0, 270, 360}, {0, 0, 800, 600}},
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

// The screen's rectangle turned clockwise by `degrees` (undoing the
// player's counter-clockwise turn), as a 32-bit picture.
std::vector<uint32_t> turnedBack(const platform::sim::CapturedFrame& frame, Rect r, int degrees, int& width,
                                 int& height) {
    const bool quarter = degrees % 180 != 0;
    width = quarter ? r.height : r.width;
    height = quarter ? r.width : r.height;
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sx = x, sy = y;  // in the screen's rectangle
            if (degrees == 90) sx = y, sy = r.height - 1 - x;
            else if (degrees == 180) sx = r.width - 1 - x, sy = r.height - 1 - y;
            else if (degrees == 270) sx = r.width - 1 - y, sy = x;
            const platform::sim::PixelRgb c = frame.rgb(r.x + sx, r.y + sy);
            out[static_cast<size_t>(y) * width + x] = uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
        }
    return out;
}

class TurnedSource : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnedSource, ShowsThePictureTurnedAsPlayersShowIt) {
    const TurnCase& c = GetParam();
    ConversionFixture setup;
    SourceVideo v;
    v.width = 640, v.height = 360, v.fps = 22, v.seconds = 1;
    v.patternX = c.pattern.x, v.patternY = c.pattern.y;
    v.patternWidth = c.pattern.width, v.patternHeight = c.pattern.height;
    v.rotation = c.rotation;
    const std::string source = setup.root + "/phone.mp4";
    ASSERT_TRUE(writeSourceVideo(source, v));
    const SetupRun run = setup.run("--video '" + source + "' --fit " + c.fit);
    ASSERT_EQ(run.code, 0) << run.err;

    const Played played = playInstalledMedia(setup.installedMedia(), 12);
    ASSERT_GE(played.frames.size(), 10u);
    std::vector<int> numbers;
    for (const auto& frame : played.frames) {
        int width = 0, height = 0;
        const std::vector<uint32_t> upright = turnedBack(frame, c.shown, c.rotation, width, height);
        numbers.push_back(readFrameNumber(reinterpret_cast<const uint8_t*>(upright.data()), width, height,
                                          width * 4, 32, false));
    }
    for (size_t j = 1; j < numbers.size(); ++j)
        EXPECT_EQ(numbers[j], numbers[j - 1] + 1) << "frame numbers read upright: " << ::testing::PrintToString(numbers);
    if (std::string(c.fit) == "pad" && c.shown.x > 0) {
        // Black bars beside the portrait picture.
        const platform::sim::PixelRgb bar = played.frames.back().rgb(100, 300);
        EXPECT_LT(bar.red + bar.green + bar.blue, 30);
    }
}

INSTANTIATE_TEST_SUITE_P(Rotations, TurnedSource, ::testing::ValuesIn(turnCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
