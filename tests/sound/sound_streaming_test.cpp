// The stream loop on the sim's virtual sound device: what is heard is the
// decoder's output in order, across the buffer's wrap and the data's seam;
// short data loops in the pre-fill; the volume scale; no device; lost and
// stopped buffers; stop and release at every step.
#include "sound/sound_streamer.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/acm_codecs.h"
#include "sound/sound_decoder.h"
#include "sound/gain_ramp.h"
#include "sound/sound_device.h"
#include "sound/sound_track.h"
#include "support/track_fixture.h"

namespace {

constexpr uint32_t step = 10;  // virtual milliseconds the clock moves at a time

class StreamingTest : public video_test::TrackTest {
protected:
    void SetUp() override { sim.audio.present = true; }
    void TearDown() override {
        stopSound();
        waitForSoundThread(2000);
        releaseSound();
        closeSoundTrack(&track);
    }

    void open(const char* fixture) {
        placeMedia(track, fixture, "screen1.wav");
        ASSERT_EQ(openSoundTrack(&track), S_OK);
    }

    // Starts the thread and waits (real time) for its pre-fill to end in
    // Play, so that the virtual clock runs only once there is something to hear.
    void startAndWaitForPlayback() {
        startSound();
        DWORD status = 0;
        for (int tries = 0; tries < 2000 && !(status & DSBSTATUS_PLAYING); ++tries) {
            ::usleep(5000);
            soundStreamer.streamBuffer->GetStatus(&status);
        }
        ASSERT_TRUE(status & DSBSTATUS_PLAYING);
    }

    // Runs the device for ms of virtual time, letting it catch up each step.
    void play(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += step) {
            sim.clock.advance(step);
            ASSERT_TRUE(sim.audio.catchUp());
        }
    }

    // The whole data converted in one go on a stream of its own.
    std::vector<int16_t> referenceConversion() {
        HACMSTREAM stream = nullptr;
        WAVEFORMATEX pcm = soundDecoder.pcmFormat;
        EXPECT_EQ(acmStreamOpen(&stream, nullptr, soundDecoder.sourceFormat, &pcm, nullptr, 0, 0, 0), 0u);
        DWORD room = 0;
        EXPECT_EQ(acmStreamSize(stream, soundDecoder.soundDataSize, &room, ACM_STREAMSIZEF_SOURCE), 0u);
        std::vector<uint8_t> source(soundDecoder.soundData, soundDecoder.soundData + soundDecoder.soundDataSize);
        std::vector<int16_t> out(room / 2);
        ACMSTREAMHEADER header{};
        header.cbStruct = sizeof header;
        header.pbSrc = source.data();
        header.cbSrcLength = DWORD(source.size());
        header.pbDst = reinterpret_cast<BYTE*>(out.data());
        header.cbDstLength = room;
        EXPECT_EQ(acmStreamPrepareHeader(stream, &header, 0), 0u);
        EXPECT_EQ(acmStreamConvert(stream, &header,
                                   ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END),
                  0u);
        out.resize(header.cbDstLengthUsed / 2);
        acmStreamUnprepareHeader(stream, &header, 0);
        acmStreamClose(stream, 0);
        return out;
    }

    // What was heard, from the first period that starts the data, is the
    // data over and over: no gap, no repeat. Returns the samples compared.
    // With gapsAllowed, whole silent periods (a device that is back before
    // its buffer plays again) are left out first.
    size_t expectHeardLoopOf(const std::vector<int16_t>& data, bool gapsAllowed = false) {
        const size_t period = size_t(sim.audio.period) * 2;
        std::vector<int16_t> heard;
        const std::vector<int16_t> all = sim.audio.heard();
        for (size_t at = 0; at + period <= all.size(); at += period) {
            const bool silent = std::all_of(all.begin() + long(at), all.begin() + long(at + period),
                                            [](int16_t v) { return v == 0; });
            if (!silent || !gapsAllowed) heard.insert(heard.end(), all.begin() + long(at), all.begin() + long(at + period));
        }
        const size_t probe = std::min<size_t>(2048, data.size());
        size_t start = SIZE_MAX;
        for (size_t at = 0; at + probe <= heard.size(); at += period) {
            if (std::equal(data.begin(), data.begin() + long(probe), heard.begin() + long(at))) {
                start = at;
                break;
            }
        }
        EXPECT_NE(start, SIZE_MAX) << "the data's start was never heard";
        if (start == SIZE_MAX) return 0;
        size_t compared = 0;
        for (size_t i = start; i < heard.size(); ++i, ++compared) {
            if (heard[i] != data[compared % data.size()]) {
                ADD_FAILURE() << "heard sample " << i << " is not the data's sample " << compared % data.size()
                              << " of loop " << compared / data.size();
                break;
            }
        }
        return compared;
    }

