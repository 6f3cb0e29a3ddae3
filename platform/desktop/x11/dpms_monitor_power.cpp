/*
 * Reports changes of the X display's DPMS level as a number. poll() connects on its first call,
 * asks the server at most every 500 ms and returns a value only when it differs from the last one.
 */
#include "desktop/x11/dpms_monitor_power.h"
#include "desktop/x11/x11_connection_loss.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <cstdlib>

namespace platform::desktop {

namespace {
constexpr auto pollInterval = std::chrono::milliseconds(500);
}

long monitorPowerParam(int dpmsLevel) {
    switch (dpmsLevel) {
        case DPMSModeStandby:
        case DPMSModeSuspend: return 1;
        case DPMSModeOff: return 2;
        default: return -1;
    }
}

MonitorPowerWatch::~MonitorPowerWatch() {
    if (display_) XCloseDisplay(display_);
}

bool MonitorPowerWatch::connect() {
    // Set first, so every early return below leaves the watch unavailable and poll() does not try
    // again.
    state_ = State::Unavailable;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    keepRunningOnLoss(display_);
    int event = 0, error = 0;
    if (!DPMSQueryExtension(display_, &event, &error) || !DPMSCapable(display_)) {
        XCloseDisplay(display_);
        // Cleared so that the destructor does not close it twice.
        display_ = nullptr;
        return false;
    }
    state_ = State::Watching;
    return true;
}

std::optional<long> MonitorPowerWatch::poll() {
    if (state_ == State::Unavailable) return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextPoll_) return std::nullopt;
    nextPoll_ = now + pollInterval;
    if (state_ == State::NotTried && !connect()) return std::nullopt;

    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    if (!DPMSInfo(display_, &level, &enabled)) return std::nullopt;
    // With DPMS disabled the level does not count. Starting from -1, the levels off, off, on
    // return 2, nothing, -1.
    const long param = enabled ? monitorPowerParam(level) : -1;
    if (param == last_) return std::nullopt;
    last_ = param;
    return param;
}

}  // namespace platform::desktop
