// The sound of a converted video: the stream a player takes (the default
// one, else the first), at its offset from the pictures (a late start
// keeps its silence in front), and as long as the video, cut or padded
// with silence (a --sound file repeated), so that the picture's and the
// sound's loops stay in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "convert/conversion_fixture.h"
#include "convert/source_files.h"

namespace {

constexpr int trackRate = 44100;

SourceVideo toneVideo(double seconds, double soundSeconds) {
    SourceVideo v;
    v.width = 320, v.height = 240, v.fps = 22, v.seconds = seconds;
    v.audioEncoder = "aac";
    v.audioSeconds = soundSeconds;
    return v;
}

struct LengthCase {
    const char* name;
    SourceVideo video;
    double soundFileSeconds;  // above 0: --sound, a FLAC tone this long
    double soundUntil;        // the track holds the tone up to here, silence after
};

const LengthCase lengthCases[] = {
    {"OwnSoundLongerIsCut", toneVideo(2, 3.5), 0, 2},
    {"OwnSoundShorterIsPadded", toneVideo(3, 1), 0, 1},
    {"SeparateSoundLongerIsCut", toneVideo(2, 2), 4, 2},
    {"SeparateSoundShorterIsRepeated", toneVideo(3, 3), 1, 3},
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }

class SoundLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SoundLength, TheTrackLastsAsLongAsTheVideo) {
    const LengthCase& c = GetParam();
    ConversionFixture setup;
    const std::string source = setup.root + "/in.mkv";
    ASSERT_TRUE(writeSourceVideo(source, c.video));
    std::string options;
    if (c.soundFileSeconds > 0) {
        ASSERT_TRUE(writeSourceSound(setup.root + "/tone.flac", SourceSound{"flac", c.soundFileSeconds, 660}));
        options = " --sound '" + setup.root + "/tone.flac'";
    }
    const SetupRun run = setup.run("--video '" + source + "'" + options);
    ASSERT_EQ(run.code, 0) << run.err;

    const double videoSeconds = static_cast<double>(videoFrameCount(setup.installedMedia() + "/screen0.dat")) / 22;
    EXPECT_NEAR(videoSeconds, c.video.seconds, 0.1);
    const std::vector<float> track = decodedSoundLeft(setup.installedMedia() + "/screen1.dat");
    // The MP3 encoder's delay and last frame add less than 0.06 s.
    EXPECT_NEAR(static_cast<double>(track.size()) / trackRate, videoSeconds, 0.07) << "the track's length";
    EXPECT_GT(peakBetween(track, 1, trackRate, c.soundUntil - 0.4, c.soundUntil - 0.1, 1.0), 0.3) << "the tone before the end";
    if (c.soundUntil < videoSeconds) {
        EXPECT_LT(peakBetween(track, 1, trackRate, c.soundUntil + 0.1, videoSeconds, 1.0), 0.01) << "silence after the sound";
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, SoundLength, ::testing::ValuesIn(lengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two sound streams, the second marked default: the second is heard.
TEST(SoundChoice, TheDefaultStreamIsHeard) {
    ConversionFixture setup;
    SourceVideo v = toneVideo(2, -1);
    v.toneHz = 440;
    v.secondToneHz = 660;
    const std::string source = setup.root + "/two.mkv";
    ASSERT_TRUE(writeSourceVideo(source, v));
    const SetupRun run = setup.run("--video '" + source + "'");
    ASSERT_EQ(run.code, 0) << run.err;
    const Played played = playInstalledMedia(setup.installedMedia(), 30);
    ASSERT_GT(played.heard.size(), 44100u);
    EXPECT_NEAR(dominantFrequency(played.heard, trackRate), 660, 3);
}

struct LateCase {
    const char* name;
    const char* file;
    double seconds;   // of the pictures
    bool soundFirst;  // the file holds all its sound before its pictures
};

const LateCase lateCases[] = {
    {"Matroska", "late.mkv", 4, false},
    {"Mp4", "late.mp4", 4, false},
    {"MatroskaWithTheSoundFirst", "late.mkv", 14, true},
};

void PrintTo(const LateCase& c, std::ostream* out) { *out << c.name; }

class LateSound : public ::testing::TestWithParam<LateCase> {};

// Sound that starts 2 s after the picture is heard 2 s into the play, not
// at its start.
TEST_P(LateSound, KeepsItsOffsetFromThePicture) {
    ConversionFixture setup;
    SourceVideo v = toneVideo(GetParam().seconds, GetParam().seconds - 2);
    v.audioDelay = 2;
    v.soundFirst = GetParam().soundFirst;
    const std::string source = setup.root + "/" + GetParam().file;
    ASSERT_TRUE(writeSourceVideo(source, v));
    const SetupRun run = setup.run("--video '" + source + "'");
    ASSERT_EQ(run.code, 0) << run.err;
    const Played played = playInstalledMedia(setup.installedMedia(), 80);
    ASSERT_GT(played.heard.size(), 3u * trackRate * 2) << "3.5 s of play heard";
    EXPECT_LT(peakBetween(played.heard, 2, trackRate, 0.1, 1.8, 32768.0), 0.01) << "silence before the sound's start";
    EXPECT_GT(peakBetween(played.heard, 2, trackRate, 2.3, 3.3, 32768.0), 0.2) << "the tone after it";
}

INSTANTIATE_TEST_SUITE_P(Containers, LateSound, ::testing::ValuesIn(lateCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