    // The streaming buffer's status once it shows `wanted` under `mask`, or
    // as it is after a real-time bound: the thread and the device's reopen
    // run on threads of their own.
    DWORD statusOnceItShows(DWORD mask, DWORD wanted) {
        DWORD status = 0;
        // Up to 10 s of real time: a loaded machine (ThreadSanitizer beside
        // other builds) may keep the device's reopening thread waiting long.
        for (int tries = 0; tries < 2000; ++tries) {
            soundStreamer.streamBuffer->GetStatus(&status);
            if ((status & mask) == wanted) break;
            sim.clock.advance(step);
            ::usleep(5000);
        }
        return status;
    }

    platform::SoundDevice& device() { return platform::machine().service<platform::SoundDevice>(); }

    MediaTrack track = {};
};

TEST_F(StreamingTest, TheDataIsHeardInOrderAcrossTheWrapAndTheSeam) {
    open("audio --codec pcm --rate 44100 --seconds 1");
    ASSERT_EQ(initSound(), S_OK);
    const std::vector<int16_t> data(reinterpret_cast<const int16_t*>(soundDecoder.soundData),
                                    reinterpret_cast<const int16_t*>(soundDecoder.soundData) +
                                        soundDecoder.soundDataSize / 2);
    EXPECT_EQ(sim.audio.openRate(), 44100) << "the primary buffer's format";
    EXPECT_EQ(sim.audio.openChannels(), 2);
    startAndWaitForPlayback();
    play(4000);
    const size_t compared = expectHeardLoopOf(data);
    // Past the buffer's wrap (ten chunks) and three seams of the data.
    EXPECT_GT(compared * 2, size_t(soundStreamer.bufferSize));
    EXPECT_GT(compared, 3 * data.size());
    EXPECT_EQ(device().underruns(), 0u) << "the write position stays ahead of the play cursor";
}

TEST_F(StreamingTest, DataShorterThanTwoChunksLoopsFromThePreFill) {
    open("audio --codec pcm8 --rate 11025 --channels 1 --seconds 1");
    ASSERT_EQ(initSound(), S_OK);
    const std::vector<int16_t> converted = referenceConversion();
    ASSERT_LT(converted.size() * 2, 2 * size_t(soundDecoder.convertedChunkSize));
    startAndWaitForPlayback();
    play(3000);
    EXPECT_GT(expectHeardLoopOf(converted), 2 * converted.size());
}

TEST_F(StreamingTest, TheVolumeScaleMapsOntoHundredthsOfADecibel) {
    open("audio --codec pcm --rate 44100 --seconds 1");
    ASSERT_EQ(initSound(), S_OK);
    LONG level = 1;
    readVolume(&level);
    EXPECT_EQ(level, 0) << "a new buffer plays at full level";
    struct VolumeCase {
        LONG volume;
        HRESULT result;
        LONG level;
    };
    const VolumeCase cases[] = {{10000, S_OK, 0},        {0, S_OK, -10000}, {5000, S_OK, -5000},
                                {10500, DSERR_INVALIDPARAM, -5000}, {-1, DSERR_INVALIDPARAM, -5000}};
    for (const VolumeCase& c : cases) {
        EXPECT_EQ(setVolume(c.volume), c.result) << c.volume;
        readVolume(&level);
        EXPECT_EQ(level, c.level) << c.volume;
    }
}

TEST_F(StreamingTest, TheVolumeIsAppliedAsTheSamplesAreMixed) {
    open("audio --codec pcm --rate 44100 --seconds 1");
    ASSERT_EQ(initSound(), S_OK);
    setVolume(10000 - 2000);  // -20 dB: a tenth of the amplitude
    startAndWaitForPlayback();
    play(1500);  // the whole data, once at least
    const std::vector<int16_t> heard = sim.audio.heard();
    const auto* data = reinterpret_cast<const int16_t*>(soundDecoder.soundData);
    int loudestHeard = 0, loudestData = 0;
    for (int16_t s : heard) loudestHeard = std::max(loudestHeard, std::abs(int(s)));
    for (size_t i = 0; i < soundDecoder.soundDataSize / 2; ++i)
        loudestData = std::max(loudestData, std::abs(int(data[i])));
    ASSERT_GT(loudestData, 1000);
    EXPECT_NEAR(double(loudestHeard) / loudestData, 0.1, 0.01);
}

