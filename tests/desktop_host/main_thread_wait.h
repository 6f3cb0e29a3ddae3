// The main thread's wait between pumps, timed: what its tests share, the
// ones on any display server's host and the ones on a real server.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "desktop/sdl/sdl_events.h"
#include "sim/sim_machine.h"

namespace main_thread_wait {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Far beyond any wake-up, far below the wait asked for: a wait that ends
// within it was ended by what the test did.
constexpr auto wakeBound = 5s;
constexpr auto longWait = 30s;

inline Clock::duration timedWait(platform::desktop::DesktopEvents& events, std::chrono::milliseconds most) {
    const auto start = Clock::now();
    events.waitForInput(most);
    return Clock::now() - start;
}

// `act` runs on another thread a moment into a long wait.
inline Clock::duration waitWhile(platform::desktop::DesktopEvents& events, const std::function<void()>& act) {
    std::thread other([&] {
        std::this_thread::sleep_for(100ms);
        act();
    });
    const Clock::duration waited = timedWait(events, longWait);
    other.join();
    return waited;
}

class MainThreadWait : public ::testing::Test {
protected:
    platform::sim::SimMachine sim;
};

}  // namespace main_thread_wait
