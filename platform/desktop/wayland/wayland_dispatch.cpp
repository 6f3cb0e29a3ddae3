/*
 * One bounded turn of a connection: queued events are dispatched until a read can be prepared,
 * requests are flushed, and poll's answer decides between reading and cancelling.
 */
#include "desktop/wayland/wayland_dispatch.h"

#include <poll.h>
#include <wayland-client.h>

namespace platform::desktop {

bool dispatchWithin(wl_display* display, int milliseconds) {
    if (wl_display_get_error(display)) return false;
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0) return false;
    wl_display_flush(display);
    pollfd connection{wl_display_get_fd(display), POLLIN, 0};
    const int ready = poll(&connection, 1, milliseconds);
    if (ready > 0 && (connection.revents & POLLIN)) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        // A prepared read must end in a read or a cancel, or other reading threads would wait on
        // it; a timeout or a signal ends here too.
        wl_display_cancel_read(display);
        if (ready > 0) return false;  // hung up, nothing to read
    }
    return wl_display_dispatch_pending(display) >= 0;
}

}  // namespace platform::desktop
