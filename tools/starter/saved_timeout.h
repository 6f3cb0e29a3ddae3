// The screen-saver timeout as the machine's system-settings.txt holds it,
// for the idle starter in a Wayland session, where the file is where the
// saver's runs keep it. The file is read again only when it has changed
// (its inode, size or modification time), so that a damaged file is
// reported once per change rather than at every look.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

namespace starter {

class SavedTimeout {
public:
    explicit SavedTimeout(std::string machineFolder) : path_(machineFolder + "/system-settings.txt") {}

    // Seconds; a fresh machine's 600 until the file says otherwise, and
    // the last good value while it cannot be read.
    int seconds();

private:
    bool changed();

    std::string path_;
    int seconds_ = 600;
    bool read_ = false;
    ino_t inode_ = 0;
    off_t size_ = -1;
    timespec modified_{};
};

}  // namespace starter
