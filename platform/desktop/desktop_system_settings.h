// Desktop system settings: what SystemParametersInfoA reads and writes.
//
// - Screen-saver timeout: the X server's own (XGetScreenSaver /
//   XSetScreenSaver) when $DISPLAY opens.
// - Monitor power-off flag and timeout: DPMS's (DPMSInfo, DPMSGetTimeouts,
//   DPMSEnable/Disable, DPMSSetTimeouts) where the X server has it.
// - Screen-saver active flag: X has no switch of its own apart from the
//   timeout (0 means off), which the flag must not destroy, so the flag is
//   always kept in the file.
// - Everything the X server cannot hold lives in system-settings.txt in the
//   machine folder ("Name=number" lines), written atomically. A damaged file
//   is reported once on standard error and never overwritten: the settings
//   it holds fail to read and to write until it is repaired or removed.
//
// Thread-safe: one lock around every call.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "core/host/system_settings.h"

namespace platform::desktop {

enum class XServerUse { IfAvailable, Never };

class DesktopSystemSettings : public HostSystemSettings {
public:
    explicit DesktopSystemSettings(const std::string& machineFolder, XServerUse use = XServerUse::IfAvailable);
    ~DesktopSystemSettings() override;
    DesktopSystemSettings(const DesktopSystemSettings&) = delete;
    DesktopSystemSettings& operator=(const DesktopSystemSettings&) = delete;

    bool get(SystemSetting which, int& value) override;
    bool set(SystemSetting which, int value) override;

    const std::string& filePath() const { return path_; }

private:
    struct XServer;
    // The X server, opened on first use; null when there is none.
    XServer* xServer();
    bool loadFile();
    bool fileGet(SystemSetting which, int& value);
    bool fileSet(SystemSetting which, int value);

    std::mutex lock_;
    std::string path_;
    XServerUse use_;
    XServer* x_ = nullptr;
    bool xTried_ = false;
    bool fileDamaged_ = false;
    std::map<SystemSetting, int> fileValues_;
    bool fileLoaded_ = false;
};

}  // namespace platform::desktop
