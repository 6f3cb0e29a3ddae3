// The CPU path's scaler against a bilinear computed here in floating point,
// for the window sizes people run at, and its letterbox bars.
#include "desktop/scale/smooth_scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using platform::desktop::ScalePlace;
using platform::desktop::ScaleSource;
using platform::desktop::ScaleTarget;
using platform::desktop::SmoothScaler;
using platform::desktop::SourceLayout;

// Scales noise pictures and compares every pixel inside the place with a double-precision
// bilinear, allowing each channel a difference of one. Targets start filled with a marker byte, so
// a write where none belongs shows as a changed byte; the marker is not zero, which keeps it apart
// from black bars. In the size test the order matters: scale() must leave the bars marked, then
// fillBars() must blacken them and keep the picture. Further tests cover refused calls, copies to
// more targets and fits().
constexpr uint8_t untouched = 0xA5;

struct Picture {
    int width;
    int height;
    int bitsPerPixel;
    std::vector<uint8_t> bytes;

    // Rows are packed without padding: 800 pixels take 3200 bytes at 32 bits and 1600 at 16.
    int pitch() const { return width * bitsPerPixel / 8; }
    // The result points into bytes, so the Picture must outlive it. Any depth other than 16 is
    // described as xrgb8888.
    ScaleSource source() const {
        const SourceLayout layout = bitsPerPixel == 16 ? SourceLayout::rgb565 : SourceLayout::xrgb8888;
        return {bytes.data(), pitch(), width, height, layout};
    }
    // Blue, green, red of a pixel, 16-bit ones widened as the scaler does.
    void channels(int x, int y, double out[3]) const {
        const uint8_t* p = bytes.data() + static_cast<size_t>(y) * pitch() + static_cast<size_t>(x) * bitsPerPixel / 8;
        if (bitsPerPixel == 32) {
            for (int c = 0; c < 3; ++c) out[c] = p[c];
            return;
        }
        // The low byte comes first; red is in bits 11 to 15, green in 5 to 10, blue in 0 to 4.
        const unsigned v = p[0] | p[1] << 8, r = v >> 11, g = v >> 5 & 63, b = v & 31;
        // Repeating the top bits at the bottom reaches both ends of the 8-bit range: 31 gives 248
        // | 7 = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
        out[0] = b << 3 | b >> 2;
        out[1] = g << 2 | g >> 4;
        out[2] = r << 3 | r >> 2;
    }
};

// Noise over smooth ramps: every neighbour differs, up to full contrast.
Picture testPicture(int width, int height, int bitsPerPixel) {
    const size_t bytes = static_cast<size_t>(width) * height * bitsPerPixel / 8;
    Picture picture{width, height, bitsPerPixel, std::vector<uint8_t>(bytes)};
    // The fixed seed gives the same picture on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (uint8_t& byte : picture.bytes) byte = static_cast<uint8_t>(random());
    if (bitsPerPixel == 32)
        for (size_t i = 3; i < picture.bytes.size(); i += 4) picture.bytes[i] = 0;
    return picture;
}

// The source position under the centre of destination pixel i, clamped to
// the outer centres.
double sourcePosition(int i, int sourceCount, int count) {
    // The halves measure from pixel centres. For 800 to 1024, i = 1 gives 1.5 * 800 / 1024 - 0.5 =
    // 0.67; i = 0 gives -0.11 and is clamped to 0, and i = 1023 gives 799.11 and is clamped to
    // 799.
    const double s = (i + 0.5) * sourceCount / count - 0.5;
    return std::fmin(std::fmax(s, 0.0), sourceCount - 1.0);
}

void referenceBilinear(const Picture& picture, double sx, double sy, double out[3]) {
    // The casts act as floor only because sourcePosition() never returns a negative number.
    const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
    // On the last column or row the neighbour would lie outside the picture. The fraction is 0
    // there, so repeating the edge pixel does not alter the result.
    const int x1 = std::min(x0 + 1, picture.width - 1), y1 = std::min(y0 + 1, picture.height - 1);
    const double fx = sx - x0, fy = sy - y0;
    double a[3], b[3], c[3], d[3];
    picture.channels(x0, y0, a);
    picture.channels(x1, y0, b);
    picture.channels(x0, y1, c);
    picture.channels(x1, y1, d);
    for (int k = 0; k < 3; ++k) {
        // Nothing is rounded between the two blends; the comparison in the test rounds once, at
        // the end.
        const double top = a[k] + (b[k] - a[k]) * fx, bottom = c[k] + (d[k] - c[k]) * fx;
        out[k] = top + (bottom - top) * fy;
    }
}

