// An exclusive flock(2) on a lock file, waited for within a bound.
//
// Programs sharing a machine hold its lock files for one read-change-write
// each, a few milliseconds. A holder that keeps one for seconds is stuck or
// is no such program (one stopped in a debugger, `flock FILE sleep 60`):
// the waiter then gives up after lockWaitBound and goes on without its
// change, so that a run still ends in time, and says which change is lost
// (reportLockedOut). A lock file given up on once is only tried after
// that, for the rest of the process: a run's end makes several changes to
// each file, and the waits for all of a machine's files together stay
// inside the bound on a run's wind-up (linux/signals.h).
//
// Thread-safe: the lock files given up on are kept under a mutex.
#pragma once

#include <chrono>
#include <string>

namespace platform {

constexpr std::chrono::milliseconds lockWaitBound{1000};

enum class LockWait {
    Held,    // the lock is this caller's now
    Busy,    // another holder kept it through the bound
    Failed,  // flock itself failed; errno says why
};

// Locks fd exclusively, waiting at most `bound` for another holder to let
// go (a bound of 0: only tries; a lock file given up on before: only tries).
LockWait lockWithin(int fd, std::chrono::milliseconds bound);

// The line on standard error for a change given up because another holder
// kept lockPath (the host path of the lock file) through the bound; change
// names what is not saved ("HKEY_...\Key \"Wait time\" in /path/registry.txt").
void reportLockedOut(const std::string& lockPath, const std::string& change);

}  // namespace platform
