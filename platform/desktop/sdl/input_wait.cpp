/*
 * Sleeps in one poll() over the wake descriptor and the display server's connections, then drains
 * the wake and remembers a hang-up, so that later waits leave those connections out.
 */
#include "desktop/sdl/input_wait.h"

#include <thread>

#include "desktop/sdl/sdl_context.h"
#include "desktop/server/display_server.h"

namespace platform::desktop {

void InputWait::wait(std::chrono::milliseconds most) {
    waits_.clear();
    if (wake_.fd() >= 0) waits_.push_back({wake_.fd(), POLLIN, 0});
    const bool onConnections = videoAvailable() && !connectionsHungUp_ && !displayServer().connectionLost();
    // False means no sleep: endWait() and the drain are skipped too, so a ring stays for the next
    // wait.
    if (onConnections && !displayServer().prepareWait(window(), waits_)) return;
    if (!waits_.empty()) {
        poll(waits_.data(), waits_.size(), static_cast<int>(most.count()));
    } else {
        std::this_thread::sleep_for(most);
    }
    if (onConnections) displayServer().endWait();
    wake_.drain();
    for (const pollfd& wait : waits_)
        if (wait.revents & (POLLERR | POLLHUP | POLLNVAL)) connectionsHungUp_ = true;
}

}  // namespace platform::desktop
