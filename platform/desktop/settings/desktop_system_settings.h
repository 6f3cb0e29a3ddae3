// Desktop system settings: what SystemParametersInfoA reads and writes.
//
// - The session's settings server (server/backend.h) answers the settings
//   it holds: in a Wayland session none (the file keeps them all, also with
//   an X server reachable), in an X session the X server's saver timeout and
//   DPMS's power-off flag and timeout where the server has it.
// - The screen-saver active flag is always kept in the file: X has no switch
//   of its own apart from the timeout (0 means off), which the flag must not
//   destroy.
// - Everything no server holds lives in system-settings.txt in the machine
//   folder (see linux/settings_file.h).
// - A screen-saver timeout of 0 is refused: on X it switches the server's
//   screen saver off for good, and a saver that read a timeout under a
//   minute as 0 minutes hands back 0 at the end of its run.
//
// Thread-safe: one lock around every call.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/host/system_settings.h"
#include "desktop/linux/settings_file.h"
#include "desktop/settings/settings_server.h"

namespace platform::desktop {

// Whether the session's own server is asked for the settings it holds, or
// the file keeps every setting (a run in a window another program gave).
enum class SessionServerSettings { Used, Ignored };

class DesktopSystemSettings : public HostSystemSettings {
public:
    explicit DesktopSystemSettings(const std::string& machineFolder, SessionServerSettings use = SessionServerSettings::Used);
    ~DesktopSystemSettings() override;
    DesktopSystemSettings(const DesktopSystemSettings&) = delete;
    DesktopSystemSettings& operator=(const DesktopSystemSettings&) = delete;

    bool get(SystemSetting which, int& value) override;
    bool set(SystemSetting which, int value) override;
    bool accepts(SystemSetting which, int value) const override;

    const std::string& filePath() const { return file_.path(); }

private:
    // The server answering `which`, opened on first use; null for the file's.
    SettingsServer* serverFor(SystemSetting which);

    std::mutex lock_;
    SettingsFile file_;
    SessionServerSettings use_;
    std::unique_ptr<SettingsServer> server_;
    bool serverTried_ = false;
};

}  // namespace platform::desktop
