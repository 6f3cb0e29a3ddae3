/*
 * Keeps the last good timeout and reads the settings file again only after its stat data changed.
 */
#include "saved_timeout.h"

#include <sys/stat.h>

#include "desktop/linux/settings_file.h"

namespace starter {

bool SavedTimeout::changed() {
    struct stat info {};
    // A missing file counts as all zeros, so its going and its return are one change each.
    if (::stat(path_.c_str(), &info) != 0) info = {};
    const bool same = read_ && info.st_ino == inode_ && info.st_size == size_ &&
                      info.st_mtim.tv_sec == modified_.tv_sec && info.st_mtim.tv_nsec == modified_.tv_nsec;
    read_ = true;
    inode_ = info.st_ino;
    size_ = info.st_size;
    modified_ = info.st_mtim;
    return !same;
}

int SavedTimeout::seconds() {
    if (!changed()) return seconds_;
    platform::desktop::SettingsFile file(path_);
    int value = 0;
    // Zero, negative or unreadable values leave the last good one standing.
    if (file.get(platform::SystemSetting::ScreenSaveTimeout, value) && value > 0) seconds_ = value;
    return seconds_;
}

}  // namespace starter
