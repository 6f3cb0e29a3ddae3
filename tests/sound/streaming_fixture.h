// A sound track opened on a sim machine with a sound device, and the means
// to run the stream loop on it: start it and wait for playback, move the
// virtual clock with the device caught up, convert the whole data in one go
// for reference, and compare what was heard with it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "sound/sound_device.h"
#include "support/track_fixture.h"

namespace sound_test {

constexpr uint32_t step = 10;  // virtual milliseconds the clock moves at a time

class StreamingTest : public video_test::TrackTest {
protected:
    void SetUp() override { sim.audio.present = true; }
    void TearDown() override;

    void open(const char* fixture);
    // Starts the thread and waits (real time) for its pre-fill to end in
    // Play, so that the virtual clock runs only once there is something to hear.
    void startAndWaitForPlayback();
    // Runs the device for ms of virtual time, letting it catch up each step.
    void play(uint32_t ms);
    // The whole data converted in one go on a stream of its own.
    std::vector<int16_t> referenceConversion();
    // The sound data itself, as 16-bit samples (a PCM track).
    std::vector<int16_t> dataSamples();
    // The conversions the ACM has run so far.
    unsigned long long conversions();
    // What was heard, from the first period that starts the data, is the
    // data over and over: no gap, no repeat. Returns the samples compared.
    // With gapsAllowed, whole silent periods (a device that is back before
    // its buffer plays again) are left out first. Only what was heard from
    // sample `from` on counts.
    size_t expectHeardLoopOf(const std::vector<int16_t>& data, bool gapsAllowed = false, size_t from = 0);
    // The streaming buffer's status once it shows `wanted` under `mask`, or
    // as it is after a real-time bound: the thread and the device's reopen
    // run on threads of their own.
    DWORD statusOnceItShows(DWORD mask, DWORD wanted);

    platform::SoundDevice& device() { return platform::machine().service<platform::SoundDevice>(); }

    MediaTrack track = {};
};

}  // namespace sound_test
