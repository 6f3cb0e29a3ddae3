/*
 * Runs a batch of requests under a temporary error handler and reports whether it noted a refusal.
 */
#include "desktop/x11/x11_request_errors.h"

#include <X11/Xlib.h>

#include <atomic>

namespace platform::desktop {

namespace {
std::atomic<bool> requestRefused{false};

int noteRefusal(Display*, XErrorEvent*) {
    requestRefused = true;
    return 0;
}
}  // namespace

bool serverTakes(Display* display, const std::function<void()>& requests) {
    requestRefused = false;
    auto previous = XSetErrorHandler(noteRefusal);
    requests();
    // Without this round trip a late refusal would reach the restored handler instead.
    XSync(display, False);
    XSetErrorHandler(previous);
    return !requestRefused;
}

}  // namespace platform::desktop
