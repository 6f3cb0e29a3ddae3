// The compositor's idle time, watched on behalf of the idle starter in a
// Wayland session, through ext-idle-notify-v1 where the compositor offers
// it, else org_kde_kwin_idle (idle_protocol_choice.h), on the first seat.
//
// The compositor keeps the time; the watch only asks to be told after
// `seconds` without input, and told again when input comes back. Changing
// the timeout makes a new notice in place of the old one. The watch holds
// no idle inhibitor and changes nothing of the compositor's own blanking.
//
// One watch per Wayland session: it holds a lock file named for the
// compositor's socket in $XDG_RUNTIME_DIR, so a second one does not open.
//
// Contract: open, arm, wait and the destructor run on one thread.
#pragma once

#include <memory>
#include <string>

#include "desktop/wayland/idle_protocol_choice.h"
#include "kernel/file_lock.h"

namespace platform::desktop {

class WaylandIdleWatch {
public:
    enum class Opened { Yes, NoCompositor, NoProtocol, AlreadyWatched };
    enum class Event { Nothing, IdleStarted, IdleEnded, Lost };

    // Null unless `result` is Yes; `protocol` names what was chosen (none
    // when neither is offered).
    static std::unique_ptr<WaylandIdleWatch> open(Opened& result, IdleProtocol& protocol);
    ~WaylandIdleWatch();
    WaylandIdleWatch(const WaylandIdleWatch&) = delete;
    WaylandIdleWatch& operator=(const WaylandIdleWatch&) = delete;

    // Asks to be told after `seconds` (at least 1) without input; a change
    // of time replaces the notice, the same time keeps it.
    void arm(int seconds);
    int timeout() const { return seconds_; }
    // Waits up to `milliseconds` for the idle time to start or end; Lost
    // once the compositor has gone; Nothing on a signal.
    Event wait(int milliseconds);

    struct Globals;

private:
    explicit WaylandIdleWatch(std::unique_ptr<FileLock> session);
    void dropNotice();

    std::unique_ptr<FileLock> session_;
    std::unique_ptr<Globals> globals_;
    int seconds_ = 0;
};

// Why a watch did not open, in a sentence.
std::string describe(WaylandIdleWatch::Opened result);

}  // namespace platform::desktop
