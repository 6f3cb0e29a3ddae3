// Whether a window manager runs on the X server, by the EWMH rule: the root
// window names a check window, and that window names itself.
//
// A full-screen window is a request to the window manager, and SDL waits up
// to 100 ms for it to be answered, both when the window appears and when it
// goes. Without a window manager (a bare or virtual X server) nobody answers:
// the wait is pure delay before the first picture and before the exit, and
// a plain undecorated window over the whole screen is the same picture.
//
// Kept apart from the Windows-like headers: the X headers define their own
// BOOL.
//
// Contract: main thread, before SDL's window is made. Opens and closes a
// connection of its own to $DISPLAY; false when there is none.
#pragma once

namespace platform::desktop {

bool windowManagerRunning();

}  // namespace platform::desktop
