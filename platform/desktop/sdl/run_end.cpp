#include "desktop/sdl/run_end.h"

#include <cstdio>

#include "core/machine.h"
#include "desktop/sdl/sdl_context.h"
#include "desktop/server/display_server.h"
#include "kernel/moved_files.h"
#include "user/input.h"

namespace platform::desktop {

// What may not be left as it is when the wind-up runs out of time: the
// files the program moved (the media under their playing names).
RunEnd::RunEnd(const WakeEvent* wake) : signals_([] { machine().service<MovedFiles>().putBack(); }, wake) {}

void RunEnd::take(bool fromGivenWindow) {
    if (signals_.pending() && user::inputWindow()) {
        signals_.clear();
        user::loseFocus();
    }
    if (displayServer().connectionLost() && !lossTaken_) {
        // SDL may wait for the dead server while it takes its window down;
        // the bound ends the run with the media under their names anyway.
        lossTaken_ = true;
        signals_.boundWindUp();
        if (user::inputWindow()) user::loseFocus();
    }
    if (fromGivenWindow && !givenLossTaken_ && videoAvailable() && displayServer().givenWindowLost() &&
        user::inputWindow()) {
        givenLossTaken_ = true;
        std::fprintf(stderr, "mireval: the window to draw into is gone; ending the screen saver\n");
        user::loseFocus();
    }
}

}  // namespace platform::desktop
