/*
 * Hands out handles for shared kernel objects and lets threads wait on them. Adding, closing and
 * waiting take the same lock, and a waiter sleeps on the shared condition variable, testing its
 * objects again after each wake-up. Waits and lookups hold their own references, so closing a
 * handle removes the table entry without destroying an object still in use. Threads are also
 * listed apart from their handles, until a later registration finds them ended or the table is
 * destroyed.
 */
#include "kernel/kernel_objects.h"

#include <atomic>
#include <chrono>

namespace platform {

namespace {
// Incremented before use, so the first table gets generation 1 and none gets 0 short of a wrap.
std::atomic<uint64_t> tables{0};
}

KernelObjects::KernelObjects() : sync_(std::make_shared<KernelSync>()), generation_(++tables) {}

KernelObjects::~KernelObjects() {
    for (auto& thread : threads_) thread->finishAtMachineEnd();
}

HANDLE KernelObjects::add(std::shared_ptr<KernelObject> object) {
    std::lock_guard<std::mutex> guard(sync_->lock);
    // Windows handles are multiples of four; keeping that shape catches code
    // that mistakes a handle for a small index.
    const uintptr_t handle = nextHandle_;
    nextHandle_ += 4;
    table_.emplace(handle, std::move(object));
    return reinterpret_cast<HANDLE>(handle);
}

bool KernelObjects::close(HANDLE handle) {
    std::shared_ptr<KernelObject> dropped;  // destroyed outside the lock
    // Locals are destroyed in reverse order, so this guard must stay declared after dropped: it
    // unlocks first, and the object's destructor may then take the lock itself.
    std::lock_guard<std::mutex> guard(sync_->lock);
    auto found = table_.find(key(handle));
    if (found == table_.end()) return false;
    dropped = std::move(found->second);
    table_.erase(found);
    return true;
}

DWORD KernelObjects::newThreadId() {
    std::lock_guard<std::mutex> guard(sync_->lock);
    const DWORD id = nextThreadId_;
    nextThreadId_ += 4;
    return id;
}

// Each new thread also clears out those that have ended. They are joined after the lock is
// released, because a join under it would hang if the ending thread still needed the lock.
void KernelObjects::remember(const std::shared_ptr<KernelThread>& thread) {
    std::vector<std::shared_ptr<KernelThread>> ended;
    {
        std::lock_guard<std::mutex> guard(sync_->lock);
        for (auto it = threads_.begin(); it != threads_.end();) {
            if ((*it)->signalled()) {
                ended.push_back(std::move(*it));
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
        threads_.push_back(thread);
    }
    for (auto& done : ended) done->join();
}

DWORD KernelObjects::wait(const HANDLE* handles, DWORD count, bool all, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> objects;
    {
        std::lock_guard<std::mutex> guard(sync_->lock);
        for (DWORD i = 0; i < count; ++i) {
            auto found = table_.find(key(handles[i]));
            // One bad handle fails the whole wait before any signal is consumed.
            if (found == table_.end() || !found->second->waitable()) {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            objects.push_back(found->second);
        }
    }

    HostClock& clock = *machine().host().clock;
    const uint32_t startTick = clock.milliseconds();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);

    // Held locally: a thread still waiting when its machine ends keeps the
    // lock and condition variable alive.
    const std::shared_ptr<KernelSync> sync = sync_;
    std::unique_lock<std::mutex> guard(sync->lock);
    for (;;) {
        if (all) {
            bool every = true;
            // Nothing is consumed until all objects are signalled at once, so an incomplete set
            // keeps its signals for other waiters.
            for (auto& object : objects) every = every && object->signalled();
            if (every) {
                for (auto& object : objects) object->consumeSignal();
                return WAIT_OBJECT_0;
            }
        } else {
            // The lowest signalled index wins, as on Windows.
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->signalled()) {
                    objects[i]->consumeSignal();
                    return WAIT_OBJECT_0 + i;
                }
            }
        }
        // The timeout is tested only after the objects, so a timeout of 0 still polls them once,
        // and a signal arriving right at the deadline still counts.
        if (milliseconds == 0) break;
        if (milliseconds == INFINITE) {
            sync->changed.wait(guard);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            sync->changed.wait_until(guard, deadline);
        }
    }
    guard.unlock();

    // A timed-out wait returns only once the host clock shows its timeout
    // passed; on a virtual clock this moves time forward.
    const uint32_t elapsed = clock.milliseconds() - startTick;
    if (elapsed < milliseconds) clock.sleep(milliseconds - elapsed);
    return WAIT_TIMEOUT;
}

}  // namespace platform
