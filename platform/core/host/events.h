// Host events: the source of user and system input.
//
// Contract: pump() is called on the thread that owns the saver window (the
// main thread) from PeekMessageA and from waits, never from other threads. It
// turns whatever the host has gathered (SDL events, signals, a test's script)
// into window messages posted to the platform's queues, and returns at once.
#pragma once

namespace platform {

class HostEvents {
public:
    virtual ~HostEvents() = default;
    virtual void pump() = 0;
};

}  // namespace platform
