// What ends a run from outside its user, each made the program's
// deactivation, so that the program ends as it does when the user comes
// back:
// - SIGTERM, SIGINT, SIGHUP and the other requests of linux/signals.h;
//   later signals do not cut that short, and a wind-up that takes longer
//   than the bound ends with the moved files put back;
// - the display server's connection lost (server/display_server.h), once;
//   the same bound then runs, since SDL may wait for the dead server while
//   it takes its window down;
// - drawing into a window another program gave (EventsMode::givenWindow),
//   that window going away (the display server's givenWindowLost()), once,
//   as a lost connection does.
//
// Contract: take() on the main thread, from every events pump; the
// deactivation waits for the program's window. endWatch() ends the wind-up
// bound's watch thread, before the machine goes.
#pragma once

#include "desktop/linux/signals.h"
#include "desktop/linux/wake_event.h"

namespace platform::desktop {

class RunEnd {
public:
    // `wake` is rung with each request to end.
    explicit RunEnd(const WakeEvent* wake);
    // fromGivenWindow: the display draws into a window another program gave.
    void take(bool fromGivenWindow);
    void endWatch() { signals_.stopWatch(); }

private:
    TerminationSignals signals_;
    bool lossTaken_ = false;       // the lost connection's deactivation was posted
    bool givenLossTaken_ = false;  // the same for the given window's end
};

}  // namespace platform::desktop
