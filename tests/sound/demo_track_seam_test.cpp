// The demo sound track at its loop seam, decoded as the saver decodes it:
// two passes through the ACM, chunk by chunk as the streaming thread
// converts them. At the join the sound neither breathes (no stretch of 2 ms
// below -60 dBFS) nor ticks (no step larger than the track's own largest).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "sound/sound_decoder.h"
#include "sound/sound_track.h"
#include "support/media_fixtures.h"
#include "support/track_fixture.h"

namespace {

constexpr int rate = 44100;
constexpr int quiet = 33;                  // -60 dBFS of 16-bit full scale
constexpr int longestQuiet = rate / 500;   // 2 ms, in frames
constexpr int aroundTheJoin = rate / 20;   // 50 ms each side

struct Stereo {
    std::vector<int16_t> left, right;
};

class DemoTrackSeam : public video_test::TrackTest {
protected:
    void SetUp() override {
        const std::string folder = mediaFixture("demo");
        ASSERT_FALSE(folder.empty());
        const std::filesystem::path media = std::filesystem::path(sim.driveFolder()) / "media";
        std::filesystem::create_directories(media);
        std::filesystem::copy_file(folder + "/screen1.dat", media / "screen1.wav",
                                   std::filesystem::copy_options::overwrite_existing);
        std::snprintf(track.playPath, sizeof track.playPath, "C:\\media\\screen1.wav");
        ASSERT_EQ(openSoundTrack(&track), S_OK);
        ASSERT_EQ(prepareConversion(), S_OK);
        ASSERT_EQ(soundDecoder.pcmFormat.nSamplesPerSec, DWORD(rate));
        ASSERT_EQ(soundDecoder.pcmFormat.nChannels, 2);
    }
    void TearDown() override {
        closeConversion();
        closeSoundTrack(&track);
    }

    // One pass over the data, as the streaming thread converts it, until
    // the read position wraps to the start.
    Stereo convertOnePass() {
        Stereo out;
        do {
            EXPECT_EQ(convertNextChunk(), S_OK);
            if (testing::Test::HasFailure()) break;
            const auto* samples = reinterpret_cast<const int16_t*>(soundDecoder.convertedBuffer);
            for (DWORD i = 0; i + 1 < soundDecoder.convertHeader.cbDstLengthUsed / 2; i += 2) {
                out.left.push_back(samples[i]);
                out.right.push_back(samples[i + 1]);
            }
            advanceReadPosition();
        } while (soundDecoder.readPosition != 0);
        return out;
    }

    MediaTrack track = {};
};

int largestStep(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int largest = 0;
    for (size_t i = from + 1; i < to; ++i) largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    return largest;
}

TEST_F(DemoTrackSeam, TwoPassesJoinWithoutAGapOrAStep) {
    const Stereo first = convertOnePass();
    const Stereo second = convertOnePass();
    ASSERT_GT(first.left.size(), size_t(2 * aroundTheJoin));
    EXPECT_EQ(first.left, second.left) << "the second pass does not decode as the first";
    EXPECT_EQ(first.right, second.right);

    const size_t length = first.left.size();
    const int ownLargest = std::max(largestStep(first.left, 0, length), largestStep(first.right, 0, length));
    // The end of the first pass and the start of the second, joined.
    Stereo join;
    join.left.assign(first.left.end() - aroundTheJoin, first.left.end());
    join.left.insert(join.left.end(), second.left.begin(), second.left.begin() + aroundTheJoin);
    join.right.assign(first.right.end() - aroundTheJoin, first.right.end());
    join.right.insert(join.right.end(), second.right.begin(), second.right.begin() + aroundTheJoin);

    int run = 0, longest = 0;
    for (size_t i = 0; i < join.left.size(); ++i) {
        run = std::abs(join.left[i]) < quiet && std::abs(join.right[i]) < quiet ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LT(longest, longestQuiet) << "a gap of " << longest * 1000.0 / rate << " ms at the seam";
    const int atTheJoin =
        std::max(largestStep(join.left, 0, join.left.size()), largestStep(join.right, 0, join.right.size()));
    EXPECT_LE(atTheJoin, ownLargest) << "the seam steps further than the track ever does";
    std::printf("seam: longest stretch below -60 dBFS %.2f ms; largest step %d, the track's own %d\n",
                longest * 1000.0 / rate, atTheJoin, ownLargest);
}

}  // namespace
