// How long frame decoding takes on this machine, for tests of the player's
// pacing on the sim host.
//
// Every AVIStreamGetFrame call on a valid frame decoder first calls onDecode
// (if set) with the requested position, then sleeps decodeCostMs through the
// host clock. On the sim host the clock is virtual, so a test sets the cost
// and the call appears to take that long; both default to nothing, so the
// desktop host never waits here. Set them before the decoding starts (or from
// the decoding thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/machine.h"

namespace platform {

class MediaTiming : public MachineService {
public:
    std::atomic<uint32_t> decodeCostMs{0};
    std::function<void(long position)> onDecode;
};

}  // namespace platform
