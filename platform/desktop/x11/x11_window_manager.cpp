#include "desktop/x11/x11_window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "desktop/x11/x11_connection_loss.h"

namespace platform::desktop {

namespace {

// A check window left behind by a window manager that has gone raises
// BadWindow, which Xlib's default handler would end the process for.
int ignoreError(Display*, XErrorEvent*) { return 0; }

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
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        if (Window named = checkWindowOf(display, DefaultRootWindow(display), check); named != None) {
            auto previous = XSetErrorHandler(ignoreError);
            running = checkWindowOf(display, named, check) == named;
            XSync(display, False);
            XSetErrorHandler(previous);
        }
    }
    XCloseDisplay(display);
    return running;
}

}  // namespace platform::desktop
