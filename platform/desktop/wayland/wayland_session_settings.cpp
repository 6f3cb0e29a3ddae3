// The Wayland session's settings server (settings/settings_server.h): it
// holds no setting, so that in a Wayland session every system setting,
// the screen-saver timeout included, lives in the machine's
// system-settings.txt, where the idle starter reads it, even when an X
// compatibility server is reachable too.
#include "desktop/settings/settings_server.h"
#include "desktop/wayland/wayland_session.h"

namespace platform::desktop {

namespace {

class WaylandSessionSettings final : public SettingsServer {
public:
    bool holds(SystemSetting) const override { return false; }
    bool get(SystemSetting, int&) override { return false; }
    bool set(SystemSetting, int) override { return false; }
};

}  // namespace

std::unique_ptr<SettingsServer> openWaylandSessionSettings() {
    if (!isWaylandSession()) return nullptr;
    return std::make_unique<WaylandSessionSettings>();
}

}  // namespace platform::desktop
