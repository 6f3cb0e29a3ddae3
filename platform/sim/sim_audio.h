// Sim audio: the virtual sound device. Without a test's say-so the machine
// has none (present is false).
//
// Once open, the device's play cursor runs on the virtual clock: a thread of
// the device's own pulls, period by period, as many frames as the clock's
// time since the open calls for, and records every sample it played, so
// that a test reads back what was heard. Before each period it gives the
// program up to `patience` milliseconds of real time to have that period
// written (framesReady), as a real device's slack would; past that it plays
// what is there. A test can make the device absent, held by another program,
// refuse a format change (SetFormat fails), be lost at a chosen frame (with
// a number of reopen attempts that fail after it) or stop the program's
// playback unasked at a chosen frame.
//
// Set the switches before the program opens the device; the patience, the
// schedules and the readers may be changed or used while it runs, from any
// thread (a test makes the device outrun a slow program so).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "core/host/audio.h"
#include "sim/sim_clock.h"

namespace platform::sim {

class SimAudio : public HostAudio {
public:
    ~SimAudio() override;
    void useClock(SimClock& clock) { clock_ = &clock; }

    OpenResult open(int rate, int channels, Client* client) override;
    void close() override;
    int periodFrames() const override { return isOpen() ? period : 0; }
    bool hasDevice() override { return present; }

    bool present = false;
    bool heldByAnother = false;
    bool refuseNewFormats = false;  // only the first format opened plays
    int period = 256;
    std::atomic<uint32_t> patience{5000};

    // The device goes away once `atFrame` frames have played (now, when
    // already past); the next `failingReopens` opens find no device.
    void loseAt(uint64_t atFrame, int failingReopens);
    // The system stops the program's playback once `atFrame` have played.
    void interruptAt(uint64_t atFrame);

    bool isOpen() const;
    int openRate() const;
    int openChannels() const;
    uint64_t framesPlayed() const;
    // Every sample played since the machine started, interleaved.
    std::vector<int16_t> heard() const;
    // Waits (real time, bounded) until the device has played what the clock
    // calls for; false on the bound.
    bool catchUp(uint32_t boundMs = 5000) const;

private:
    void run();
    uint64_t framesDue() const;
    void waitForProgram(Client* client);

    SimClock* clock_ = nullptr;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::thread thread_;
    bool stopping_ = false;
    bool open_ = false;
    bool gone_ = false;  // lost: pulls no more until closed
    Client* client_ = nullptr;
    int rate_ = 0, channels_ = 0;
    int firstRate_ = 0, firstChannels_ = 0;
    uint32_t openedAt_ = 0;
    uint64_t playedSinceOpen_ = 0;
    uint64_t played_ = 0;
    uint64_t loseAt_ = UINT64_MAX;
    uint64_t interruptAt_ = UINT64_MAX;
    int failingReopens_ = 0;
    std::vector<int16_t> heard_;
};

}  // namespace platform::sim