struct Target {
    int width;
    int height;
    std::vector<uint8_t> bytes;
    Target(int w, int h) : width(w), height(h), bytes(static_cast<size_t>(w) * h * 4, untouched) {}
    // The view points into bytes and stays valid only while this Target and its buffer do.
    ScaleTarget view() { return {bytes.data(), width * 4, width, height}; }
    const uint8_t* pixel(int x, int y) const { return bytes.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// The right and bottom edges are exclusive: a place at x 240 with width 1440 covers columns 240 to
// 1679, and 1680 is already bar.
bool inside(const ScalePlace& place, int x, int y) {
    return x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
}

struct ScaleCase {
    const char* name;
    int sourceWidth, sourceHeight, bitsPerPixel;
    int windowWidth, windowHeight;
    ScalePlace place;  // the letterboxed place in that window
};

class SmoothScalerSizes : public testing::TestWithParam<ScaleCase> {};

TEST_P(SmoothScalerSizes, MatchesBilinearWithinOneAndLeavesTheBarsToFillBars) {
    const ScaleCase& c = GetParam();
    const Picture picture = testPicture(c.sourceWidth, c.sourceHeight, c.bitsPerPixel);
    Target target(c.windowWidth, c.windowHeight);
    SmoothScaler scaler(c.sourceWidth, c.sourceHeight, c.place);
    scaler.scale(picture.source(), target.view());

    // Differences are counted and reported once after the loops, since an expectation per channel
    // could print millions of failures.
    int worst = 0, wrong = 0, barsTouched = 0;
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            const uint8_t* got = target.pixel(x, y);
            if (!inside(c.place, x, y)) {
                barsTouched += got[0] != untouched || got[1] != untouched || got[2] != untouched;
                continue;
            }
            double want[3];
            // Positions count from the place's corner, not the window's: with place.x 240, column
            // 240 is destination pixel 0.
            referenceBilinear(picture, sourcePosition(x - c.place.x, c.sourceWidth, c.place.width),
                              sourcePosition(y - c.place.y, c.sourceHeight, c.place.height), want);
            for (int k = 0; k < 3; ++k) {
                // The reference is rounded to the nearest integer before comparing, so a wanted
                // 127.5 becomes 128 and 127 to 129 pass.
                const int error = std::abs(got[k] - static_cast<int>(std::lround(want[k])));
                worst = std::max(worst, error);
                wrong += error > 1;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "largest difference " << worst;
    EXPECT_EQ(barsTouched, 0) << "scale() wrote outside the place";

    // This copy must be taken before fillBars(), as it is what the picture is compared with
    // afterwards, fourth bytes included.
    const std::vector<uint8_t> scaled = target.bytes;
    scaler.fillBars(target.view());
    int barsNotBlack = 0, pictureChanged = 0;
    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x) {
            const uint8_t* got = target.pixel(x, y);
            if (inside(c.place, x, y))
                pictureChanged += std::memcmp(got, scaled.data() + (got - target.bytes.data()), 4) != 0;
            else
                barsNotBlack += got[0] != 0 || got[1] != 0 || got[2] != 0;
        }
    EXPECT_EQ(barsNotBlack, 0);
    EXPECT_EQ(pictureChanged, 0) << "fillBars() wrote into the picture";
}

// The 800x600 rows use centred 4:3 places. For 1280x1024 the factor is the smaller of 1280 / 800 =
// 1.6 and 1024 / 600 = 1.71, which gives 1280x960 and bars of (1024 - 960) / 2 = 32 rows. The
// three-pixel frame is stretched unevenly instead, by 65 / 3 across and 48 / 2 down.
INSTANTIATE_TEST_SUITE_P(
    WindowSizes, SmoothScalerSizes,
    testing::Values(ScaleCase{"to1024x768", 800, 600, 32, 1024, 768, {0, 0, 1024, 768}},
                    ScaleCase{"to1280x1024", 800, 600, 32, 1280, 1024, {0, 32, 1280, 960}},
                    ScaleCase{"to1440x1080", 800, 600, 32, 1440, 1080, {0, 0, 1440, 1080}},
                    ScaleCase{"to1920x1080", 800, 600, 32, 1920, 1080, {240, 0, 1440, 1080}},
                    ScaleCase{"to2560x1440", 800, 600, 32, 2560, 1440, {320, 0, 1920, 1440}},
                    ScaleCase{"to3840x2160", 800, 600, 32, 3840, 2160, {480, 0, 2880, 2160}},
                    ScaleCase{"smallerThanTheFrame", 800, 600, 32, 640, 400, {53, 0, 533, 400}},
                    ScaleCase{"sixteenBitTo1920x1080", 800, 600, 16, 1920, 1080, {240, 0, 1440, 1080}},
                    // Below half size, and from a frame too narrow for a
                    // window of four pixels: each screen pair's frame pixels
                    // are read apart.
                    ScaleCase{"belowHalfSize", 800, 600, 32, 330, 240, {5, 0, 320, 240}},
                    ScaleCase{"frameThreePixelsWide", 3, 2, 32, 67, 48, {1, 0, 65, 48}}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(SmoothScaler, WritesNothingForAFrameOfAnotherSizeOrAPlaceOutsideTheTarget) {
    const Picture picture = testPicture(640, 480, 32);
    Target target(1024, 768);
    SmoothScaler otherSize(800, 600, {0, 0, 1024, 768});
    // The place fits this target, so only the frame size, 640x480 against 800x600, can stop the
    // call.
    otherSize.scale(picture.source(), target.view());
    // Here the frame size agrees, but the place ends at column 100 + 1024 = 1124 of a target 1024
    // wide.
    SmoothScaler outside(640, 480, {100, 0, 1024, 768});
    outside.scale(picture.source(), target.view());
    for (uint8_t byte : target.bytes) ASSERT_EQ(byte, untouched);
}

// Same-size monitors share one scale: each copy holds exactly the picture
// that the scaled target holds, and nothing of it lands outside the place.
TEST(SmoothScaler, CopiesForSameSizeMonitorsMatchTheScaledPictureByteForByte) {
    const Picture picture = testPicture(800, 600, 32);
    // The second place starts and ends off every store's alignment.
    for (const ScalePlace place : {ScalePlace{240, 0, 1440, 1080}, ScalePlace{243, 3, 1433, 1075}}) {
        // The first target gets a call without copies and is the reference; the other three are
        // filled by a single call.
        Target alone(1920, 1080), scaled(1920, 1080), first(1920, 1080), second(1920, 1080);
        SmoothScaler scaler(800, 600, place);
        scaler.scale(picture.source(), alone.view());
        const ScaleTarget copies[] = {first.view(), second.view()};
        scaler.scale(picture.source(), scaled.view(), copies);
        // The whole buffers are compared, so the marker bytes around the place count as well.
        EXPECT_TRUE(scaled.bytes == alone.bytes) << place.x;
        EXPECT_TRUE(first.bytes == alone.bytes) << place.x;
        EXPECT_TRUE(second.bytes == alone.bytes) << place.x;
    }
    SmoothScaler scaler(800, 600, {240, 0, 1440, 1080});
    // A copy whose place does not fit makes the whole call write nothing.
    Target small(1024, 768), untouchedTarget(1920, 1080);
    // The place needs 1680 columns and 1080 rows. The main target has them and this 1024x768 one
    // does not, so it is the copy that has to stop the call.
    const ScaleTarget misfit[] = {small.view()};
    scaler.scale(picture.source(), untouchedTarget.view(), misfit);
    for (uint8_t byte : untouchedTarget.bytes) ASSERT_EQ(byte, untouched);
}

// Each refused call differs in one respect, first the place's x and then the frame size, so
// neither can be ignored in the match.
TEST(SmoothScaler, FitsOnlyItsOwnSizeAndPlace) {
    const SmoothScaler scaler(800, 600, {240, 0, 1440, 1080});
    EXPECT_TRUE(scaler.fits(800, 600, {240, 0, 1440, 1080}));
    EXPECT_FALSE(scaler.fits(800, 600, {0, 0, 1440, 1080}));
    EXPECT_FALSE(scaler.fits(640, 480, {240, 0, 1440, 1080}));
}

}  // namespace
