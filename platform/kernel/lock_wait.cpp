#include "kernel/lock_wait.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace platform {

namespace {

// The lock files whose holder kept them through a whole bound, by file
// identity (the same file under any path).
class GivenUpLocks {
public:
    static GivenUpLocks& ofProcess() {
        static GivenUpLocks locks;
        return locks;
    }
    bool contains(int fd) {
        const auto id = identity(fd);
        std::lock_guard<std::mutex> held(lock_);
        return id && files_.count(*id) != 0;
    }
    void add(int fd) {
        if (const auto id = identity(fd)) {
            std::lock_guard<std::mutex> held(lock_);
            files_.insert(*id);
        }
    }

private:
    using Identity = std::pair<dev_t, ino_t>;
    static std::optional<Identity> identity(int fd) {
        struct stat info;
        if (::fstat(fd, &info) != 0) return std::nullopt;
        return Identity{info.st_dev, info.st_ino};
    }
    std::mutex lock_;
    std::set<Identity> files_;
};

}  // namespace

LockWait lockWithin(int fd, std::chrono::milliseconds bound) {
    GivenUpLocks& givenUp = GivenUpLocks::ofProcess();
    if (bound.count() > 0 && givenUp.contains(fd)) bound = std::chrono::milliseconds{0};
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
        if (now >= deadline) {
            if (bound.count() > 0) givenUp.add(fd);
            return LockWait::Busy;
        }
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
