// Sim system settings: values a test sets, and failures it injects.
#pragma once

#include <map>
#include <set>

#include "core/host/system_settings.h"

namespace platform::sim {

class SimSystemSettings : public HostSystemSettings {
public:
    bool get(SystemSetting which, int& value) override {
        if (failing.count(which)) return false;
        value = values[which];
        return true;
    }
    bool set(SystemSetting which, int value) override {
        if (failing.count(which)) return false;
        values[which] = value;
        return true;
    }

    std::map<SystemSetting, int> values{{SystemSetting::ScreenSaveTimeout, 600},
                                        {SystemSetting::ScreenSaveActive, 1},
                                        {SystemSetting::PowerOffActive, 0},
                                        {SystemSetting::PowerOffTimeout, 1200}};
    std::set<SystemSetting> failing;
};

}  // namespace platform::sim
