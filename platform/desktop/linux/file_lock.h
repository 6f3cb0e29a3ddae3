// An exclusive flock(2) on a lock file, "NAME.lock" beside the file NAME it
// guards, held for the holder's lifetime. Every program on a machine takes
// it around a read-change-write of NAME, so none loses another's change, and
// NAME's temporary files are only ever being written while it is held.
#pragma once

#include <string>

namespace platform::desktop {

class FileLock {
public:
    enum class Wait { UntilFree, No };
    // Creates the lock file when missing. held() is false when it cannot be
    // made or opened, or (Wait::No) when another holder has it now.
    FileLock(const std::string& guardedPath, Wait wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

    static std::string lockPathOf(const std::string& guardedPath) { return guardedPath + ".lock"; }

private:
    int fd_ = -1;
};

}  // namespace platform::desktop
