#include "desktop/sdl/sdl_clock.h"

namespace platform::desktop {

uint32_t DesktopClock::milliseconds() {
    auto elapsed = std::chrono::steady_clock::now() - start_;
    // A Windows tick count starts well above zero; so does ours, so that the
    // arithmetic of callers that subtract ticks is exercised as it would be.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() + 1000);
}

void DesktopClock::sleep(uint32_t ms) {
    if (std::this_thread::get_id() != mainThread_ || !events_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    if (ms > 0) events_->idle();
    for (;;) {
        events_->pump();
        auto now = std::chrono::steady_clock::now();
        if (now >= until) return;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        events_->waitForInput(std::min<std::chrono::milliseconds>(left, longestWait));
    }
}

}  // namespace platform::desktop
