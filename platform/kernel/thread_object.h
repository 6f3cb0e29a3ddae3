// A kernel thread: a real host thread that runs a Windows thread routine.
//
// A thread created suspended waits at its start until ResumeThread brings
// its suspend count to zero. Its handle is signalled once the routine has
// returned. At the machine's end a thread that never started is let go
// without running, and a running one is given a short grace period to
// finish before it is left detached (with a note on standard error).
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/kernel_objects.h"

namespace platform {

class ThreadObject : public KernelThread, public std::enable_shared_from_this<ThreadObject> {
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
    // Whether the routine may still run: it has not returned, and the thread
    // was resumed (a thread left suspended never runs). Lock held.
    bool mayRunLocked() const { return !finished_ && !cancelled_ && suspendCount_ == 0; }
    const std::shared_ptr<KernelSync>& sync() const { return sync_; }

    void join() override;
    void finishAtMachineEnd() override;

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

// The threads the program created with CreateThread, so that the end of its
// entry point can tell whether one still runs (see kernel/process.h).
// Thread-safe. Threads are held weakly: an object that is gone has ended.
class ProgramThreads : public MachineService {
public:
    void add(const std::shared_ptr<ThreadObject>& thread);
    // How many may still run their routine.
    size_t running();
    // Waits, in real time, until none may run any more; false when one
    // still may after atMost.
    bool waitUntilNoneRuns(std::chrono::milliseconds atMost);

private:
    std::vector<std::shared_ptr<ThreadObject>> live();

    std::mutex lock_;
    std::vector<std::weak_ptr<ThreadObject>> threads_;
};

}  // namespace platform
