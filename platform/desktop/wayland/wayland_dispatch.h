// Reading a Wayland connection of the host's own without blocking for
// long, in libwayland's prepare/read/dispatch order, so that it works
// beside other readers of the same connection.
//
// Contract: on the thread that dispatches the connection's default queue.
#pragma once

struct wl_display;

namespace platform::desktop {

// Dispatches what is queued, then reads what the compositor sent within
// `milliseconds` (0: only what is there already) and dispatches that. False
// when the connection is broken: the compositor went.
bool dispatchWithin(wl_display* display, int milliseconds);

}  // namespace platform::desktop
