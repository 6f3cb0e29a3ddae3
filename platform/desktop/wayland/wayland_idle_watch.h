// The compositor's idle time, watched on behalf of the idle starter in a
// Wayland session, through ext-idle-notify-v1 where the compositor offers
// it, else org_kde_kwin_idle (idle_protocol_choice.h), on the first seat
// (the Wayland row's idle watch, server/idle_watch.h).
//
// The compositor keeps the time; the watch only asks to be told after
// `seconds` without input, and told again when input comes back. Changing
// the timeout makes a new notice in place of the old one. The watch holds
// no idle inhibitor and changes nothing of the compositor's own blanking.
//
// One watch per Wayland session: it holds a lock file named for the
// compositor's socket in $XDG_RUNTIME_DIR, so a second one does not open.
//
// Contract: as server/idle_watch.h's.
#pragma once

#include <memory>
#include <string>

#include "desktop/server/idle_watch.h"
#include "desktop/wayland/idle_protocol_choice.h"
#include "kernel/file_lock.h"

namespace platform::desktop {

class WaylandIdleWatch final : public IdleWatch {
public:
    enum class Opened { Yes, NoCompositor, NoProtocol, AlreadyWatched };

    // Null unless `result` is Yes; `protocol` names what was chosen (none
    // when neither is offered).
    static std::unique_ptr<WaylandIdleWatch> open(Opened& result, IdleProtocol& protocol);
    ~WaylandIdleWatch() override;
    WaylandIdleWatch(const WaylandIdleWatch&) = delete;
    WaylandIdleWatch& operator=(const WaylandIdleWatch&) = delete;

    // The compositor keeps no timeout: the starter arms the machine's.
    bool keepsTimeout() const override { return false; }
    void arm(int seconds) override;
    int timeout() override { return seconds_; }
    Event wait(int milliseconds) override;
    const char* serverName() const override { return "the compositor"; }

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
