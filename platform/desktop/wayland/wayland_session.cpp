// Whether this process runs in a Wayland session: WAYLAND_DISPLAY set, or
// XDG_SESSION_TYPE=wayland. DISPLAY may be set as well (an X compatibility
// server); the session is still Wayland, and X's own idle counter and saver
// timeout there do not see the session's input.
#include <cstdlib>
#include <cstring>

#include "desktop/server/backend.h"

namespace platform::desktop {

bool isWaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (type && std::strcmp(type, "wayland") == 0) || (wayland && *wayland);
}

}  // namespace platform::desktop
