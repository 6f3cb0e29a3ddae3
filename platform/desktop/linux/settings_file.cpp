/*
 * Keeps a small table of system settings in a text file and answers reads from memory. The first
 * get or set loads the file into values_; each later set reads the file afresh under the lock,
 * alters one entry and writes the whole text back. damaged_ is shared by both paths: once a read
 * fails, gets and sets fail for the rest of the object's life.
 */
#include "desktop/linux/settings_file.h"

#include <cstdio>
#include <cstdlib>

#include "desktop/linux/file_store.h"
#include "kernel/file_lock.h"
#include "kernel/lock_wait.h"
#include "registry/text_lines.h"

namespace platform::desktop {

namespace {

struct SettingName {
    SystemSetting setting;
    const char* name;
    int fresh;  // a fresh machine's value
};

// Defaults, parsing and writing all walk this table, so a setting needs a row here to be stored,
// and a name in the file without a row counts as damage.
constexpr SettingName settingNames[] = {
    {SystemSetting::ScreenSaveTimeout, "ScreenSaveTimeout", 600},
    {SystemSetting::ScreenSaveActive, "ScreenSaveActive", 1},
    {SystemSetting::PowerOffActive, "PowerOffActive", 0},
    {SystemSetting::PowerOffTimeout, "PowerOffTimeout", 1200},
};

const char* nameOf(SystemSetting setting) {
    for (const auto& entry : settingNames)
        if (entry.setting == setting) return entry.name;
    return "?";
}

// The whole text must be a number: "600" gives 600, while "600x" stops at the x and is refused.
// Empty text is refused first, as strtol would turn it into 0.
bool parseNumber(const std::string& text, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (*end || number < -2147483647L - 1 || number > 2147483647L) return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {
    const FileLock lock(path_, FileLock::Wait::No);
    if (lock.held()) removeStaleTemporaries(path_);
}

// The file's settings as stored now, over a fresh machine's values; false
// (reported once) when it cannot be read or is damaged.
bool SettingsFile::read(std::map<SystemSetting, int>& values) {
    // Lines the file lacks keep these values: a file holding only PowerOffActive=1 yields 600, 1,
    // 1 and 1200 in table order.
    for (const auto& entry : settingNames) values[entry.setting] = entry.fresh;
    std::string text;
    bool missing;
    if (!readWholeFile(path_, text, missing)) {
        if (missing) return true;
        std::fprintf(stderr, "mireval: cannot read the system settings file %s; it is left as it is\n", path_.c_str());
        damaged_ = true;
        return false;
    }
    int number = 0;
    for (const std::string& line : splitLines(text)) {
        // Counted before blank and comment lines are skipped, so the reported number matches the
        // file.
        ++number;
        if (line.empty() || line[0] == ';') continue;
        const size_t equals = line.find('=');
        const SettingName* known = nullptr;
        for (const auto& entry : settingNames)
            if (equals != std::string::npos && line.compare(0, equals, entry.name) == 0) known = &entry;
        int value;
        // A line without "=" leaves known null, and the test ends before substr is reached. A name
        // given twice takes its last value.
        if (!known || !parseNumber(line.substr(equals + 1), value)) {
            std::fprintf(stderr,
                         "mireval: the system settings file %s is damaged at line %d; it is left as it is and "
                         "its settings cannot be used until it is repaired or removed\n",
                         path_.c_str(), number);
            damaged_ = true;
            return false;
        }
        values[known->setting] = value;
    }
    return true;
}

bool SettingsFile::load() {
    if (loaded_) return !damaged_;
    // Set before reading, so a failed read is neither repeated nor reported again; later calls
    // answer from damaged_.
    loaded_ = true;
    return read(values_);
}

bool SettingsFile::get(SystemSetting which, int& value) {
    if (!load()) return false;
    value = values_[which];
    return true;
}

bool SettingsFile::set(SystemSetting which, int value) {
    if (!load()) return false;
    // Onto the file as it is now, under the lock every program takes for
    // it: the settings another program stored meanwhile stay.
    const FileLock lock(path_, FileLock::Wait::Bounded);
    if (lock.busy())
        reportLockedOut(FileLock::lockPathOf(path_), std::string(nameOf(which)) + "=" + std::to_string(value) +
                                                         " in " + path_);
    std::map<SystemSetting, int> next;
    // The lock is tested first, so the file is never read for a change without it. A read that
    // fails here also makes later gets fail, although values_ was loaded.
    if (!lock.held() || !read(next)) return false;
    next[which] = value;
    std::string text = "; System settings of this machine that the X server does not hold.\n";
    // The text is rebuilt from the table, so blank lines and comments added by hand do not survive
    // a set.
    for (const auto& entry : settingNames) text += std::string(entry.name) + "=" + std::to_string(next[entry.setting]) + "\n";
    if (!writeFileAtomically(path_, text)) return false;
    // Taken over only after the write succeeded; from here gets also see what other programs had
    // stored.
    values_ = next;
    return true;
}

}  // namespace platform::desktop
