// An exclusive flock(2) on a lock file, "NAME.lock" beside the file NAME it
// guards, held for the holder's lifetime. Every program on a machine takes
// it around a read-change-write of NAME, so none loses another's change, and
// NAME's temporary files are only ever being written while it is held.
//
// A wait for another holder is bounded (kernel/lock_wait.h): a lock kept
// through lockWaitBound is not had, busy() says so, and the holder-to-be
// goes on without its change and reports it (reportLockedOut).
#pragma once

#include <string>

namespace platform::desktop {

class FileLock {
public:
    enum class Wait { Bounded, No };
    // Creates the lock file when missing. held() is false when it cannot be
    // made or opened (errno says why), or when another holder has it: at
    // once for Wait::No, through the bound for Wait::Bounded (busy()).
    FileLock(const std::string& guardedPath, Wait wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }
    bool busy() const { return busy_; }

    static std::string lockPathOf(const std::string& guardedPath) { return guardedPath + ".lock"; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

}  // namespace platform::desktop
