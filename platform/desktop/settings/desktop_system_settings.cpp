#include "desktop/settings/desktop_system_settings.h"

namespace platform::desktop {

namespace {

// Tried in order; the first that opens holds its settings for the machine's
// life. A Wayland session's comes first: there the idle starter watches the
// compositor's idle time with the timeout from the file, and an X
// compatibility server's own timeout would never be seen by it.
const SettingsServerCandidate settingsServers[] = {
    {"wayland", &openWaylandSessionSettings},
    {"x11", &openX11SaverSettings},
};

}  // namespace

DesktopSystemSettings::DesktopSystemSettings(const std::string& machineFolder, XServerUse use)
    : file_(machineFolder + "/system-settings.txt"), use_(use) {}

DesktopSystemSettings::~DesktopSystemSettings() = default;

SettingsServer* DesktopSystemSettings::serverFor(SystemSetting which) {
    if (use_ == XServerUse::Never) return nullptr;
    if (!serverTried_) {
        serverTried_ = true;
        for (const auto& candidate : settingsServers)
            if ((server_ = candidate.open())) break;
    }
    return server_ && server_->holds(which) ? server_.get() : nullptr;
}

bool DesktopSystemSettings::get(SystemSetting which, int& value) {
    std::lock_guard<std::mutex> guard(lock_);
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
