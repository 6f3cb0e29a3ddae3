// The mixer of the machine's wave-out device: its wave-output source line
// and that line's volume control.
//
// By default (and always on the desktop host) the line is this program's
// own output level: stereo, 0 to 65535, at full, a gain on everything the
// sound device plays. It is never the system's master volume. A sim test
// may make the line mono, give it any range and level, disable or take away
// its control, let reading the level fail, or take away the mixer or make it
// refuse to open. Thread-safe: the sound device reads the gains on its
// audio thread.
#pragma once

#include <mutex>
#include <vector>

#include "core/machine.h"
#include "win/mmsystem.h"

namespace platform {

struct WaveMixerSetup {
    bool hasMixer = true;
    bool opens = true;
    bool hasWaveLine = true;
    bool hasVolumeControl = true;
    bool controlDisabled = false;
    bool readFails = false;
    DWORD minimum = 0;
    DWORD maximum = 65535;
    std::vector<DWORD> levels{65535, 65535};  // one per channel of the line
};

class WaveMixer : public MachineService {
public:
    WaveMixerSetup setup() const;
    void configure(const WaveMixerSetup& setup);
    std::vector<DWORD> levels() const;
    // Values outside the control's range are taken as its nearest bound.
    void setLevels(const std::vector<DWORD>& levels);
    // The gain of output channel `channel` of `channels`: the line's level
    // within its range.
    float gain(int channel, int channels) const;

private:
    mutable std::mutex lock_;
    WaveMixerSetup setup_;
};

}  // namespace platform
