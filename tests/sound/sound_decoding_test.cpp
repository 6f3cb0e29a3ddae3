// Decoding the sound track through ACM: the wave-format table, the target
// rate, the chunk flags at the data's end, and every installed codec held
// against FFmpeg's own decode of the same file.
#include "sound/sound_decoder.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "mediagen/decoded_sound.h"
#include "sound/sound_track.h"
#include "support/media_fixtures.h"
#include "support/track_fixture.h"
#include "media/acm_codecs.h"

namespace {

// One row pairs a capability bit with the rate, channels and sample size that fillWaveFormat has
// to set for it. The block align and the byte rate are not stored, since the test works them out
// from these.
struct FormatRow {
    DWORD bit;
    DWORD rate;
    WORD channels;
    WORD bits;
};

TEST(WaveFormatTable, EveryCapabilityBitNamesItsPcmFormat) {
    // The bits follow a pattern: each group of four shares a rate, and within it the order is mono
    // 8, stereo 8, mono 16, stereo 16. So 0x40, bit 6, is the third of the second group: 22050 Hz,
    // mono, 16 bits.
    const FormatRow rows[] = {
        {0x1, 11025, 1, 8},  {0x2, 11025, 2, 8},  {0x4, 11025, 1, 16},  {0x8, 11025, 2, 16},
        {0x10, 22050, 1, 8}, {0x20, 22050, 2, 8}, {0x40, 22050, 1, 16}, {0x80, 22050, 2, 16},
        {0x100, 44100, 1, 8}, {0x200, 44100, 2, 8}, {0x400, 44100, 1, 16}, {0x800, 44100, 2, 16},
    };
    for (const FormatRow& row : rows) {
        WAVEFORMATEX format{};
        // A marker that a zeroed structure could not hold by itself, so a write of 0 to cbSize
        // would show up too.
        format.cbSize = 7;
        EXPECT_EQ(fillWaveFormat(&format, row.bit), &format);
        EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM) << row.bit;
        EXPECT_EQ(format.nSamplesPerSec, row.rate) << row.bit;
        EXPECT_EQ(format.nChannels, row.channels) << row.bit;
        EXPECT_EQ(format.wBitsPerSample, row.bits) << row.bit;
        // For the last row, 0x800, this is 2 * 16 / 8 = 4 bytes a frame, and the byte rate below
        // is 44100 * 4 = 176400.
        EXPECT_EQ(format.nBlockAlign, row.channels * row.bits / 8) << row.bit;
        EXPECT_EQ(format.nAvgBytesPerSec, row.rate * row.channels * row.bits / 8) << row.bit;
        EXPECT_EQ(format.cbSize, 7) << "not touched";
    }
}

