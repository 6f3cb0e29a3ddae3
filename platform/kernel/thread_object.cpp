/*
 * Runs a program's thread routines on host threads and follows each from its launch to its end.
 * Start, resume, finish and cancellation all meet in the state guarded by the shared KernelSync
 * lock, and each change that a waiter may depend on is announced through its condition variable.
 * launch() must come before join() or finishAtMachineEnd(), since it creates the host thread they
 * act on. ProgramThreads watches the same objects through weak references and asks them under that
 * same lock.
 */
#include "kernel/thread_object.h"

#include <chrono>
#include <cstdio>

namespace platform {

namespace {
// Which machine's numbering the calling thread's id belongs to.
struct ThreadIdentity {
    uint64_t generation = 0;
    DWORD id = 0;
};
thread_local ThreadIdentity identity;

// The longest wait for one thread in finishAtMachineEnd(), not for all of them together.
constexpr auto machineEndGrace = std::chrono::seconds(2);
}  // namespace

DWORD currentThreadId(KernelObjects& objects) {
    // A host thread that calls into a machine of another generation gets a fresh id there instead
    // of carrying over its old one.
    if (identity.generation != objects.generation()) identity = {objects.generation(), objects.newThreadId()};
    return identity.id;
}

ThreadObject::ThreadObject(std::shared_ptr<KernelSync> sync, uint64_t generation, DWORD id,
                           LPTHREAD_START_ROUTINE start, void* parameter, bool suspended)
    : sync_(std::move(sync)), generation_(generation), id_(id), start_(start), parameter_(parameter),
      suspendCount_(suspended ? 1 : 0) {}

ThreadObject::~ThreadObject() {
    // Only reached after join() or finishAtMachineEnd(); a joinable thread
    // here would terminate the process.
    if (thread_.joinable()) thread_.detach();
}

void ThreadObject::launch() {
    // The lambda owns a reference, so the object outlives its handles for as long as body() runs,
    // even on a detached thread.
    thread_ = std::thread([self = shared_from_this()] { self->body(); });
}

void ThreadObject::body() {
    {
        std::unique_lock<std::mutex> guard(sync_->lock);
        sync_->changed.wait(guard, [this] { return suspendCount_ == 0 || cancelled_; });
        // A cancelled thread leaves without running its routine, so finished_ stays false and the
        // exit code stays STILL_ACTIVE.
        if (cancelled_) return;
    }
    // Set before the routine runs, so that GetCurrentThreadId inside it gives the id CreateThread
    // reported.
    identity = {generation_, id_};
    // Called without the lock, because the routine may itself make calls that take it.
    const DWORD code = start_(parameter_);
    {
        std::lock_guard<std::mutex> guard(sync_->lock);
        exitCode_ = code;
        finished_ = true;
    }
    sync_->changed.notify_all();
}

DWORD ThreadObject::resume() {
    DWORD previous;
    {
        std::lock_guard<std::mutex> guard(sync_->lock);
        previous = suspendCount_;
        // A count of 0 stays 0, as the unsigned value would wrap. Only the step from 1 to 0
        // releases the thread: from 2 the count drops to 1 and nobody is woken.
        if (suspendCount_ > 0) --suspendCount_;
    }
    if (previous == 1) sync_->changed.notify_all();
    return previous;
}

DWORD ThreadObject::exitCode() const {
    std::lock_guard<std::mutex> guard(sync_->lock);
    return exitCode_;
}

void ThreadObject::join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void ThreadObject::finishAtMachineEnd() {
    bool ended;
    {
        std::unique_lock<std::mutex> guard(sync_->lock);
        if (suspendCount_ > 0) cancelled_ = true;
        sync_->changed.notify_all();
        ended = sync_->changed.wait_for(guard, machineEndGrace, [this] { return finished_ || cancelled_; });
    }
    // The lock is released by now; body() needs it to leave its wait, so joining with it held
    // would deadlock.
    if (ended) {
        join();
        return;
    }
    std::fprintf(stderr, "platform: thread %u still runs at the machine's end; it is left detached\n",
                 static_cast<unsigned>(id_));
    thread_.detach();
}

void ProgramThreads::add(const std::shared_ptr<ThreadObject>& thread) {
    std::lock_guard<std::mutex> guard(lock_);
    // Dropping dead entries at each addition keeps the list from growing with every thread ever
    // created.
    std::erase_if(threads_, [](const std::weak_ptr<ThreadObject>& known) { return known.expired(); });
    threads_.push_back(thread);
}

// Hands out strong references, so callers can wait on the threads without holding lock_.
std::vector<std::shared_ptr<ThreadObject>> ProgramThreads::live() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::shared_ptr<ThreadObject>> held;
    for (const std::weak_ptr<ThreadObject>& known : threads_)
        if (auto thread = known.lock()) held.push_back(std::move(thread));
    return held;
}

size_t ProgramThreads::running() {
    size_t count = 0;
    for (const auto& thread : live()) {
        std::lock_guard<std::mutex> guard(thread->sync()->lock);
        if (thread->mayRunLocked()) ++count;
    }
    return count;
}

bool ProgramThreads::waitUntilNoneRuns(std::chrono::milliseconds atMost) {
    // One deadline serves the whole loop: with 500 ms, a first thread that takes 300 leaves 200
    // for the rest.
    const auto deadline = std::chrono::steady_clock::now() + atMost;
    // Every thread of a machine shares its kernel table's lock and wake-up.
    for (const auto& thread : live()) {
        std::unique_lock<std::mutex> guard(thread->sync()->lock);
        if (!thread->sync()->changed.wait_until(guard, deadline, [&] { return !thread->mayRunLocked(); }))
            return false;
    }
    return true;
}

}  // namespace platform
