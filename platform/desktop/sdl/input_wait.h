// The main thread's wait between pumps (HostEvents::waitForInput).
//
// It sleeps in poll() on the display server's connections
// (DisplayServer::prepareWait) and on wake(), which a signal to end, a
// pointer hold asked from another thread, and the display's drawings of
// other threads ring. A connection that hangs up is waited on no more: its
// loss ends the run anyway, and until then the waits only pace the pumps.
// Without a display it waits on wake() alone.
//
// Contract: wait() on the main thread; wake() may be rung from any thread
// and from a signal handler, as long as the wait lives.
#pragma once

#include <poll.h>

#include <chrono>
#include <vector>

#include "desktop/linux/wake_event.h"

namespace platform::desktop {

class InputWait {
public:
    // Returns after `most`, sooner once a connection has input or wake()
    // is rung, and at once when input has come in already.
    void wait(std::chrono::milliseconds most);
    const WakeEvent& wake() const { return wake_; }

private:
    WakeEvent wake_;
    std::vector<pollfd> waits_;       // the current wait's, kept for its storage
    bool connectionsHungUp_ = false;  // a wait saw one hang up
};

}  // namespace platform::desktop
