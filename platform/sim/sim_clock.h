// Sim clock: virtual time. Nothing waits for real; Sleep only moves the clock.
#pragma once

#include <atomic>

#include "core/host/clock.h"

namespace platform::sim {

class SimClock : public HostClock {
public:
    uint32_t milliseconds() override { return now_.load(); }
    void sleep(uint32_t ms) override { now_.fetch_add(ms); }
    std::time_t calendarTime() override { return epoch_ + now_.load() / 1000; }

    void advance(uint32_t ms) { now_.fetch_add(ms); }
    void setNow(uint32_t ms) { now_.store(ms); }
    void setCalendarEpoch(std::time_t t) { epoch_ = t; }

private:
    std::atomic<uint32_t> now_{0};
    std::time_t epoch_ = 1015164309;  // 03.03.2002 14:05:09 UTC
};

}  // namespace platform::sim
