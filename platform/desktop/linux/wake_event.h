// A wake-up for the main thread's wait: other threads, and signal handlers,
// ring it when they leave the main thread something to do at once (a
// drawing to show, a pointer hold to apply, a request to end), so that the
// wait need not look again every few milliseconds.
//
// Contract: ring() from any thread, and from a signal handler; fd() is
// for poll() on the thread that waits, which calls drain() after it woke.
// The event lives as long as anything may ring it.
#pragma once

namespace platform::desktop {

class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    // -1 where the system gave no event; ringing it then does nothing.
    int fd() const { return fd_; }
    void ring() const noexcept;
    void drain() const noexcept;

private:
    int fd_;
};

}  // namespace platform::desktop
