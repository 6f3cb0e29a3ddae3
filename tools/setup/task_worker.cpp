/*
 * Runs queued tasks one at a time on a single thread, with the queue, the flags and the error
 * guarded by mutex_. One condition variable serves both sides: post and wait sleep on it for room
 * or idleness, run for work. Hence each change wakes all sleepers, who test their own condition
 * again.
 */
#include "task_worker.h"

namespace setup {

TaskWorker::TaskWorker(size_t capacity) : capacity_(capacity), thread_([this] { run(); }) {}

TaskWorker::~TaskWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    changed_.notify_all();
    thread_.join();
}

bool TaskWorker::post(Task task, std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || tasks_.size() < capacity_; });
    if (failed_) {
        error = error_;
        return false;
    }
    tasks_.push_back(std::move(task));
    changed_.notify_all();
    return true;
}

bool TaskWorker::wait(std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || (tasks_.empty() && !busy_); });
    if (failed_) error = error_;
    return !failed_;
}

void TaskWorker::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
        if (stopping_) return;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        // Set under the same lock that empties the queue, so that wait cannot take a task just
        // removed for one already finished.
        busy_ = true;
        lock.unlock();
        std::string error;
        const bool ok = task(error);
        task = nullptr;  // what it holds goes on this thread, outside the lock
        lock.lock();
        busy_ = false;
        if (!ok) {
            failed_ = true;
            error_ = error;
            tasks_.clear();
        }
        changed_.notify_all();
    }
}

}  // namespace setup
