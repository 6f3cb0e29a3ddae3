/*
 * Asks the server for each extension name in turn and stops at the first one present; null or
 * unreachable servers are not handled here.
 */
#include "desktop/x11/x11_direct_rendering.h"

#include <X11/Xlib.h>

namespace platform::desktop {

namespace {
constexpr const char* directRenderingExtensions[] = {"DRI3", "DRI2", "NV-GLX"};
}

bool serverOffersDirectRendering(Display* display) {
    for (const char* name : directRenderingExtensions) {
        int opcode = 0, firstEvent = 0, firstError = 0;
        if (XQueryExtension(display, name, &opcode, &firstEvent, &firstError)) return true;
    }
    return false;
}

}  // namespace platform::desktop
