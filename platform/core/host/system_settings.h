// Host system settings: the screen-saver and monitor power-off parameters
// behind SystemParametersInfoA.
//
// Contract: each get answers false when the host cannot read the value, each
// set false when it cannot store it. The desktop host uses the X server's
// saver timeout and DPMS where they exist and a file in the machine folder
// otherwise; the sim host can make every one of them fail.
#pragma once

namespace platform {

enum class SystemSetting { ScreenSaveTimeout, ScreenSaveActive, PowerOffActive, PowerOffTimeout };

class HostSystemSettings {
public:
    virtual ~HostSystemSettings() = default;
    virtual bool get(SystemSetting which, int& value) = 0;
    virtual bool set(SystemSetting which, int value) = 0;
};

}  // namespace platform
