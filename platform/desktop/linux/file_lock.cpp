/*
 * Keeps an exclusive flock on an open descriptor: fd_ is 0 or more while the lock is held, and
 * closing it in the destructor releases the lock.
 */
#include "desktop/linux/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "kernel/descriptor_shortage.h"

namespace platform::desktop {

FileLock::FileLock(const std::string& guardedPath, Wait wait) {
    fd_ = ::open(lockPathOf(guardedPath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        noteOpenFailure(errno);
        return;
    }
    int locked;
    // A signal can interrupt the call, which is no refusal, so it is repeated.
    do locked = ::flock(fd_, wait == Wait::UntilFree ? LOCK_EX : LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform::desktop
