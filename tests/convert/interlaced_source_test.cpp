// A source marked interlaced (576i, each frame two fields 1/50 s apart) is
// deinterlaced: the played picture of a moving bar has straight edges, not
// the comb of two fields' rows side by side.
#include <gtest/gtest.h>

#include <cmath>

#include "convert/conversion_fixture.h"
#include "convert/source_files.h"

namespace {

// The mean grey difference between each row and the next inside the
// rectangle: a combed picture's rows alternate between two fields.
double combing(const platform::sim::CapturedFrame& frame, int x0, int y0, int x1, int y1) {
    double total = 0;
    for (int y = y0; y < y1 - 1; ++y)
        for (int x = x0; x < x1; ++x) {
            const platform::sim::PixelRgb a = frame.rgb(x, y), b = frame.rgb(x, y + 1);
            total += std::abs((a.red + a.green + a.blue) - (b.red + b.green + b.blue)) / 3.0;
        }
    return total / (static_cast<double>(x1 - x0) * (y1 - y0 - 1));
}

TEST(InterlacedSource, IsShownDeinterlaced) {
    ConversionFixture setup;
    const std::string source = setup.root + "/tape.mkv";
    ASSERT_TRUE(writeInterlacedVideo(source, InterlacedVideo{}));
    const SetupRun run = setup.run("--video '" + source + "'");
    ASSERT_EQ(run.code, 0) << run.err;
    const Played played = playInstalledMedia(setup.installedMedia(), 16);
    ASSERT_GE(played.frames.size(), 12u);
    double worst = 0;
    for (size_t j = 2; j < played.frames.size(); ++j)
        worst = std::max(worst, combing(played.frames[j], 40, 100, 760, 500));
    // Combed, a frame scores about 11; deinterlaced, near 0.
    EXPECT_LT(worst, 2.5) << "the rows of two fields side by side";
}

}  // namespace