TEST(WaveFormatTable, AnotherValueOnlyRecomputesTheDerivedSizes) {
    WAVEFORMATEX zeroed{};
    // 0x3 is two table bits at once and matches no row, so channels and sample size stay 0 and
    // both products come out as 0.
    fillWaveFormat(&zeroed, 0x3);
    EXPECT_EQ(zeroed.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(zeroed.nBlockAlign, 0);
    EXPECT_EQ(zeroed.nAvgBytesPerSec, 0u);

    WAVEFORMATEX kept{};
    // With 0x1000, the bit above the table's last, the caller's own values are kept: 1 * 16 / 8 =
    // 2 bytes a block, and 8000 * 2 = 16000 bytes a second.
    kept.nChannels = 1;
    kept.wBitsPerSample = 16;
    kept.nSamplesPerSec = 8000;
    fillWaveFormat(&kept, 0x1000);
    EXPECT_EQ(kept.nBlockAlign, 2);
    EXPECT_EQ(kept.nAvgBytesPerSec, 16000u);
}

class SoundDecodingTest : public video_test::TrackTest {
protected:
    void TearDown() override {
        // The conversion goes first because it works on the data that closeSoundTrack frees. The
        // rate test has already closed both when this runs, so both calls must accept having
        // nothing left to close.
        closeConversion();
        closeSoundTrack(&track);
    }

    // The whole data converted once, chunk by chunk as the streaming thread
    // does, until the read position wraps.
    std::vector<int16_t> convertWholeData() {
        std::vector<int16_t> out;
        // The position is 0 before the first chunk as well as after the wrap, so the test has to
        // come after the body; a plain while loop would convert nothing.
        do {
            // EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
            // function that returns a vector.
            EXPECT_EQ(convertNextChunk(), S_OK);
            const DWORD bytes = soundDecoder.convertHeader.cbDstLengthUsed;
            EXPECT_LE(bytes, soundDecoder.convertedChunkSize);
            const auto* samples = reinterpret_cast<const int16_t*>(soundDecoder.convertedBuffer);
            // The byte count is halved for 16-bit samples. Left and right are interleaved, so the
            // result counts samples, not frames.
            out.insert(out.end(), samples, samples + bytes / 2);
            advanceReadPosition();
        } while (soundDecoder.readPosition != 0);
        return out;
    }

    MediaTrack track = {};
};

struct RateCase {
    const char* fixture;
    DWORD target;
};

TEST_F(SoundDecodingTest, TheTargetIs22050OnlyForA22050Source) {
    // The target does not follow the nearest rate: 11025 goes up to 44100 rather than to 22050,
    // and 48000 comes down to 44100.
    const RateCase cases[] = {
        {"audio --codec pcm --rate 11025 --seconds 1", 44100},
        {"audio --codec pcm --rate 22050 --seconds 1", 22050},
        {"audio --codec pcm --rate 44100 --seconds 1", 44100},
        {"audio --codec pcm --rate 48000 --seconds 1", 44100},
    };
    for (const RateCase& c : cases) {
        placeMedia(track, c.fixture, "screen1.wav");
        ASSERT_EQ(openSoundTrack(&track), S_OK) << c.fixture;
        ASSERT_EQ(prepareConversion(), S_OK) << c.fixture;
        EXPECT_EQ(soundDecoder.pcmFormat.nSamplesPerSec, c.target) << c.fixture;
        EXPECT_EQ(soundDecoder.pcmFormat.nChannels, 2);
        EXPECT_EQ(soundDecoder.pcmFormat.wBitsPerSample, 16);
        EXPECT_EQ(soundDecoder.pcmFormat.nBlockAlign, 4);
        // All cases share the one global soundDecoder, so each must be closed before the next file
        // is opened into it.
        closeConversion();
        closeSoundTrack(&track);
    }
}

// The flags expected before a chunk is converted, and the number of source bytes that chunk then
// takes.
struct FlagStep {
    DWORD flags;
    DWORD sourceBytes;
};

// Sound data of a given size, 16-bit stereo PCM, which ACM takes whole.
void useSoundData(uint32_t bytes) {
    WAVEFORMATEX pcm{};
    fillWaveFormat(&pcm, WAVE_FORMAT_4S16);
    // The decoder owns both allocations from here on, and the fixture's TearDown gives them back
    // through freeSoundData. The zeroed samples are silence, which is enough because the test
    // looks at lengths and flags only.
    soundDecoder.sourceFormat = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX)));
    *soundDecoder.sourceFormat = pcm;
    soundDecoder.sourceFormatSize = sizeof(WAVEFORMATEX);
    soundDecoder.soundData = static_cast<BYTE*>(std::calloc(1, bytes));
    soundDecoder.soundDataSize = bytes;
}

// The steps run in order on one decoder, so each begins at the read position the step before it
// left.
struct FlagsCase {
    const char* name;
    uint32_t dataBytes;
    std::vector<FlagStep> steps;
};

// The data is made in memory and no track is opened, so the teardown calls freeSoundData instead
// of closeSoundTrack.
class ChunkFlags : public ::testing::TestWithParam<FlagsCase> {
protected:
    void TearDown() override {
        closeConversion();
        freeSoundData();
    }
    // As a member it outlives TearDown, so the simulated machine is still there when the
    // conversion is closed.
    platform::sim::SimMachine sim;
};

TEST_P(ChunkFlags, FollowTheDataToItsEndAndBackToItsStart) {
    useSoundData(GetParam().dataBytes);
    ASSERT_EQ(prepareConversion(), S_OK);
    for (const FlagStep& step : GetParam().steps) {
        // Asked before the conversion, while the read position still marks the start of the chunk
        // the flags are for.
        const DWORD flags = nextChunkFlags();
        EXPECT_EQ(flags, step.flags) << "at " << soundDecoder.readPosition;
        ASSERT_EQ(convertNextChunk(), S_OK);
        EXPECT_EQ(soundDecoder.convertHeader.cbSrcLength, step.sourceBytes);
        EXPECT_EQ(soundDecoder.convertHeader.cbSrcLengthUsed, step.sourceBytes);
        EXPECT_EQ(soundDecoder.convertHeader.cbDstLengthUsed, step.sourceBytes) << "PCM to the same PCM";
        // With 40000 bytes the position goes 0, 32768, then back to 0, because the second chunk
        // takes the remaining 40000 - 32768 = 7232 bytes.
        advanceReadPosition();
    }
}

constexpr DWORD align = ACM_STREAMCONVERTF_BLOCKALIGN;
constexpr DWORD start = ACM_STREAMCONVERTF_START;
constexpr DWORD end = ACM_STREAMCONVERTF_END;

