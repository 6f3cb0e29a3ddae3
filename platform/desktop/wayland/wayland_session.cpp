/*
 * Judged from the environment alone, without connecting; an empty WAYLAND_DISPLAY counts as unset.
 */
#include "desktop/wayland/wayland_session.h"

#include <cstdlib>
#include <cstring>

namespace platform::desktop {

bool isWaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (type && std::strcmp(type, "wayland") == 0) || (wayland && *wayland);
}

}  // namespace platform::desktop
