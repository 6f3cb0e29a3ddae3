// The stream loop on the sim's virtual sound device: what is heard is the
// decoder's output in order, across the buffer's wrap and the data's seam;
// short data loops in the pre-fill; the volume scale; no device; lost and
// stopped buffers; stop and release at every step.
#include "sound/sound_streamer.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "media/acm_codecs.h"
#include "sound/sound_decoder.h"
#include "sound/gain_ramp.h"
#include "sound/sound_device.h"
#include "sound/sound_track.h"
#include "streaming_fixture.h"

namespace {

using sound_test::StreamingTest;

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
