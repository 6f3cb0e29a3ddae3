// Host clock: the time base of timeGetTime, GetTickCount, Sleep and the CRT's
// calendar time.
//
// Contract: milliseconds() is monotonic and wraps at 2^32 like the Windows tick
// count. sleep() may be called from any thread. On the desktop host the main
// thread's sleep keeps pumping host events (HostEvents::pump) so that input is
// not held back; on the sim host time is virtual and sleep() only advances it.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

class HostClock {
public:
    virtual ~HostClock() = default;
    virtual uint32_t milliseconds() = 0;
    virtual void sleep(uint32_t ms) = 0;
    // Seconds since the Unix epoch, UTC.
    virtual std::time_t calendarTime() = 0;
};

}  // namespace platform
