// Opening the sound track: the whole stream and its format read into
// the SoundDecoder for each kind of sound track; empty and missing streams
// fail; closeSoundTrack gives everything back.
#include "sound/sound_decoder.h"

#include "support/track_fixture.h"
#include "sound/sound_track.h"

#include <cstring>
#include <vector>

namespace {

class SoundTrackTest : public video_test::TrackTest {
protected:
    void TearDown() override {
        // Runs after every test here, also after an open that failed halfway, so closeSoundTrack
        // has to cope with any part of the decoder being unset and must leave all three pointers
        // null.
        closeSoundTrack(&track);
        EXPECT_EQ(soundDecoder.soundStream, nullptr);
        EXPECT_EQ(soundDecoder.sourceFormat, nullptr);
        EXPECT_EQ(soundDecoder.soundData, nullptr);
        expectNothingOpen();
    }

    // The stream's format and data as the AVIFile layer hands them out.
    struct Stored {
        // Kept as raw bytes because the length of a format depends on its codec.
        std::vector<uint8_t> format;
        std::vector<uint8_t> data;
    };

    // Reads the stream through AVIFile directly, without openSoundTrack, to have something
    // independent to compare with. It closes all it opened before returning, so nothing of it is
    // left when the teardown checks for open handles.
    Stored storedSound() {
        Stored stored;
        AVIFileInit();
        PAVIFILE file = nullptr;
        PAVISTREAM stream = nullptr;
        EXPECT_EQ(AVIFileOpenA(&file, track.playPath, OF_READ, nullptr), 0);
        EXPECT_EQ(AVIFileGetStream(file, &stream, streamtypeAUDIO, 0), 0);
        LONG size = 0;
        // Without a buffer the call only reports the size, which the second call then fills.
        AVIStreamReadFormat(stream, 0, nullptr, &size);
        stored.format.resize(size_t(size));
        AVIStreamReadFormat(stream, 0, stored.format.data(), &size);
        LONG bytes = 0;
        // AVIStreamLength counts samples, not bytes, so the byte size has to be asked for as well.
        // A stereo float sample, for example, is 8 bytes long.
        AVIStreamRead(stream, AVIStreamStart(stream), AVIStreamLength(stream), nullptr, 0, &bytes, nullptr);
        stored.data.resize(size_t(bytes));
        AVIStreamRead(stream, AVIStreamStart(stream), AVIStreamLength(stream), stored.data.data(), bytes, nullptr,
                      nullptr);
        // Released in the reverse order of opening: the stream, its file, then the library that
        // AVIFileInit started.
        AVIStreamRelease(stream);
        AVIFileRelease(file);
        AVIFileExit();
        return stored;
    }

    // Zeroed, so that the close in TearDown finds empty handles if a test ends before its open.
    MediaTrack track = {};
};

struct SoundCase {
    const char* name;
    const char* fixture;
    WORD formatTag;
};

// The parameter interface is added to the plain fixture, so each sound kind also goes through the
// teardown's checks.
class SoundKindTest : public SoundTrackTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundKindTest, OpenReadsTheWholeStreamAndItsFormat) {
    placeMedia(track, GetParam().fixture, "screen1.wav");
    Stored stored = storedSound();
    // Two empty buffers would compare equal below, so an empty reference must end the test here.
    ASSERT_FALSE(stored.data.empty());

    ASSERT_EQ(openSoundTrack(&track), S_OK);
    EXPECT_NE(track.file, nullptr);
    EXPECT_EQ(track.stream, nullptr) << "the sound stream is the decoder's";
    ASSERT_NE(soundDecoder.soundStream, nullptr);
    EXPECT_EQ(soundDecoder.soundInfo.fccType, DWORD(streamtypeAUDIO));
    EXPECT_GT(soundDecoder.soundLength, 0);

    // The sizes are asserted before the bytes are compared, because memcmp would otherwise read
    // past the end of the shorter buffer.
    ASSERT_EQ(soundDecoder.sourceFormatSize, int32_t(stored.format.size()));
    EXPECT_EQ(std::memcmp(soundDecoder.sourceFormat, stored.format.data(), stored.format.size()), 0);
    EXPECT_EQ(soundDecoder.sourceFormat->wFormatTag, GetParam().formatTag);

    ASSERT_EQ(soundDecoder.soundDataSize, uint32_t(stored.data.size()));
    EXPECT_EQ(std::memcmp(soundDecoder.soundData, stored.data.data(), stored.data.size()), 0);
}

