/*
 * Latches the first broken X connection in a process-wide flag, which the rest of the program
 * polls; a second flag keeps the handler from being installed twice.
 */
#include "desktop/x11/x11_connection_loss.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace platform::desktop {

namespace {
std::atomic<bool> lost{false};
std::atomic<bool> watching{false};

// Returning keeps the process alive; Xlib then marks the connection dead.
void keepRunning(Display*, void*) {}

int noteLoss(Display* display) {
    // The exchange hands back the old value, so when several connections break, only the first
    // prints its line.
    if (!lost.exchange(true))
        std::fprintf(stderr, "mireval: the connection to the X server %s is lost; ending the screen saver\n",
                     DisplayString(display));
    return 0;
}
}  // namespace

void watchConnectionLoss() {
    if (watching.exchange(true)) return;
    XSetIOErrorHandler(noteLoss);
}

bool connectionLost() { return lost.load(); }

void keepRunningOnLoss(Display* display) {
    if (display) XSetIOErrorExitHandler(display, keepRunning, nullptr);
}

}  // namespace platform::desktop
