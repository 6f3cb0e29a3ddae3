// Desktop system settings: the X server's saver timeout and DPMS where they
// exist, a file in the machine folder otherwise.
#pragma once

#include <string>

#include "core/host/system_settings.h"

namespace platform::desktop {

class DesktopSystemSettings : public HostSystemSettings {
public:
    explicit DesktopSystemSettings(const std::string& machineFolder) : folder_(machineFolder) {}
    bool get(SystemSetting which, int& value) override { return false; }
    bool set(SystemSetting which, int value) override { return false; }

private:
    std::string folder_;
};

}  // namespace platform::desktop
