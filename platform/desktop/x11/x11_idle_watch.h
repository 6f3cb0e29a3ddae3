// The X server's idle time, watched through its screen-saver extension on
// behalf of the idle starter, which plays the part of the system that starts
// the screen saver.
//
// The watch registers an invisible InputOnly window as the server's screen
// saver (XScreenSaverSetAttributes). When the server's timeout comes, the
// server maps that window instead of blanking the screen, and the watch
// reports the start; the first input ends it. The watch never resets,
// suspends or forces the server's saver: DPMS keeps its own time, and the
// timeout is whatever the server holds at the moment, changes included.
//
// One watch per X session: it owns a selection named for the screen, so a
// second one does not open.
//
// Contract: open, wait and the destructor run on one thread. Kept apart from
// the Windows-like headers: the X headers define their own BOOL.
#pragma once

#include <memory>
#include <string>

namespace platform::desktop {

class IdleWatch {
public:
    enum class Opened { Yes, NoDisplay, NoExtension, AlreadyWatched, SaverTaken };
    enum class Event { Nothing, IdleStarted, IdleEnded };

    // Null unless `result` is Yes.
    static std::unique_ptr<IdleWatch> open(Opened& result);
    virtual ~IdleWatch() = default;

    // Waits up to `milliseconds` for the server's saver to start or end; Nothing
    // when nothing happened, or a signal came.
    virtual Event wait(int milliseconds) = 0;
    // The server's timeout in seconds (0: its saver is off).
    virtual int timeout() = 0;
};

// Why a watch did not open, in a sentence.
std::string describe(IdleWatch::Opened result);

}  // namespace platform::desktop
