/*
 * Opens the lock file through the given opener, waits for the lock, and keeps the descriptor open
 * as long as the lock is held; closing it lets go.
 */
#include "kernel/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "kernel/descriptor_shortage.h"
#include "kernel/lock_wait.h"

namespace platform {

int FileLock::openHostLockFile(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) noteOpenFailure(errno);
    return fd;
}

FileLock::FileLock(const std::string& guardedPath, Wait wait, const Opener& open) {
    fd_ = open(lockPathOf(guardedPath));
    if (fd_ < 0) return;
    const LockWait outcome =
        lockWithin(fd_, wait == Wait::Bounded ? lockWaitBound : std::chrono::milliseconds{0});
    if (outcome == LockWait::Held) return;
    busy_ = outcome == LockWait::Busy;
    // close() may change errno, which has to reach the caller with the reason the wait failed.
    const int reason = errno;
    ::close(fd_);
    fd_ = -1;
    errno = reason;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
