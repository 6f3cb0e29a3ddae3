// How long frame decoding and opening a file take on this machine, for tests
// of the player's pacing and of slow opens on the sim host.
//
// Every AVIStreamGetFrame call on a valid frame decoder first calls onDecode
// (if set) with the requested position, then sleeps decodeCostMs through the
// host clock. On the sim host the clock is virtual, so a test sets the cost
// and the call appears to take that long; both default to nothing, so the
// desktop host never waits here. Set them before the decoding starts (or from
// the decoding thread).
//
// Every AVIFileOpenA call first calls onFileOpen (if set) with the path as
// the caller gave it, on the calling thread, before the file is looked up:
// a test that blocks there stands for a file that opens slowly (a stalled
// network share or disk), in real time. Set it before the program runs.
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
    std::function<void(const char* path)> onFileOpen;
};

}  // namespace platform