// Data of exactly one chunk is first and last at once, so it carries start and end together. The
// last step of each case repeats the first, which shows that the wrap really returned to the
// beginning.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ChunkFlags,
    ::testing::Values(FlagsCase{"Exactly32768", 32768, {{align | start | end, 32768}, {align | start | end, 32768}}},
                      FlagsCase{"Of40000",
                                40000,
                                {{align | start, 32768}, {align | end, 7232}, {align | start, 32768}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CodecCase {
    const char* name;
    const char* fixture;
    WORD tag;
    int tolerance;  // largest difference from FFmpeg's decode, in 16-bit steps
};

// SoundDecodingTest is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CodecTable : public SoundDecodingTest, public ::testing::WithParamInterface<CodecCase> {};

// ACM and FFmpeg run the same decoder and resampler; what may differ is how
// the bytes reach the decoder (whole blocks and parsed frames here, the
// demuxer's packets there), which changes nothing for these codecs. The
// tolerance is 0 for PCM and 1 step elsewhere, for float rounding.
TEST_P(CodecTable, DecodesAsFfmpegDoes) {
    const CodecCase& c = GetParam();
    // The same fixture is used twice: FFmpeg reads it by its host path, and placeMedia makes it
    // available to the track.
    const std::string hostFile = mediaFixture(c.fixture);
    ASSERT_FALSE(hostFile.empty());
    placeMedia(track, c.fixture, "screen1.wav");
    ASSERT_EQ(openSoundTrack(&track), S_OK);
    EXPECT_EQ(soundDecoder.sourceFormat->wFormatTag, c.tag);
    ASSERT_EQ(prepareConversion(), S_OK);
    const std::vector<int16_t> ours = convertWholeData();
    // FFmpeg is asked for the decoder's own target rate and two channels, so that both results
    // line up sample by sample. The 8000 Hz mono GSM file, for one, is compared as 44100 Hz
    // stereo.
    const std::vector<int16_t> theirs =
        mediagen::decodeSound(hostFile, int(soundDecoder.pcmFormat.nSamplesPerSec), 2);
    ASSERT_FALSE(theirs.empty());
    // This has to stop the test on a mismatch, since the loop below indexes both vectors by the
    // length of the first.
    ASSERT_EQ(ours.size(), theirs.size());
    int largest = 0;
    for (size_t i = 0; i < ours.size(); ++i) largest = std::max(largest, std::abs(int(ours[i]) - int(theirs[i])));
    EXPECT_LE(largest, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Installed, CodecTable,
    ::testing::Values(
        CodecCase{"Pcm16", "audio --codec pcm --rate 44100 --seconds 1", WAVE_FORMAT_PCM, 0},
        CodecCase{"Pcm8At11025", "audio --codec pcm8 --rate 11025 --channels 1 --seconds 1", WAVE_FORMAT_PCM, 0},
        CodecCase{"MsAdpcm", "audio --codec msadpcm --rate 22050 --seconds 1", WAVE_FORMAT_ADPCM, 1},
        CodecCase{"Float", "audio --codec float --rate 44100 --seconds 1", WAVE_FORMAT_IEEE_FLOAT, 1},
        CodecCase{"Alaw", "audio --codec alaw --rate 22050 --seconds 1", WAVE_FORMAT_ALAW, 1},
        CodecCase{"Mulaw", "audio --codec mulaw --rate 22050 --channels 1 --seconds 1", WAVE_FORMAT_MULAW, 1},
        CodecCase{"ImaAdpcm", "audio --codec adpcm --rate 22050 --seconds 1", WAVE_FORMAT_IMA_ADPCM, 1},
        CodecCase{"Gsm", "audio --codec gsm --rate 8000 --channels 1 --seconds 1", WAVE_FORMAT_GSM610, 1},
        // FFmpeg has no layer 1 encoder; layer 1 takes layer 2's path.
        CodecCase{"MpegLayer2", "audio --codec mp2 --rate 44100 --seconds 1", WAVE_FORMAT_MPEG, 1},
        CodecCase{"MpegLayer3", "audio --codec mp3 --rate 44100 --seconds 2", WAVE_FORMAT_MPEGLAYER3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundDecodingTest, AFormatNoCodecKnowsFailsThePreparation) {
    placeMedia(track, "audio --codec gsm --rate 8000 --channels 1 --seconds 1", "screen1.wav");
    ASSERT_EQ(openSoundTrack(&track), S_OK);
    // The codec is removed after the track has opened, so the failure can only come from
    // prepareConversion.
    platform::machine().service<platform::AcmCodecs>().uninstall(WAVE_FORMAT_GSM610);
    EXPECT_EQ(prepareConversion(), E_FAIL);
    // TearDown still calls closeConversion after the failure, so no half-opened stream handle may
    // be left behind.
    EXPECT_EQ(soundDecoder.acmStream, nullptr);
}

}  // namespace
