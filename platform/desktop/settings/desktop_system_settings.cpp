/*
 * Sends each setting to the session's settings server when that holds it, else to the machine
 * folder's file. get() and set() take the lock before serverFor(), which opens the server on first
 * use.
 */
#include "desktop/settings/desktop_system_settings.h"

#include "desktop/server/backend.h"

namespace platform::desktop {

DesktopSystemSettings::DesktopSystemSettings(const std::string& machineFolder, SessionServerSettings use)
    : file_(machineFolder + "/system-settings.txt"), use_(use) {}

DesktopSystemSettings::~DesktopSystemSettings() = default;

SettingsServer* DesktopSystemSettings::serverFor(SystemSetting which) {
    if (use_ == SessionServerSettings::Ignored) return nullptr;
    if (!serverTried_) {
        // Set whatever the opening gives, so a null result is remembered and not tried again on
        // each call.
        serverTried_ = true;
        server_ = openSessionSettings(backends());
    }
    return server_ && server_->holds(which) ? server_.get() : nullptr;
}

bool DesktopSystemSettings::get(SystemSetting which, int& value) {
    std::lock_guard<std::mutex> guard(lock_);
    // A failure of the server is returned as it is, without falling back to the file.
    if (SettingsServer* server = serverFor(which)) return server->get(which, value);
    return file_.get(which, value);
}

bool DesktopSystemSettings::set(SystemSetting which, int value) {
    if (!accepts(which, value)) return false;
    std::lock_guard<std::mutex> guard(lock_);
    if (SettingsServer* server = serverFor(which)) return server->set(which, value);
    return file_.set(which, value);
}

bool DesktopSystemSettings::accepts(SystemSetting which, int value) const {
    return !(which == SystemSetting::ScreenSaveTimeout && value == 0);
}

}  // namespace platform::desktop
