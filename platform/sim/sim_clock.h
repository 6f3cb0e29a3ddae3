// Sim clock: virtual time. Nothing waits for real; Sleep only moves the clock.
#pragma once

#include <atomic>
#include <functional>

#include "core/host/clock.h"

namespace platform::sim {

class SimClock : public HostClock {
public:
    uint32_t milliseconds() override { return now_.load(); }
    void sleep(uint32_t ms) override {
        now_.fetch_add(ms);
        if (onSleep) onSleep(ms);
    }
    std::time_t calendarTime() override { return epoch_ + now_.load() / 1000; }

    void advance(uint32_t ms) { now_.fetch_add(ms); }
    void setNow(uint32_t ms) { now_.store(ms); }
    void setCalendarEpoch(std::time_t t) { epoch_ = t; }

    // Runs on the sleeping thread after each Sleep has moved the clock: what
    // happens while a program waits. Set it before the program runs.
    std::function<void(uint32_t)> onSleep;

private:
    std::atomic<uint32_t> now_{0};
    std::time_t epoch_ = 1015164309;  // 03.03.2002 14:05:09 UTC
};

}  // namespace platform::sim
