/*
 * Filters X errors through one handler that latches a flag at the first refusal about the given
 * window; the flag is never cleared.
 */
#include "desktop/x11/x11_given_window_errors.h"

#include <X11/Xlib.h>

#include <atomic>

namespace platform::desktop {

namespace {
std::atomic<unsigned long> given{0};
std::atomic<bool> refused{false};
XErrorHandler before = nullptr;
bool catching = false;

bool aboutGoneWindow(const XErrorEvent& error) {
    return error.resourceid == given.load() && (error.error_code == BadDrawable || error.error_code == BadWindow);
}

int noteGivenWindowErrors(Display* display, XErrorEvent* error) {
    if (refused.load() || aboutGoneWindow(*error)) {
        refused = true;
        return 0;
    }
    return before ? before(display, error) : 0;
}
}  // namespace

void catchGivenWindowErrors(unsigned long window) {
    given = window;
    // A second installation would save this handler as its own predecessor, and the next unrelated
    // error would recurse without end.
    if (catching) return;
    catching = true;
    before = XSetErrorHandler(noteGivenWindowErrors);
}

bool givenWindowRefused() { return refused.load(); }

}  // namespace platform::desktop
