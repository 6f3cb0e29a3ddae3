// Whether this process runs in a Wayland session: WAYLAND_DISPLAY set, or
// XDG_SESSION_TYPE=wayland. DISPLAY may be set as well (an X compatibility
// server); the session is still Wayland, and X's own idle counter and saver
// timeout there do not see the session's input.
#pragma once

namespace platform::desktop {

bool isWaylandSession();

}  // namespace platform::desktop
