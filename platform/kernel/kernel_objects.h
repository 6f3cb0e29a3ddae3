// The machine's handle table and the waitable state of its kernel objects.
//
// One lock guards every object's signalled state, and one condition variable
// wakes every waiter on any change: waits are rare and short-listed (at most
// MAXIMUM_WAIT_OBJECTS), so simplicity wins over fine-grained wake-ups.
// The lock and condition variable sit in a shared block that running threads
// also hold, so that a thread outliving its machine can still finish safely.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/machine.h"
#include "win/kernel.h"

namespace platform {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Both are called with the table's lock held.
    virtual bool waitable() const { return true; }
    virtual bool signalled() const = 0;
    // A wait was satisfied by this object (auto-reset events reset here).
    virtual void consumeSignal() {}
};

struct KernelSync {
    std::mutex lock;
    std::condition_variable changed;
};

// A kernel object that runs a host thread (thread_object.h): the table
// keeps each one until it has ended, so that the machine's end can let it
// finish. Declared here so that the table needs nothing more of threads.
class KernelThread : public KernelObject {
public:
    // Waits for the host thread of a thread that has ended.
    virtual void join() = 0;
    virtual void finishAtMachineEnd() = 0;
};

class KernelObjects : public MachineService {
public:
    KernelObjects();
    ~KernelObjects() override;

    HANDLE add(std::shared_ptr<KernelObject> object);
    // The object behind a handle if it is of type T, else null.
    template <class T>
    std::shared_ptr<T> find(HANDLE handle) {
        std::lock_guard<std::mutex> guard(sync_->lock);
        auto found = table_.find(key(handle));
        if (found == table_.end()) return nullptr;
        return std::dynamic_pointer_cast<T>(found->second);
    }
    bool close(HANDLE handle);

    // Runs change() under the lock, then wakes every waiter.
    template <class F>
    void change(F&& apply) {
        {
            std::lock_guard<std::mutex> guard(sync_->lock);
            apply();
        }
        sync_->changed.notify_all();
    }

    // WaitForMultipleObjects' rule; sets the last error on WAIT_FAILED.
    DWORD wait(const HANDLE* handles, DWORD count, bool all, DWORD milliseconds);

    const std::shared_ptr<KernelSync>& sync() const { return sync_; }
    DWORD newThreadId();
    // Tells this table apart from every other one in the process, also from
    // a later one at the same address.
    uint64_t generation() const { return generation_; }
    // Threads are remembered so that the machine's end can let them finish.
    void remember(const std::shared_ptr<KernelThread>& thread);

private:
    static uintptr_t key(HANDLE handle) { return reinterpret_cast<uintptr_t>(handle); }
    std::shared_ptr<KernelSync> sync_;
    uint64_t generation_;
    std::map<uintptr_t, std::shared_ptr<KernelObject>> table_;
    std::vector<std::shared_ptr<KernelThread>> threads_;
    uintptr_t nextHandle_ = 0x40;
    DWORD nextThreadId_ = 0x400;
};

}  // namespace platform
