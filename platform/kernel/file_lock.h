// An exclusive flock(2) on a lock file, "NAME.lock" beside the file NAME it
// guards, held for the holder's lifetime. Every program on a machine takes
// it around a read-change-write of NAME, so none loses another's change, and
// NAME's temporary files are only ever being written while it is held: the
// desktop's own files (the registry, the system settings, the Wayland
// session's lock) and the profile files on drive C:.
//
// The lock file is opened by an opener the holder gives, so that each keeps
// its own safety: a host path of the desktop's folder opens with no link
// followed (openHostLockFile), one on drive C: through the drive's own
// opener, which also refuses a link on the way (drivefiles::open).
//
// A wait for another holder is bounded (lock_wait.h): a lock kept through
// lockWaitBound is not had, busy() says so, and the holder-to-be goes on
// without its change and reports it (reportLockedOut).
#pragma once

#include <functional>
#include <string>

namespace platform {

class FileLock {
public:
    enum class Wait { Bounded, No };
    // Opens the lock file of lockPath, creating it when missing, read-write:
    // a descriptor, or -1 with errno saying why.
    using Opener = std::function<int(const std::string& lockPath)>;

    // held() is false when the lock file cannot be made or opened (errno
    // says why), or when another holder has it: at once for Wait::No,
    // through the bound for Wait::Bounded (busy()).
    FileLock(const std::string& guardedPath, Wait wait, const Opener& open = openHostLockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }
    // Not held because another holder kept it.
    bool busy() const { return busy_; }

    static std::string lockPathOf(const std::string& guardedPath) { return guardedPath + ".lock"; }
    // A host path, with no link followed in its last name (O_NOFOLLOW); a
    // failure for want of descriptors is said (descriptor_shortage.h).
    static int openHostLockFile(const std::string& lockPath);

private:
    int fd_ = -1;
    bool busy_ = false;
};

}  // namespace platform
