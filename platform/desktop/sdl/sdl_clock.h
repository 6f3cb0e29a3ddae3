// Desktop clock: the real monotonic clock. A sleep on the main thread first
// lets the host do its idle work (HostEvents::idle), then keeps pumping the
// host's events in short slices, so input is not held back.
#pragma once

#include <chrono>
#include <thread>

#include "core/host/clock.h"
#include "core/host/events.h"

namespace platform::desktop {

class DesktopClock : public HostClock {
public:
    explicit DesktopClock(HostEvents* events)
        : events_(events), mainThread_(std::this_thread::get_id()), start_(std::chrono::steady_clock::now()) {}

    uint32_t milliseconds() override;
    void sleep(uint32_t ms) override;
    std::time_t calendarTime() override { return std::time(nullptr); }

private:
    HostEvents* events_;
    std::thread::id mainThread_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace platform::desktop