// Plain PCM is stored as a 16-byte format without cbSize; read as a
// WAVEFORMATEX it has cbSize 0.
TEST_F(SoundTrackTest, ShortPcmFormatReadsAsAWholeWaveFormat) {
    placeMedia(track, "audio --codec pcm --seconds 1", "screen1.wav");
    ASSERT_EQ(openSoundTrack(&track), S_OK);
    // The cbSize field lies at offset 16, just behind the stored bytes. The memory at sourceFormat
    // therefore has to reach further than sourceFormatSize says, and be zero there.
    ASSERT_EQ(soundDecoder.sourceFormatSize, 16);
    EXPECT_EQ(soundDecoder.sourceFormat->cbSize, 0);
}

// The lambda turns the name field into the test's name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Codecs, SoundKindTest,
                         ::testing::Values(SoundCase{"Mp3", "audio --codec mp3 --seconds 2", WAVE_FORMAT_MPEGLAYER3},
                                           SoundCase{"Adpcm", "audio --codec adpcm --seconds 2 --rate 22050",
                                                     WAVE_FORMAT_IMA_ADPCM},
                                           SoundCase{"Pcm", "audio --codec pcm --seconds 1 --rate 11025",
                                                     WAVE_FORMAT_PCM},
                                           // Every sample size, from the 1-byte samples the size query
                                           // once refused to the 8-byte stereo float ones.
                                           SoundCase{"Pcm8Mono", "audio --codec pcm8 --channels 1 --rate 22050",
                                                     WAVE_FORMAT_PCM},
                                           SoundCase{"AlawMono", "audio --codec alaw --channels 1 --rate 22050",
                                                     WAVE_FORMAT_ALAW},
                                           SoundCase{"MulawMono", "audio --codec mulaw --channels 1 --rate 22050",
                                                     WAVE_FORMAT_MULAW},
                                           SoundCase{"AlawStereo", "audio --codec alaw --rate 22050",
                                                     WAVE_FORMAT_ALAW},
                                           SoundCase{"Pcm8Stereo", "audio --codec pcm8 --rate 22050",
                                                     WAVE_FORMAT_PCM},
                                           SoundCase{"FloatStereo", "audio --codec float --rate 44100 --seconds 1",
                                                     WAVE_FORMAT_IEEE_FLOAT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundTrackTest, EmptySoundStreamFails) {
    placeMedia(track, "audio --empty", "screen1.wav");
    // The format is read before the missing data is noticed, so a failed open can still leave
    // memory behind. Callers have to close the track after a failure too, as TearDown does here.
    EXPECT_EQ(openSoundTrack(&track), E_FAIL);
    EXPECT_EQ(soundDecoder.soundLength, 0);
    EXPECT_NE(soundDecoder.sourceFormat, nullptr) << "kept for closeSoundTrack";
}

TEST_F(SoundTrackTest, FileWithoutSoundStreamFails) {
    placeMedia(track, "numbered --frames 3", "screen1.wav");
    // The file itself is there, but it holds no audio stream, so the decoder's stream pointer must
    // stay null.
    EXPECT_EQ(openSoundTrack(&track), E_FAIL);
    EXPECT_EQ(soundDecoder.soundStream, nullptr);
}

TEST_F(SoundTrackTest, MissingFileGivesTheOpenError) {
    pointAtMissingFile(track);
    // Any negative HRESULT will do, since the test does not tie the failure to one code.
    EXPECT_LT(openSoundTrack(&track), 0);
    EXPECT_EQ(track.file, nullptr);
}

// The decoder exists once: the first close takes its stream and data, the
// second finds nothing left.
TEST_F(SoundTrackTest, TheFirstCloseReleasesTheDecodersShare) {
    placeMedia(track, "audio --codec pcm --seconds 1", "screen1.wav");
    ASSERT_EQ(openSoundTrack(&track), S_OK);
    MediaTrack other = {};
    // This track was never opened, yet closing it empties the decoder, because soundDecoder is
    // global and not tied to the track that filled it.
    closeSoundTrack(&other);
    EXPECT_EQ(soundDecoder.soundStream, nullptr);
    EXPECT_EQ(soundDecoder.soundData, nullptr);
    // The file handle belongs to the track and survives the other track's close; TearDown closes
    // it with its own track.
    EXPECT_NE(track.file, nullptr);
}

}  // namespace
