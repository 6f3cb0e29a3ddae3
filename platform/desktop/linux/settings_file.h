// The system settings that no server holds, kept in system-settings.txt in
// the machine folder as "Name=number" lines and written atomically.
//
// A damaged file is reported once on standard error and never overwritten:
// its settings fail to read and to write until it is repaired or removed.
// Not locked: the desktop system settings call it under their own lock.
#pragma once

#include <map>
#include <string>

#include "core/host/system_settings.h"

namespace platform::desktop {

class SettingsFile {
public:
    explicit SettingsFile(std::string path) : path_(std::move(path)) {}

    bool get(SystemSetting which, int& value);
    bool set(SystemSetting which, int value);

    const std::string& path() const { return path_; }

private:
    bool load();

    std::string path_;
    bool loaded_ = false;
    bool damaged_ = false;
    std::map<SystemSetting, int> values_;
};

}  // namespace platform::desktop
