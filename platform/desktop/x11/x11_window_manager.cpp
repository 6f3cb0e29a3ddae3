/*
 * Opens a connection of its own, reads the check property first from the root window and then from
 * the window it names, and answers true when both readings give the same window.
 */
#include "desktop/x11/x11_window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "desktop/x11/x11_connection_loss.h"
#include "desktop/x11/x11_request_errors.h"

namespace platform::desktop {

namespace {

// The window that `window`'s _NET_SUPPORTING_WM_CHECK names; None without one.
Window checkWindowOf(Display* display, Window window, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<Window*>(data);
    // Xlib can hand back a buffer even when the type or format did not match, so it is freed
    // whatever the test above said.
    if (data) XFree(data);
    return named;
}

}  // namespace

bool windowManagerRunning() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    keepRunningOnLoss(display);
    bool running = false;
    // True means that the atom is looked up, not created: when no client has interned the name, no
    // window can carry the property and the answer stays false.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        if (Window named = checkWindowOf(display, DefaultRootWindow(display), check); named != None) {
            // A check window left behind by a window manager that has gone
            // raises BadWindow.
            Window namedAgain = None;
            running = serverTakes(display, [&] { namedAgain = checkWindowOf(display, named, check); }) &&
                      namedAgain == named;
        }
    }
    XCloseDisplay(display);
    return running;
}

}  // namespace platform::desktop
