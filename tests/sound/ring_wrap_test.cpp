// The streaming buffer's ring at its end: data of exactly one chunk unit
// fills the unit exactly at every pass, so the write position lands on the
// ring's end and must wrap to 0; and a thread woken late, which finds
// chunk 0's event and chunk 9's set together and handles chunk 0's first,
// must not take chunk 9's stale event for a wrap and write a whole ring
// over what is playing.
#include <gmock/gmock.h>

#include <unistd.h>

#include <chrono>

#include "media/acm_codecs.h"
#include "sound/sound_decoder.h"
#include "sound/sound_streamer.h"
#include "streaming_fixture.h"

namespace {


class RingWrapTest : public sound_test::StreamingTest {
protected:
    // PCM that ACM passes through byte for byte, cut to one chunk unit (the
    // PCM bound of a full source chunk), which a pass converts in two.
    void openOneChunkUnit() {
        open("audio --codec pcm --rate 44100 --seconds 1");
        ASSERT_EQ(initSound(), S_OK);
        ASSERT_GE(soundDecoder.soundDataSize, soundDecoder.convertedChunkSize);
        soundDecoder.soundDataSize = soundDecoder.convertedChunkSize;
    }

    void slowConversions(int ms) {
        platform::machine().service<platform::AcmCodecs>().setConversionPause(std::chrono::milliseconds(ms));
    }

    // Waits (real time, bounded) until the ACM has run `count` conversions.
    bool waitForConversions(unsigned long long count, int boundMs) {
        for (int waited = 0; waited < boundMs && conversions() < count; waited += 5) ::usleep(5000);
        return conversions() >= count;
    }
};

TEST_F(RingWrapTest, AWritePositionOnTheRingsEndWrapsToItsStart) {
    openOneChunkUnit();
    const std::vector<int16_t> data = dataSamples();
    startAndWaitForPlayback();
    play(4000);
    const size_t compared = expectHeardLoopOf(data);
    EXPECT_GT(compared * 2, 2 * size_t(soundStreamer.bufferSize)) << "past two wraps of the ring";
    EXPECT_EQ(device().underruns(), 0u);
}

// 44100 Hz stereo: a chunk unit of 33032 bytes plays for 187.3 virtual ms,
// so chunk 8 of the first ring starts at 1498 ms, chunk 9 at 1685, chunk 0
// again at 1873 and chunk 1 at 2060. Each chunk takes two conversions.
TEST_F(RingWrapTest, AStaleChunkEventHandledAfterTheNextOneWritesNothing) {
    openOneChunkUnit();
    const std::vector<int16_t> data = dataSamples();
    startAndWaitForPlayback();
    play(1400);  // in chunk 7, whose event has written chunk 8
    ::usleep(200 * 1000);

    // From chunk 8's event on, each conversion takes a second, and the
    // device plays on without waiting for what the thread writes.
    constexpr int pause = 1000;
    slowConversions(pause);
    sim.audio.patience = 0;
    const unsigned long long before = conversions();
    play(150);
    ASSERT_TRUE(waitForConversions(before + 1, 5000)) << "chunk 8's event converts chunk 9";
    play(400);  // past chunk 9's start and chunk 0's, while chunk 9 converts
    ASSERT_EQ(conversions(), before + 1) << "the device passed both starts within one conversion";

    // Chunk 0's event comes first and writes chunks 0 and 1; chunk 9's then
    // finds the write position two chunks past it already.
    ASSERT_TRUE(waitForConversions(before + 6, 15000));
    ::usleep((pause + pause / 2) * 1000);
    EXPECT_EQ(conversions(), before + 6) << "chunk 9's stale event wrote the ring again";

    // From chunk 1 on, the sound goes on in order.
    slowConversions(0);
    sim.audio.patience = 5000;
    const size_t from = sim.audio.heard().size() + soundDecoder.convertedChunkSize;  // two chunks of samples
    play(3000);
    EXPECT_GT(expectHeardLoopOf(data, false, from), data.size());
}

}  // namespace
