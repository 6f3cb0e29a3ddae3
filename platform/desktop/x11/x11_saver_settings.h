// The X server's own saver settings: its screen-saver timeout
// (XGetScreenSaver / XSetScreenSaver) and, where the server has DPMS, the
// monitor power-off flag and timeout.
//
// Kept apart from the Windows-like headers: the X headers define their own
// BOOL.
#pragma once

#include <memory>

#include "desktop/settings/settings_server.h"

namespace platform::desktop {

// Null when $DISPLAY is unset or does not open.
std::unique_ptr<SettingsServer> openX11SaverSettings();

}  // namespace platform::desktop
