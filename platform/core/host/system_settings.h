// Host system settings: the screen-saver and monitor power-off parameters
// behind SystemParametersInfoA.
//
// Contract: timeouts are in seconds, the active flags 0 or 1. Each get
// answers false when the host cannot read the value, each set false when it
// cannot store it; a stored value lasts beyond the machine's run. accepts()
// is false for a value the host never stores, which set() then refuses too,
// leaving the setting as it was (SystemParametersInfoA reports it as an
// invalid parameter). Called from any thread, one call at a time. The
// desktop host uses the X server's saver timeout and DPMS where they exist
// and a file in the machine folder otherwise, and refuses a screen-saver
// timeout of 0; the sim host can make every one of them fail.
#pragma once

namespace platform {

enum class SystemSetting { ScreenSaveTimeout, ScreenSaveActive, PowerOffActive, PowerOffTimeout };

class HostSystemSettings {
public:
    virtual ~HostSystemSettings() = default;
    virtual bool get(SystemSetting which, int& value) = 0;
    virtual bool set(SystemSetting which, int value) = 0;
    virtual bool accepts(SystemSetting which, int value) const { return true; }
};

}  // namespace platform
