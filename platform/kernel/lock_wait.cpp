#include "kernel/lock_wait.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace platform {

LockWait lockWithin(int fd, std::chrono::milliseconds bound) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + bound;
    // flock has no timeout of its own: tries, a little further apart each
    // time, so that a lock let go after a moment is taken after a moment.
    std::chrono::milliseconds pause{1};
    constexpr std::chrono::milliseconds longestPause{25};
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockWait::Held;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return LockWait::Failed;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return LockWait::Busy;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, longestPause);
    }
}

void reportLockedOut(const std::string& lockPath, const std::string& change) {
    std::fprintf(stderr,
                 "mireval: %s has been held by another program for %lld s; the change to %s is not saved\n",
                 lockPath.c_str(), static_cast<long long>(lockWaitBound.count() / 1000), change.c_str());
}

}  // namespace platform
