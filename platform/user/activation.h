// The foreground window and the activation messages that go with a change.
//
// The program's windows form one application; every window of another
// program (machine_windows.h) is an application of its own. A window that
// loses the foreground receives WM_NCACTIVATE (FALSE) and WM_ACTIVATE
// (WA_INACTIVE), and WM_ACTIVATEAPP (FALSE) when the foreground goes to
// another application; the new foreground window receives the same with
// TRUE and WA_ACTIVE. Messages to a window of the calling thread are sent,
// to any other thread's window posted.
#pragma once

#include "win/user.h"

namespace platform::user {

// Makes a visible top-level window the foreground window.
void activate(HWND window);
// The program loses the foreground to something outside the machine (the
// host's focus went elsewhere): no window of the machine is active after.
void deactivateForeground();

}  // namespace platform::user
