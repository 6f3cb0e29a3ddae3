// The sound track's open as the player does it: the stream's format record
// and its whole data, which must be the bytes the file stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "media/media_test_helpers.h"
#include "media/riff_reference.h"
#include "support/media_fixtures.h"

namespace {

struct SoundCase {
    const char* name;
    const char* fixture;
    WORD formatTag;
    DWORD rate;
};

// The codings cover both ways a stream can count samples: a fixed sample size, and a size of zero
// where a sample is one whole chunk. The tests below branch on reference.sampleSize, not on the
// coding.
const SoundCase sounds[] = {
    {"Mp3At44100", "audio --codec mp3 --rate 44100 --seconds 2", WAVE_FORMAT_MPEGLAYER3, 44100},
    {"Mp3At22050", "audio --codec mp3 --rate 22050 --seconds 2", WAVE_FORMAT_MPEGLAYER3, 22050},
    {"ImaAdpcmAt22050", "audio --codec adpcm --rate 22050 --seconds 2", WAVE_FORMAT_IMA_ADPCM, 22050},
    {"ImaAdpcmAt44100", "audio --codec adpcm --rate 44100 --seconds 1", WAVE_FORMAT_IMA_ADPCM, 44100},
    {"PcmAt44100", "audio --codec pcm --rate 44100 --seconds 1", WAVE_FORMAT_PCM, 44100},
};

// Gives each test the same file twice: placed on the drive for AVIFile to open, and parsed
// straight from the host as the expected result.
class SoundStream : public ::testing::TestWithParam<SoundCase> {
protected:
    void SetUp() override {
        hostFile = mediaFixture(GetParam().fixture);
        ASSERT_FALSE(hostFile.empty());
        path = media_test::placeOnDrive(sim, hostFile, "sound.avi");
        // Stream 0 counts streams of every type, while the tests open the first audio stream. The
        // two agree as long as the sound is the fixture's first stream.
        reference = media_test::readReferenceStream(hostFile, 0);
        ASSERT_FALSE(reference.chunks.empty());
    }

    platform::sim::SimMachine sim;
    std::string hostFile, path;
    media_test::ReferenceStream reference;
};

TEST_P(SoundStream, FormatRecordIsTheStoredOne) {
    media_test::OpenedStream sound(path, streamtypeAUDIO);
    ASSERT_EQ(sound.streamResult, 0);
    LONG size = 0;
    // With no buffer the call just reports the record's size, which then sizes the buffer for the
    // second call.
    ASSERT_EQ(AVIStreamReadFormat(sound.stream, 0, nullptr, &size), 0);
    ASSERT_EQ(size, static_cast<LONG>(reference.format.size()));
    std::vector<uint8_t> format(static_cast<size_t>(size));
    ASSERT_EQ(AVIStreamReadFormat(sound.stream, 0, format.data(), &size), 0);
    EXPECT_EQ(format, reference.format);
    // PCM may be stored as the 16-byte record without cbSize.
    ASSERT_GE(size, 16);
    WAVEFORMATEX wave{};
    std::memcpy(&wave, format.data(), std::min(format.size(), sizeof wave));
    EXPECT_EQ(wave.wFormatTag, GetParam().formatTag);
    EXPECT_EQ(wave.nSamplesPerSec, GetParam().rate);
    EXPECT_EQ(wave.nChannels, 2);
    if (wave.wFormatTag != WAVE_FORMAT_PCM) {
        // Outside PCM the record is the 18-byte structure plus cbSize extra bytes, so a cbSize of
        // 12 has to give 30.
        EXPECT_EQ(size, static_cast<LONG>(sizeof wave + wave.cbSize));
    }
}

TEST_P(SoundStream, WholeDataIsTheStoredChunksInOrder) {
    media_test::OpenedStream sound(path, streamtypeAUDIO);
    ASSERT_EQ(sound.streamResult, 0);
    std::vector<uint8_t> stored;
    for (const auto& chunk : reference.chunks) stored.insert(stored.end(), chunk.begin(), chunk.end());

    LONG start = AVIStreamStart(sound.stream), length = AVIStreamLength(sound.stream);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(static_cast<uint32_t>(length), reference.length);
    LONG bytes = -1, samples = -1;
    // A read without a buffer reports how many bytes and samples the range holds. Both outputs
    // start at -1 so that a call that leaves them untouched is noticed.
    ASSERT_EQ(AVIStreamRead(sound.stream, start, length, nullptr, 0, &bytes, &samples), 0);
    EXPECT_EQ(bytes, static_cast<LONG>(stored.size()));
    EXPECT_EQ(samples, length);

    // The 16 spare bytes lie beyond the size passed to the read. Their 0xEE filling shows whether
    // the read stayed within that size.
    std::vector<uint8_t> data(stored.size() + 16, 0xEE);
    ASSERT_EQ(AVIStreamRead(sound.stream, start, length, data.data(), bytes, &bytes, &samples), 0);
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + bytes), stored);
    EXPECT_EQ(data[stored.size()], 0xEE) << "wrote past the bytes it reported";
}

