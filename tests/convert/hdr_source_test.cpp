// An HDR source (PQ or HLG, BT.2020, 10-bit HEVC) is tone mapped to SDR:
// played by the real WinMain, its colours keep their saturation and at
// least half the colourfulness of its SDR master's, where shown as if it
// were SDR they come out grey.
#include <gtest/gtest.h>

#include <algorithm>

#include "convert/conversion_fixture.h"
#include "convert/source_files.h"

namespace {

struct Colour {
    double red = 0, green = 0, blue = 0;
    double colourfulness() const { return std::max({red, green, blue}) - std::min({red, green, blue}); }
    double saturation() const { return colourfulness() / std::max({red, green, blue, 1.0}); }
};

// The mean colour of a 40 x 40 square around (x, y) of the last frame.
Colour colourAt(const Played& played, int x, int y) {
    Colour mean;
    const auto& frame = played.frames.back();
    for (int dy = -20; dy < 20; ++dy)
        for (int dx = -20; dx < 20; ++dx) {
            const platform::sim::PixelRgb c = frame.rgb(x + dx, y + dy);
            mean.red += c.red / 1600.0, mean.green += c.green / 1600.0, mean.blue += c.blue / 1600.0;
        }
    return mean;
}

std::vector<Colour> playedPatches(ConversionFixture& setup, const std::string& source) {
    const SetupRun run = setup.run("--video '" + source + "'");
    EXPECT_EQ(run.code, 0) << run.err;
    const Played played = playInstalledMedia(setup.installedMedia(), 8);
    if (played.frames.empty()) return {};
    return {colourAt(played, 200, 300), colourAt(played, 600, 300)};  // red, green
}

class HdrSource : public ::testing::TestWithParam<const char*> {};

TEST_P(HdrSource, IsToneMappedToSdr) {
    ConversionFixture setup;
    ASSERT_TRUE(writeColourPatches(setup.root + "/master.mkv"));
    ASSERT_TRUE(writeColourPatches(setup.root + "/hdr.mkv", GetParam()));
    const std::vector<Colour> master = playedPatches(setup, setup.root + "/master.mkv");
    const std::vector<Colour> hdr = playedPatches(setup, setup.root + "/hdr.mkv");
    ASSERT_EQ(master.size(), 2u);
    ASSERT_EQ(hdr.size(), 2u);
    for (size_t patch = 0; patch < 2; ++patch) {
        // Shown as SDR, PQ keeps a third of the colourfulness and HLG about
        // half, both paler; tone mapped, 0.6 to 0.7 at the master's saturation.
        EXPECT_GE(hdr[patch].colourfulness(), master[patch].colourfulness() / 2) << "patch " << patch;
        EXPECT_NEAR(hdr[patch].saturation(), master[patch].saturation(), 0.07) << "patch " << patch;
    }
}

INSTANTIATE_TEST_SUITE_P(Transfers, HdrSource, ::testing::Values("smpte2084", "arib-std-b67"),
                         [](const auto& info) { return std::string(info.param[0] == 's' ? "Pq" : "Hlg"); });

}  // namespace
