// Desktop clock: the real monotonic clock. A sleep on the main thread first
// lets the host do its idle work (HostEvents::idle), then pumps the host's
// events as they come (HostEvents::waitForInput), so input is not held
// back, and at least every longestWait, for what the host looks at in
// passing (the monitors' power, the system's sleep, a focus that went).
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
    static constexpr std::chrono::milliseconds longestWait{50};

    HostEvents* events_;
    std::thread::id mainThread_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace platform::desktop
