// Sim system settings: values a test presets, failures it injects, and the
// record of every set the program made (also the failed ones).
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "core/host/system_settings.h"

namespace platform::sim {

class SimSystemSettings : public HostSystemSettings {
public:
    bool get(SystemSetting which, int& value) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (failing.count(which)) return false;
        value = values[which];
        return true;
    }
    bool set(SystemSetting which, int value) override {
        std::lock_guard<std::mutex> guard(lock_);
        sets.emplace_back(which, value);
        if (failing.count(which)) return false;
        values[which] = value;
        return true;
    }

    // A fresh machine's values.
    std::map<SystemSetting, int> values{{SystemSetting::ScreenSaveTimeout, 600},
                                        {SystemSetting::ScreenSaveActive, 1},
                                        {SystemSetting::PowerOffActive, 0},
                                        {SystemSetting::PowerOffTimeout, 1200}};
    std::set<SystemSetting> failing;
    std::vector<std::pair<SystemSetting, int>> sets;

private:
    std::mutex lock_;
};

}  // namespace platform::sim
