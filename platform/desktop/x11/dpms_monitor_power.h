// The monitor's power state, read from the X server's DPMS extension.
//
// Kept apart from the Windows-like headers: the X headers define their own
// BOOL.
//
// Contract: main thread. poll() is cheap enough for every pump but asks the
// server at most every 500 ms; it answers the SC_MONITORPOWER parameter of a
// change (1 low power, 2 off, -1 on again) or nothing. Without an X server
// or the extension it never answers.
#pragma once

#include <chrono>
#include <optional>


struct _XDisplay;

namespace platform::desktop {

class MonitorPowerWatch {
public:
    MonitorPowerWatch() = default;
    ~MonitorPowerWatch();
    MonitorPowerWatch(const MonitorPowerWatch&) = delete;
    MonitorPowerWatch& operator=(const MonitorPowerWatch&) = delete;

    std::optional<long> poll();

private:
    bool connect();

    enum class State { NotTried, Watching, Unavailable };
    State state_ = State::NotTried;
    _XDisplay* display_ = nullptr;
    long last_ = -1;
    std::chrono::steady_clock::time_point nextPoll_{};
};

// The SC_MONITORPOWER parameter for a DPMS power level.
long monitorPowerParam(int dpmsLevel);

}  // namespace platform::desktop