// The teardown's order: the start volume read from the new buffer (0) is
// set back first, which is -10000 on the buffer, so what plays until the
// stop is silence.
TEST_F(StreamingTest, TheTeardownFallsSilentBeforeItStops) {
    open("audio --codec pcm --rate 44100 --seconds 1");
    ASSERT_EQ(initSound(), S_OK);
    LONG startVolume = 1;
    readVolume(&startVolume);
    setVolume(8000);  // the settings' volume
    startAndWaitForPlayback();
    play(500);
    const std::vector<int16_t> loud = sim.audio.heard();
    const size_t before = loud.size();
    EXPECT_TRUE(std::any_of(loud.begin(), loud.end(), [](int16_t v) { return v != 0; }));
    setVolume(startVolume);
    LONG level = 0;
    readVolume(&level);
    EXPECT_EQ(level, -10000);
    play(200);  // the teardown's pause before the stop
    const std::vector<int16_t> heard = sim.audio.heard();
    // One period may have been mixed before the change, and the level then
    // ramps down over 10 ms.
    const size_t rampFrames = 44100 / platform::GainRamp::rampsPerSecond;
    const size_t from = before + 2 * (size_t(sim.audio.period) + rampFrames);
    ASSERT_GT(heard.size(), from);
    EXPECT_TRUE(std::all_of(heard.begin() + long(from), heard.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(StreamingTest, WithoutADeviceTheRangeIsSetAndTheThreadEndsAtOnce) {
    sim.audio.present = false;
    open("audio --codec pcm --rate 44100 --seconds 1");
    EXPECT_EQ(initSound(), DSERR_NODRIVER);
    startSound();
    EXPECT_EQ(soundStreamer.volumeMinimum, 0);
    EXPECT_EQ(soundStreamer.volumeMaximum, 10000);
    ASSERT_NE(soundStreamer.streamThread, nullptr);
    EXPECT_EQ(WaitForSingleObject(soundStreamer.streamThread, 2000), WAIT_OBJECT_0);
    LONG level = 1234;
    EXPECT_EQ(readVolume(&level), S_OK);
    EXPECT_EQ(level, 1234);
    EXPECT_EQ(setVolume(5000), S_OK);
    EXPECT_EQ(stopSound(), S_OK);
    ASSERT_NE(soundDecoder.acmStream, nullptr);
    releaseSound();
    EXPECT_EQ(soundDecoder.acmStream, nullptr) << "the conversion is all there was to release";
}

TEST_F(StreamingTest, AHeldDeviceIsReportedAsAllocated) {
    sim.audio.heldByAnother = true;
    open("audio --codec pcm --rate 44100 --seconds 1");
    EXPECT_EQ(initSound(), DSERR_ALLOCATED);
}

TEST_F(StreamingTest, AFailedSetFormatIsReturned) {
    sim.audio.refuseNewFormats = true;
    open("audio --codec pcm --rate 44100 --seconds 1");
    EXPECT_LT(initSound(), 0);
    EXPECT_FALSE(soundStreamer.initialised);
}

TEST_F(StreamingTest, StopAndReleaseBeforeInitAndReleaseTwiceDoNothingHarmful) {
    EXPECT_EQ(stopSound(), S_OK);
    releaseSound();
    open("audio --codec pcm --rate 44100 --seconds 1");
    ASSERT_EQ(initSound(), S_OK);
    releaseSound();
    releaseSound();
    EXPECT_FALSE(soundStreamer.initialised);
    EXPECT_EQ(soundStreamer.directSound, nullptr);
}

// Lost while the thread writes: Lock answers DSERR_BUFFERLOST until a
// reopen finds the device; the thread then sees the lost status on its stop
// event and plays again, and the data goes on where it was.
TEST_F(StreamingTest, ALostBufferIsWrittenAndPlayedAgainOnceTheDeviceIsBack) {
    open("audio --codec pcm --rate 44100 --seconds 1");
    ASSERT_EQ(initSound(), S_OK);
    const std::vector<int16_t> data(reinterpret_cast<const int16_t*>(soundDecoder.soundData),
                                    reinterpret_cast<const int16_t*>(soundDecoder.soundData) +
                                        soundDecoder.soundDataSize / 2);
    sim.audio.loseAt(44100, 2);
    startAndWaitForPlayback();
    play(1500);
    DWORD status = statusOnceItShows(DSBSTATUS_PLAYING | DSBSTATUS_BUFFERLOST, DSBSTATUS_PLAYING);
    play(1500);
    // Up to the loss and on after it, in order; how much of the second
    // stretch the virtual clock gets through depends on when the reopen ran.
    EXPECT_GT(expectHeardLoopOf(data, true), data.size() / 2);
    EXPECT_EQ(status & (DSBSTATUS_PLAYING | DSBSTATUS_BUFFERLOST), DWORD(DSBSTATUS_PLAYING));
}

TEST_F(StreamingTest, AnUnaskedStopWaitsForTheLostStatusThenPlaysAgain) {
    open("audio --codec pcm --rate 44100 --seconds 1");
    ASSERT_EQ(initSound(), S_OK);
    sim.audio.interruptAt(22050);
    startAndWaitForPlayback();
    play(1000);
    DWORD status = 0;
    soundStreamer.streamBuffer->GetStatus(&status);
    EXPECT_EQ(status, 0u) << "stopped, not lost: the thread waits; played " << sim.audio.framesPlayed();
    const uint64_t before = sim.audio.framesPlayed();
    sim.audio.loseAt(before, 1);
    status = statusOnceItShows(DSBSTATUS_PLAYING, DSBSTATUS_PLAYING);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING) << "played again once the status said lost";
    EXPECT_FALSE(status & DSBSTATUS_BUFFERLOST);
}

}  // namespace

namespace {

// The teardown's mend: with conversions made slow, the stop comes in the
// middle of a fill; the wait lets the fill end before anything is freed
// (ASan sees every use after a free). A thread that outlives the bound
// keeps everything it uses.
class TeardownTest : public StreamingTest {
protected:
    void slowConversions(int ms) {
        platform::machine().service<platform::AcmCodecs>().setConversionPause(std::chrono::milliseconds(ms));
    }
};

TEST_F(TeardownTest, TheWaitOutlastsAFillThatTheStopInterrupts) {
    open("audio --codec pcm --rate 44100 --seconds 1");
    slowConversions(3);
    for (int run = 0; run < 100; ++run) {
        ASSERT_EQ(initSound(), S_OK);
        startSound();
        play(run % 2 ? 200 : 0);  // every other stop lands in the pre-fill
        stopSound();
        waitForSoundThread(2000);
        ASSERT_FALSE(soundStreamer.threadLeftRunning) << "run " << run;
        releaseSound();
        EXPECT_EQ(soundStreamer.streamThread, nullptr);
    }
}

TEST_F(TeardownTest, AStopDuringThePreFillStillStartsPlaybackThenEnds) {
    open("audio --codec pcm --rate 44100 --seconds 1");
    ASSERT_EQ(initSound(), S_OK);
    slowConversions(50);
    startSound();
    stopSound();
    waitForSoundThread(2000);
    EXPECT_FALSE(soundStreamer.threadLeftRunning);
    DWORD status = 0;
    soundStreamer.streamBuffer->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING) << "the pre-fill ended in Play; releaseSound stops it";
}

TEST_F(TeardownTest, AThreadPastTheBoundKeepsWhatItUses) {
    open("audio --codec pcm --rate 44100 --seconds 1");
    ASSERT_EQ(initSound(), S_OK);
    slowConversions(300);
    startSound();
    play(50);
    stopSound();
    waitForSoundThread(10);
    ASSERT_TRUE(soundStreamer.threadLeftRunning);
    releaseSound();
    EXPECT_TRUE(soundStreamer.initialised) << "nothing released under the running thread";
    closeSoundTrack(&track);
    EXPECT_NE(soundDecoder.soundData, nullptr) << "the data it converts stays";
    EXPECT_NE(soundDecoder.sourceFormat, nullptr);
    // The thread ends after its fill; then the test gives everything back.
    ::usleep(1500 * 1000);
    soundStreamer.threadLeftRunning = false;
    releaseSound();
    freeSoundData();
}

// A buffer lost at the teardown: the retries end on the stop request, so
// the wait does not run into its bound.
TEST_F(TeardownTest, RetriesOnALostBufferEndWithTheStopRequest) {
    open("audio --codec pcm --rate 44100 --seconds 1");
    ASSERT_EQ(initSound(), S_OK);
    sim.audio.loseAt(4410, 1000000);
    startAndWaitForPlayback();
    play(500);
    stopSound();
    waitForSoundThread(2000);
    EXPECT_FALSE(soundStreamer.threadLeftRunning);
}

}  // namespace
