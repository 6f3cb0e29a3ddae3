// A kernel thread: a real host thread that runs a Windows thread routine.
//
// A thread created suspended waits at its start until ResumeThread brings
// its suspend count to zero. Its handle is signalled once the routine has
// returned. At the machine's end a thread that never started is let go
// without running, and a running one is given a short grace period to
// finish before it is left detached (with a note on standard error).
#pragma once

#include <memory>
#include <thread>

#include "kernel/kernel_objects.h"

namespace platform {

class ThreadObject : public KernelObject, public std::enable_shared_from_this<ThreadObject> {
public:
    ThreadObject(std::shared_ptr<KernelSync> sync, uint64_t generation, DWORD id,
                 LPTHREAD_START_ROUTINE start, void* parameter, bool suspended);
    ~ThreadObject() override;

    void launch();
    // Returns the previous suspend count.
    DWORD resume();
    DWORD id() const { return id_; }
    int priority() const { return priority_; }
    void setPriority(int priority) { priority_ = priority; }
    DWORD exitCode() const;

    bool signalled() const override { return finished_; }

    void join();
    void finishAtMachineEnd();

private:
    void body();

    std::shared_ptr<KernelSync> sync_;
    uint64_t generation_;
    DWORD id_;
    LPTHREAD_START_ROUTINE start_;
    void* parameter_;
    std::thread thread_;
    // Guarded by sync_->lock.
    DWORD suspendCount_;
    bool cancelled_ = false;
    bool finished_ = false;
    DWORD exitCode_ = STILL_ACTIVE;
    int priority_ = THREAD_PRIORITY_NORMAL;
};

// The id of the calling thread on this machine, handing one out on first use.
DWORD currentThreadId(KernelObjects& objects);

}  // namespace platform
