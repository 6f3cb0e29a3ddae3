// Host events: the source of user and system input.
//
// Contract: pump() is called only on the thread that created the program's
// first window (the main thread): by PeekMessageA (and so GetMessageA) each
// time it looks at that thread's queue, and by the desktop host's sleeps on
// the main thread. It turns whatever the host has gathered (SDL events,
// signals, system notices, a test's script) into window messages through
// platform/user/input.h, and returns at once; it never blocks. It may run
// window procedures (messages that Windows sends rather than posts, such as
// the activation messages), as a Windows queue read does.
#pragma once

namespace platform {

class HostEvents {
public:
    virtual ~HostEvents() = default;
    virtual void pump() = 0;
};

}  // namespace platform