TEST_P(SoundStream, PartialReadsPickTheRightSamples) {
    media_test::OpenedStream sound(path, streamtypeAUDIO);
    ASSERT_EQ(sound.streamResult, 0);
    std::vector<uint8_t> stored;
    for (const auto& chunk : reference.chunks) stored.insert(stored.end(), chunk.begin(), chunk.end());
    LONG length = AVIStreamLength(sound.stream);
    // A range from inside the stream, ending at about 7/12 of it, so neither its start nor its end
    // falls on the stream's own. A length of 24 gives samples 8 to 13.
    LONG from = length / 3, count = length / 4;
    size_t offset = 0, expectedSize = 0;
    if (reference.sampleSize) {
        // Fixed-size samples are found by multiplying: with 4-byte samples and a length of 44100,
        // from is 14700 and the range starts at byte 58800.
        offset = static_cast<size_t>(from) * reference.sampleSize;
        expectedSize = static_cast<size_t>(count) * reference.sampleSize;
    } else {
        // Here one sample is one chunk and the sizes may differ, so the offset is the sum of the
        // chunks before the range.
        for (LONG i = 0; i < from; ++i) offset += reference.chunks[i].size();
        for (LONG i = from; i < from + count; ++i) expectedSize += reference.chunks[i].size();
    }
    std::vector<uint8_t> data(expectedSize);
    LONG bytes = 0, samples = 0;
    ASSERT_EQ(AVIStreamRead(sound.stream, from, count, data.data(), static_cast<LONG>(data.size()), &bytes, &samples), 0);
    EXPECT_EQ(samples, count);
    EXPECT_EQ(data, std::vector<uint8_t>(stored.begin() + offset, stored.begin() + offset + expectedSize));
}

TEST_P(SoundStream, ASmallBufferTakesWholeSamplesOnly) {
    media_test::OpenedStream sound(path, streamtypeAUDIO);
    ASSERT_EQ(sound.streamResult, 0);
    LONG length = AVIStreamLength(sound.stream);
    size_t first = reference.sampleSize ? reference.sampleSize : reference.chunks[0].size();
    // Room for one and a half times the first sample. With 4-byte samples that is 6 bytes: one
    // sample is delivered and data[4] keeps its filling. For chunk-sized samples this relies on
    // the second chunk not fitting into the remaining half.
    std::vector<uint8_t> data(first + first / 2, 0xEE);
    LONG bytes = 0, samples = 0;
    ASSERT_EQ(AVIStreamRead(sound.stream, 0, length, data.data(), static_cast<LONG>(data.size()), &bytes, &samples), 0);
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(bytes, static_cast<LONG>(first));
    EXPECT_EQ(data[first], 0xEE);
    // One byte less than the first sample is an error rather than a success with zero samples, and
    // the byte count still has to be written as 0.
    EXPECT_EQ(AVIStreamRead(sound.stream, 0, length, data.data(), static_cast<LONG>(first - 1), &bytes, &samples),
              AVIERR_BUFFERTOOSMALL);
    EXPECT_EQ(bytes, 0);
}

TEST_P(SoundStream, ReadsOutsideTheStreamGiveNothing) {
    media_test::OpenedStream sound(path, streamtypeAUDIO);
    ASSERT_EQ(sound.streamResult, 0);
    LONG length = AVIStreamLength(sound.stream);
    LONG bytes = -1, samples = -1;
    // Starting right at the end is a valid read of nothing, not an error.
    EXPECT_EQ(AVIStreamRead(sound.stream, length, 10, nullptr, 0, &bytes, &samples), 0);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(samples, 0);
    // A count that runs past the end is cut to what is left, here the last sample. A start before
    // the stream, as in the read further down, is rejected instead.
    EXPECT_EQ(AVIStreamRead(sound.stream, length - 1, 1000, nullptr, 0, &bytes, &samples), 0);
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(AVIStreamRead(sound.stream, -1, 1, nullptr, 0, &bytes, &samples), AVIERR_BADPARAM);
}

INSTANTIATE_TEST_SUITE_P(Codings, SoundStream, ::testing::ValuesIn(sounds),
                         [](const auto& info) { return std::string(info.param.name); });

// A stream without data still opens and has a format record of at least 18 bytes, the structure
// including cbSize. Opening must therefore not depend on finding a first chunk.
TEST(SoundStreamEmpty, HasNoSamplesAndNoData) {
    platform::sim::SimMachine sim;
    std::string file = mediaFixture("audio --codec mp3 --empty");
    ASSERT_FALSE(file.empty());
    media_test::OpenedStream sound(media_test::placeOnDrive(sim, file, "sound.avi"), streamtypeAUDIO);
    ASSERT_EQ(sound.streamResult, 0);
    EXPECT_EQ(AVIStreamLength(sound.stream), 0);
    LONG bytes = -1, samples = -1;
    EXPECT_EQ(AVIStreamRead(sound.stream, 0, 0, nullptr, 0, &bytes, &samples), 0);
    EXPECT_EQ(bytes, 0);
    LONG size = 0;
    EXPECT_EQ(AVIStreamReadFormat(sound.stream, 0, nullptr, &size), 0);
    EXPECT_GE(size, 18);
}

TEST(SoundStreamFormat, ASmallFormatBufferIsFilledAndReported) {
    platform::sim::SimMachine sim;
    std::string file = mediaFixture("audio --codec adpcm --rate 22050 --seconds 1");
    ASSERT_FALSE(file.empty());
    media_test::OpenedStream sound(media_test::placeOnDrive(sim, file, "sound.avi"), streamtypeAUDIO);
    ASSERT_EQ(sound.streamResult, 0);
    // The buffer has 8 bytes but the call is told 6, so byte 6 shows a write past the stated size.
    std::vector<uint8_t> format(8, 0xEE);
    LONG size = 6;
    // Too small a buffer is reported as an error and yet filled as far as it goes. The first byte
    // is the low byte of the format tag, which is enough to recognise it.
    EXPECT_EQ(AVIStreamReadFormat(sound.stream, 0, format.data(), &size), AVIERR_BUFFERTOOSMALL);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(format[6], 0xEE);
    EXPECT_EQ(format[0], WAVE_FORMAT_IMA_ADPCM);
}

}  // namespace
