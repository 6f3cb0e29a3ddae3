// A DirectSound secondary buffer's state: the ring of PCM bytes, its play
// cursor, volume, notification positions and the stretches written since
// they last played, and the mixing of its samples into the device's output.
//
// The sound device's lock guards everything here except the bytes of the
// ring, which the program writes between Lock and Unlock ahead of the play
// cursor while the mixer reads them at it, and the volume, an atomic, which
// the mixer reaches through a 10 ms ramp (gain_ramp.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "sound/gain_ramp.h"
#include "win/dsound.h"

namespace platform {

struct SoundBuffer {
    SoundBuffer(const WAVEFORMATEX& format, DWORD bytes, DWORD flags);

    // Mixes `frames` device frames of this playing buffer into `mix`,
    // moving the play cursor; notification events passed (and the stop
    // event, when a non-looping buffer reaches its end) go to `signals`,
    // entries into stretches not written since their last play to
    // `underruns`.
    void mixInto(int32_t* mix, int frames, int deviceChannels, int deviceRate, std::vector<HANDLE>& signals,
                 unsigned& underruns);
    // Starts playing from the cursor.
    void start(bool looping);
    // Stops; the stop events go to `signals` when it was playing or `always`.
    void stop(std::vector<HANDLE>& signals, bool always = false);
    // Marks the stretches that overlap [offset, offset + bytes) as written.
    void markWritten(DWORD offset, DWORD bytes);
    // Bytes from the play cursor on that were written since they last played.
    uint64_t bytesReady() const;
    bool setNotifications(const DSBPOSITIONNOTIFY* positions, DWORD count);

    WAVEFORMATEX format;
    DWORD flags;
    std::vector<uint8_t> data;
    std::atomic<LONG> volume{0};
    GainRamp gain;  // the mixer's
    DWORD cursor = 0;
    uint32_t phase = 0;  // fraction of a buffer frame, for rates other than the device's
    bool playing = false;
    bool looping = false;
    bool lost = false;
    bool entering = false;  // the stretch at the cursor is entered with the next mix
    std::vector<DSBPOSITIONNOTIFY> notifications;  // by offset, stop entries apart
    std::vector<HANDLE> stopEvents;
    std::vector<DWORD> stretches;  // starts of the stretches, from the notification offsets
    std::vector<bool> written;     // per stretch
    uint64_t writtenAhead = 0;     // bytes written and not yet played, at most the ring

private:
    size_t stretchAt(DWORD offset) const;
    void passed(DWORD from, uint64_t advanced, std::vector<HANDLE>& signals, unsigned& underruns);
    void enter(size_t stretch, unsigned& underruns);
};

}  // namespace platform
