// Whether this process runs in an X session: $DISPLAY set. The backend
// table asks a Wayland session first, where DISPLAY may be set as well.
#include <cstdlib>

#include "desktop/server/backend.h"

namespace platform::desktop {

bool isX11Session() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

}  // namespace platform::desktop
