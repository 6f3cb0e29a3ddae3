// The system settings that no server holds, kept in system-settings.txt in
// the machine folder as "Name=number" lines and written atomically.
//
// A set goes onto the file as it is now, under system-settings.txt.lock (see
// kernel/file_lock.h), so programs sharing the machine keep each other's settings
// (a lock another holder keeps through the bound fails the set, and
// standard error names the setting);
// a get answers what the file held at the first use. Opening it removes the
// temporary files a program killed while writing it left behind
// (system-settings.txt.XXXXXX), when no program holds the lock.
//
// A damaged file is reported once on standard error and never overwritten:
// its settings fail to read and to write until it is repaired or removed.
// Not locked among threads: the desktop system settings call it under their
// own lock.
#pragma once

#include <map>
#include <string>

#include "core/host/system_settings.h"

namespace platform::desktop {

class SettingsFile {
public:
    explicit SettingsFile(std::string path);

    bool get(SystemSetting which, int& value);
    bool set(SystemSetting which, int value);

    const std::string& path() const { return path_; }

private:
    bool load();
    bool read(std::map<SystemSetting, int>& values);

    std::string path_;
    bool loaded_ = false;
    bool damaged_ = false;
    std::map<SystemSetting, int> values_;
};

}  // namespace platform::desktop
