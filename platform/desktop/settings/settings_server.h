// A server that holds some of the system settings itself (the X server's
// saver timeout and DPMS), and the table of candidates the desktop host picks
// one from at run time, the first that opens.
//
// Contract: holds() says which settings the server answers; the desktop
// system settings send only those to get() and set(), and keep the others in
// the machine folder's file. Calls come one at a time, under the desktop
// system settings' lock. A server is closed when its object is destroyed.
#pragma once

#include <memory>

#include "core/host/system_settings.h"

namespace platform::desktop {

class SettingsServer {
public:
    virtual ~SettingsServer() = default;
    virtual bool holds(SystemSetting which) const = 0;
    virtual bool get(SystemSetting which, int& value) = 0;
    virtual bool set(SystemSetting which, int value) = 0;
};

struct SettingsServerCandidate {
    const char* name;
    // Null when this kind of server is not there (no $DISPLAY, say).
    std::unique_ptr<SettingsServer> (*open)();
};

// The table's entries, declared beside its type (each lives in its
// server's folder).
// The X server's saver timeout and, where it has DPMS, the monitor
// power-off flag and timeout; null when $DISPLAY is unset or does not open.
std::unique_ptr<SettingsServer> openX11SaverSettings();
// A Wayland session's: holds nothing, so that the file keeps every setting;
// null outside a Wayland session (wayland/wayland_session.h).
std::unique_ptr<SettingsServer> openWaylandSessionSettings();

}  // namespace platform::desktop
