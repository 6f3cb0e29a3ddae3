// --video A --video B ... and --video DIR (its files in name order): one
// loop of all the videos in order, each of its own size fitted on its own,
// each with its sound beside it (silence for one without), or one --sound
// for the whole loop, cut or repeated to its length. Played by the real
// WinMain: which video each frame shows, in order and for its length, and
// which sound is heard meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "convert/conversion_fixture.h"
#include "convert/source_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int saverRate = 22;

struct Rect {
    int x, y, width, height;
};

struct Clip {
    const char* file;
    SourceVideo video;
    Rect shown;     // where its pattern lands on the screen
    double toneHz;  // 0: no sound
};

SourceVideo clipVideo(const char* encoder, int width, int height, const char* audio, double hz) {
    SourceVideo v;
    v.encoder = encoder;
    v.width = width, v.height = height, v.fps = saverRate, v.seconds = 1;
    v.audioEncoder = audio;
    v.toneHz = hz;
    return v;
}

// A wide one with sound, a 4:3 one without, a portrait one with another tone.
const Clip clips[] = {
    {"clip-1.mkv", clipVideo("libx264", 640, 360, "aac", 440), {0, 74, 800, 450}, 440},
    {"clip-2.webm", clipVideo("libvpx-vp9", 320, 240, "", 0), {0, 0, 800, 600}, 0},
    {"clip-3.mp4", clipVideo("libx264", 360, 640, "aac", 660), {230, 0, 338, 600}, 660},
};

// For each played frame, the clip it shows (-1: none) and that clip's frame
// number: of the places where a number reads, the one it fills best (part
// of a full-screen pattern may read as a number too).
void readClips(const Played& played, size_t count, std::vector<int>& clip, std::vector<int>& number) {
    for (const auto& frame : played.frames) {
        clip.push_back(-1);
        number.push_back(-1);
        double best = 1e9;
        for (size_t c = 0; c < count; ++c) {
            const Rect& r = clips[c].shown;
            const int n = frameNumberIn(frame, r.x, r.y, r.width, r.height);
            const double error = n < 0 ? 1e9 : patternError(frame, n, r.x, r.y, r.width, r.height);
            if (error < best) best = error, clip.back() = static_cast<int>(c), number.back() = n;
        }
    }
}

// The clips follow one another in order, each frame by frame from its
// first to its last (22 frames), the first perhaps entered a few frames in.
void expectInOrder(const std::vector<int>& clip, const std::vector<int>& number, size_t count) {
    const std::string shown = ::testing::PrintToString(clip) + " " + ::testing::PrintToString(number);
    ASSERT_GE(clip.size(), count * saverRate) << shown;
    for (size_t j = 0; j < count * saverRate - 4; ++j) {
        ASSERT_GE(clip[j], 0) << "frame " << j << ": " << shown;
        if (j == 0) continue;
        if (clip[j] == clip[j - 1]) EXPECT_EQ(number[j], number[j - 1] + 1) << "frame " << j << ": " << shown;
        else {
            EXPECT_EQ(clip[j], clip[j - 1] + 1) << "frame " << j << ": " << shown;
            EXPECT_EQ(number[j - 1], saverRate - 1) << "the clip before frame " << j << " ends: " << shown;
            EXPECT_EQ(number[j], 0) << "frame " << j << " begins its clip: " << shown;
        }
    }
}

// The tone heard in the middle of each clip's second of play, the first
// clip's entered at the first presented frame's slot.
void expectSounds(const Played& played, int firstSlot, size_t count) {
    for (size_t c = 0; c < count; ++c) {
        const double from = c + 0.25 - firstSlot / double(saverRate), to = from + 0.5;
        const size_t a = static_cast<size_t>(from * 44100) * 2, b = static_cast<size_t>(to * 44100) * 2;
        ASSERT_LE(b, played.heard.size());
        const std::vector<int16_t> piece(played.heard.begin() + a, played.heard.begin() + b);
        if (clips[c].toneHz > 0) {
            EXPECT_NEAR(dominantFrequency(piece, 44100), clips[c].toneHz, 3) << "clip " << c;
        } else {
            EXPECT_LT(peakBetween(piece, 2, 44100, 0, 1, 32768.0), 0.01) << "clip " << c << " is silent";
        }
    }
}

class SeveralVideos : public ::testing::TestWithParam<bool> {};

TEST_P(SeveralVideos, PlayInOrderEachWithItsSound) {
    const bool asFolder = GetParam();
    ConversionFixture setup;
    const std::string folder = setup.root + "/holiday";
    fs::create_directories(folder);
    std::string arguments;
    // Written in another order than their names'; ext4 lists a folder in
    // its names' hash order, which on our machines is not theirs either.
    for (int c : {2, 0, 1}) ASSERT_TRUE(writeSourceVideo(folder + "/" + clips[c].file, clips[c].video));
    if (asFolder) arguments = "--video '" + folder + "'";
    else
        for (const Clip& c : clips) arguments += " --video '" + folder + "/" + c.file + "'";
    const SetupRun run = setup.run(arguments);
    ASSERT_EQ(run.code, 0) << run.err;

    const Played played = playInstalledMedia(setup.installedMedia(), 3 * saverRate + 4);
    std::vector<int> clip, number;
    readClips(played, 3, clip, number);
    expectInOrder(clip, number, 3);
    ASSERT_FALSE(number.empty());
    expectSounds(played, number[0] + 1, 3);
}

INSTANTIATE_TEST_SUITE_P(Named, SeveralVideos, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "AsAFolder" : "OneByOne"); });

// Two videos and one --sound shorter than the loop: the track is the
// loop's length, the sound repeated over both.
TEST(SeveralVideosOneSound, TheSoundIsTheLoopsRepeated) {
    ConversionFixture setup;
    for (int c : {0, 1}) ASSERT_TRUE(writeSourceVideo(setup.root + "/" + clips[c].file, clips[c].video));
    ASSERT_TRUE(writeSourceSound(setup.root + "/tone.flac", SourceSound{"flac", 0.8, 660}));
    const SetupRun run = setup.run("--video '" + setup.root + "/" + clips[0].file + "' --video '" + setup.root + "/" +
                                   clips[1].file + "' --sound '" + setup.root + "/tone.flac'");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(videoFrameCount(setup.installedMedia() + "/screen0.dat"), 2 * saverRate);
    const std::vector<float> track = decodedSoundLeft(setup.installedMedia() + "/screen1.dat");
    EXPECT_NEAR(track.size() / 44100.0, 2.0, 0.07);
    for (double at : {0.3, 1.0, 1.7}) EXPECT_GT(peakBetween(track, 1, 44100, at, at + 0.1, 1.0), 0.3) << at << " s";
}

}  // namespace
