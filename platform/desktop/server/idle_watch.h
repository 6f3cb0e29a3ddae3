// The idle-watch seam: the session's idle time, as the idle starter sees it
// (the X server's screen-saver extension, or a Wayland compositor's idle
// protocol), so that the starter knows no server's own interface. Each
// server's watch is the `openIdleWatch` of its backend row (backend.h).
//
// The server keeps the idle time; the watch tells when it starts and ends.
// Either the server keeps the timeout too (keepsTimeout(), as an X server
// does: timeout() reads it, changes included), or the watch is armed with
// the machine's own, and armed again when that changes. The watch never
// changes the server's own blanking.
//
// One watch per session: a second one in the same session does not open
// (alreadyWatched).
//
// Contract: opening, every call and the destructor run on one thread.
#pragma once

#include <memory>
#include <string>

namespace platform::desktop {

class IdleWatch {
public:
    enum class Event { Nothing, IdleStarted, IdleEnded, Lost };

    virtual ~IdleWatch() = default;

    // True when the server holds the timeout: timeout() reads it and arm()
    // is never needed.
    virtual bool keepsTimeout() const = 0;
    // Asks to be told after `seconds` (at least 1) without input; a change
    // of time replaces the notice, the same time keeps it. Only for a watch
    // whose server does not keep the timeout.
    virtual void arm(int) {}
    // The timeout in seconds: the server's (0: its saver is off), or the
    // one last armed.
    virtual int timeout() = 0;
    // Waits up to `milliseconds` for the idle time to start or end; Lost
    // once the server has gone (for good: no further wait); Nothing when
    // nothing happened, or a signal came.
    virtual Event wait(int milliseconds) = 0;
    // The server as a sentence names it ("the compositor").
    virtual const char* serverName() const = 0;
};

// What opening a session's watch gave.
struct OpenedIdleWatch {
    std::unique_ptr<IdleWatch> watch;  // null when it did not open
    bool alreadyWatched = false;       // another watch holds this session
    // Why it did not open, in a sentence; else what was opened, or nothing.
    std::string notice;
};

}  // namespace platform::desktop
