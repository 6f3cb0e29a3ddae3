// Sim audio: a machine without a sound device unless a test gives it one.
// The virtual device, whose play cursor runs on the virtual clock, joins here.
#pragma once

#include "core/host/audio.h"

namespace platform::sim {

class SimAudio : public HostAudio {
public:
    bool open(int, int, Pull) override { return false; }
    void close() override {}
    int periodFrames() const override { return 0; }
};

}  // namespace platform::sim
