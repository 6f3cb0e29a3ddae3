/*
 * Runs the stream loop against the sim's audio device and checks what it played sample by sample.
 * A track is opened first, because the reference conversion and the raw samples are read from the
 * global soundDecoder. Playback is then awaited in real time, and from there the virtual clock
 * moves in small steps with the device kept level with it. The recorded output is finally matched
 * against the data, wrapped round as often as needed.
 */
#include "streaming_fixture.h"

#include <unistd.h>

#include <algorithm>

#include "media/acm_codecs.h"
#include "sound/sound_decoder.h"
#include "sound/sound_streamer.h"
#include "sound/sound_track.h"

namespace sound_test {

// The order matters: the thread is told to stop and given time to end before the sound objects and
// the track it works from are taken away.
void StreamingTest::TearDown() {
    stopSound();
    waitForSoundThread(2000);
    releaseSound();
    closeSoundTrack(&track);
}

void StreamingTest::open(const char* fixture) {
    placeMedia(track, fixture, "screen1.wav");
    // A failed ASSERT leaves only this helper, so the calling test runs on unless it checks for a
    // fatal failure itself.
    ASSERT_EQ(openSoundTrack(&track), S_OK);
}

void StreamingTest::startAndWaitForPlayback() {
    startSound();
    DWORD status = 0;
    for (int tries = 0; tries < 2000 && !(status & DSBSTATUS_PLAYING); ++tries) {
        ::usleep(5000);
        soundStreamer.streamBuffer->GetStatus(&status);
    }
    ASSERT_TRUE(status & DSBSTATUS_PLAYING);
}

void StreamingTest::play(uint32_t ms) {
    // Time is rounded up to whole steps: play(25) with a step of 10 advances 30 ms.
    for (uint32_t t = 0; t < ms; t += step) {
        sim.clock.advance(step);
        // The device may itself wait out its patience for a program whose
        // buffer is not playing (lost, not yet played again): allow that.
        ASSERT_TRUE(sim.audio.catchUp(sim.audio.patience.load() + 5000));
    }
}

std::vector<int16_t> StreamingTest::referenceConversion() {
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
    // START and END in one call make this a complete stream, with no state carried in from earlier
    // chunks and the codec's remaining output flushed.
    EXPECT_EQ(acmStreamConvert(stream, &header,
                               ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END),
              0u);
    // The size asked for beforehand is an estimate, so the unused tail is cut off lest it count as
    // samples.
    out.resize(header.cbDstLengthUsed / 2);
    acmStreamUnprepareHeader(stream, &header, 0);
    acmStreamClose(stream, 0);
    return out;
}

std::vector<int16_t> StreamingTest::dataSamples() {
    const auto* samples = reinterpret_cast<const int16_t*>(soundDecoder.soundData);
    return std::vector<int16_t>(samples, samples + soundDecoder.soundDataSize / 2);
}

unsigned long long StreamingTest::conversions() {
    return platform::machine().service<platform::AcmCodecs>().conversions();
}

size_t StreamingTest::expectHeardLoopOf(const std::vector<int16_t>& data, bool gapsAllowed, size_t from) {
    // Counted in single samples, two to a stereo frame. A period of 100 frames gives 200, and a
    // `from` of 450 then starts at 400, the period that holds it.
    const size_t period = size_t(sim.audio.period) * 2;
    std::vector<int16_t> heard;
    const std::vector<int16_t> all = sim.audio.heard();
    for (size_t at = from / period * period; at + period <= all.size(); at += period) {
        const bool silent = std::all_of(all.begin() + long(at), all.begin() + long(at + period),
                                        [](int16_t v) { return v == 0; });
        if (!silent || !gapsAllowed) heard.insert(heard.end(), all.begin() + long(at), all.begin() + long(at + period));
    }
    const size_t probe = std::min<size_t>(2048, data.size());
    size_t start = SIZE_MAX;
    // Data that is not a whole number of periods starts anywhere in one:
    // every stereo frame is tried.
    for (size_t at = 0; at + probe <= heard.size(); at += 2) {
        if (std::equal(data.begin(), data.begin() + long(probe), heard.begin() + long(at))) {
            start = at;
            break;
        }
    }
    EXPECT_NE(start, SIZE_MAX) << "the data's start was never heard";
    // EXPECT_NE does not stop the function, and indexing from SIZE_MAX must not be reached.
    if (start == SIZE_MAX) return 0;
    size_t compared = 0;
    for (size_t i = start; i < heard.size(); ++i, ++compared) {
        // The modulo wraps the data: with 1000 samples, the 2500th compared is checked against
        // sample 500 of loop 2.
        if (heard[i] != data[compared % data.size()]) {
            ADD_FAILURE() << "heard sample " << i << " is not the data's sample " << compared % data.size()
                          << " of loop " << compared / data.size();
            break;
        }
    }
    return compared;
}

DWORD StreamingTest::statusOnceItShows(DWORD mask, DWORD wanted) {
    DWORD status = 0;
    // Up to 10 s of real time: a loaded machine (ThreadSanitizer beside
    // other builds) may keep the device's reopening thread waiting long.
    for (int tries = 0; tries < 2000; ++tries) {
        // Read before the clock moves, so a status that already fits costs no virtual time. After
        // the last try the caller gets whatever was read, and must check it.
        soundStreamer.streamBuffer->GetStatus(&status);
        if ((status & mask) == wanted) break;
        sim.clock.advance(step);
        ::usleep(5000);
    }
    return status;
}

}  // namespace sound_test
