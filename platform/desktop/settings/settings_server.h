// A server that holds some of the system settings itself (the X server's
// saver timeout and DPMS). The session's own is opened from the backend
// table (server/backend.h); a session whose server holds none keeps every
// setting in the machine folder's file.
//
// Contract: holds() says which settings the server answers; the desktop
// system settings send only those to get() and set(), and keep the others in
// the machine folder's file. Calls come one at a time, under the desktop
// system settings' lock. A server is closed when its object is destroyed.
#pragma once

#include "core/host/system_settings.h"

namespace platform::desktop {

class SettingsServer {
public:
    virtual ~SettingsServer() = default;
    virtual bool holds(SystemSetting which) const = 0;
    virtual bool get(SystemSetting which, int& value) = 0;
    virtual bool set(SystemSetting which, int value) = 0;
};

}  // namespace platform::desktop
