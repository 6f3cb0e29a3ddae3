// The media generator: usage errors, determinism, and loops that close
// without a jump (the demo video's last frame leads into its first; the
// ambient sound's last sample into its first).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/wait.h>

#include "media/media_test_helpers.h"
#include "media/riff_reference.h"
#include "support/media_fixtures.h"

namespace {

// Runs the generator through the shell with its output discarded and returns its exit code. The
// status from std::system is a packed wait status, so it has to be unpacked before it is compared;
// a run ended by a signal gives -1, which matches none of the codes expected below.
int runGenerator(const std::string& args) {
    std::string command = std::string(MIREVAL_MEDIAGEN) + " " + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty vector, so
// callers check the generator's exit code first.
std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Command lines with a missing kind or path, an unknown kind or option, an option without its
// value, a value out of range or malformed, and options that do not go together. The exit code
// tells these (2) from a failed write (1).
const char* const badArguments[] = {
    "",
    "numbered",
    "sculpture /tmp/x.avi",
    "numbered /tmp/mireval-bad.avi --frames",
    "numbered /tmp/mireval-bad.avi --frames 0",
    "numbered /tmp/mireval-bad.avi --frames many",
    "numbered /tmp/mireval-bad.avi --size 800",
    "numbered /tmp/mireval-bad.avi --size 801x600",
    "numbered /tmp/mireval-bad.avi --tag DIVXX",
    "numbered /tmp/mireval-bad.avi --tag MJPG --bframes",
    "numbered /tmp/mireval-bad.avi --colour red",
    "audio /tmp/mireval-bad.avi --codec flac",
    "audio /tmp/mireval-bad.avi --rate 1",
    "novideo /tmp/mireval-bad.avi --frames 3",
};

class GeneratorUsage : public ::testing::TestWithParam<const char*> {};

TEST_P(GeneratorUsage, BadArgumentsExitWithUsage) { EXPECT_EQ(runGenerator(GetParam()), 2); }

INSTANTIATE_TEST_SUITE_P(Arguments, GeneratorUsage, ::testing::ValuesIn(badArguments));

// Each kind is a printf pattern whose %s takes the output path. The two runs differ in nothing but
// that path, so equal files also show that the path does not leak into the contents.
TEST(Generator, WritesTheSameBytesEveryRun) {
    for (const char* kind : {"numbered %s --frames 12 --bframes", "audio %s --codec mp3 --seconds 1"}) {
        std::string first = ::testing::TempDir() + "/mediagen-first.avi";
        std::string second = ::testing::TempDir() + "/mediagen-second.avi";
        char args[256];
        std::snprintf(args, sizeof args, kind, first.c_str());
        ASSERT_EQ(runGenerator(args), 0) << args;
        std::snprintf(args, sizeof args, kind, second.c_str());
        ASSERT_EQ(runGenerator(args), 0) << args;
        EXPECT_EQ(fileBytes(first), fileBytes(second)) << kind;
        std::remove(first.c_str());
        std::remove(second.c_str());
    }
}

TEST(Generator, FailsCleanlyWhenItCannotWrite) {
    // The arguments are valid here, so the code must be 1 for the failed write and not 2 for wrong
    // usage.
    EXPECT_EQ(runGenerator("numbered /nonexistent-folder/x.avi --frames 2"), 1);
}

// Mean absolute difference per byte of two packed DIBs, row padding included. Both must have the
// same layout and no colour table, and biSizeImage must be nonzero: the first image's size bounds
// the loop for both and is the divisor.
double meanDifference(const void* a, const void* b) {
    auto* ha = static_cast<const BITMAPINFOHEADER*>(a);
    auto* pa = static_cast<const uint8_t*>(a) + ha->biSize;
    auto* pb = static_cast<const uint8_t*>(b) + static_cast<const BITMAPINFOHEADER*>(b)->biSize;
    double sum = 0;
    for (DWORD i = 0; i < ha->biSizeImage; ++i) sum += std::abs(pa[i] - pb[i]);
    return sum / ha->biSizeImage;
}

TEST(DemoMedia, TheVideoIsTheShippedFormatAndLoopsWithoutAJump) {
    platform::sim::SimMachine sim;
    std::string folder = mediaFixture("demo");
    ASSERT_FALSE(folder.empty());
    media_test::OpenedStream video(media_test::placeOnDrive(sim, folder + "/screen0.dat", "screen0.avi"),
                                   streamtypeVIDEO);
    ASSERT_EQ(video.streamResult, 0);
    AVISTREAMINFOA info{};
    AVIStreamInfoA(video.stream, &info, sizeof info);
    EXPECT_EQ(info.fccHandler, mmioFOURCC('D', 'I', 'V', 'X'));
    // Scale over rate is the length of one frame in seconds. The cast comes first so that the
    // division keeps its fraction: 299 frames at 1/25 give 11.96, not 11.
    double seconds = static_cast<double>(AVIStreamLength(video.stream)) * info.dwScale / info.dwRate;
    EXPECT_GE(seconds, 10.0);
    EXPECT_LE(seconds, 20.0);
    PGETFRAME frames = AVIStreamGetFrameOpen(video.stream, nullptr);
    ASSERT_NE(frames, nullptr);
    LONG last = AVIStreamLength(video.stream) - 1;
    // Copies header and pixels out at once, because the pointer AVIStreamGetFrame returns is valid
    // just until the next call and three frames are compared here. A frame that cannot be decoded
    // becomes an empty vector.
    auto copy = [&](LONG position) {
        auto* header = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(frames, position));
        auto* bytes = reinterpret_cast<const uint8_t*>(header);
        return header ? std::vector<uint8_t>(bytes, bytes + header->biSize + header->biSizeImage) : std::vector<uint8_t>();
    };
    std::vector<uint8_t> beforeLast = copy(last - 1), lastFrame = copy(last), first = copy(0);
    ASSERT_FALSE(first.empty());
    auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(first.data());
    EXPECT_EQ(header->biWidth, 800);
    EXPECT_EQ(header->biHeight, 600);
    EXPECT_EQ(header->biBitCount, 24);
    double step = meanDifference(beforeLast.data(), lastFrame.data());
    double seam = meanDifference(lastFrame.data(), first.data());
    // The step between the last two frames is the yardstick for the seam. The added 1.0 leaves
    // room when the picture hardly moves: a step of 3 allows a seam below 7, and a step of 0 still
    // allows one below 1.
    EXPECT_LT(seam, 2 * step + 1.0) << "the loop's seam jumps";
    // The frame decoder is closed before the stream it reads from, which the destructor of video
    // releases at the end of the test.
    AVIStreamGetFrameClose(frames);
}

TEST(DemoMedia, TheSoundIsStereo16BitPcmAt44100) {
    std::string folder = mediaFixture("demo");
    ASSERT_FALSE(folder.empty());
    media_test::ReferenceStream sound = media_test::readReferenceStream(folder + "/screen1.dat", 0);
    // PCM's format is the short one, without cbSize.
    ASSERT_GE(sound.format.size(), 16u);
    WAVEFORMATEX wave{};
    // Copies no more than the file stores. With a 16-byte record the zeroed wave keeps cbSize at
    // 0.
    std::memcpy(&wave, sound.format.data(), std::min(sound.format.size(), sizeof wave));
    EXPECT_EQ(wave.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(wave.nSamplesPerSec, 44100u);
    EXPECT_EQ(wave.nChannels, 2);
    EXPECT_EQ(wave.wBitsPerSample, 16);
    EXPECT_GT(sound.chunks.size(), 100u);
}

TEST(AmbientSound, ItsLastSampleLeadsIntoItsFirst) {
    std::string file = mediaFixture("audio --codec pcm --rate 22050 --seconds 3");
    ASSERT_FALSE(file.empty());
    media_test::ReferenceStream sound = media_test::readReferenceStream(file, 0);
    // The chunks are joined into one run of little-endian 16-bit samples, with the two channels
    // alternating. The bytes FF FF combine to 65535, which the cast turns into -1.
    std::vector<int16_t> samples;
    for (const auto& chunk : sound.chunks)
        for (size_t i = 0; i + 1 < chunk.size(); i += 2)
            samples.push_back(static_cast<int16_t>(chunk[i] | chunk[i + 1] << 8));
    // Also guards the indexing below, which needs at least two samples per channel.
    ASSERT_GT(samples.size(), 1000u);
    // The largest step between neighbouring samples of a channel inside the loop.
    int largest = 0;
    // Neighbours in one channel are two entries apart; comparing i with i - 1 would measure left
    // against right. The subtraction is done in int, so even a full swing of 65535 does not
    // overflow.
    for (size_t i = 2; i < samples.size(); ++i) largest = std::max(largest, std::abs(samples[i] - samples[i - 2]));
    size_t n = samples.size();
    // Playing the loop again puts the first left sample after the last left one, at n - 2, and the
    // first right sample after n - 1. Neither step may exceed the largest one already heard inside
    // the loop.
    EXPECT_LE(std::abs(samples[0] - samples[n - 2]), largest);
    EXPECT_LE(std::abs(samples[1] - samples[n - 1]), largest);
}

}  // namespace
