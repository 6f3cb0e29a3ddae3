// A thread of the conversion's own that runs tasks in the order they are
// posted, so that one stage (the video's encoding, the sound's conversion)
// runs beside the one that feeds it.
//
// Contract: post, wait and the destructor are called from one thread, the
// owner's. A task runs on the worker's thread, after every task posted
// before it; what it touches the owner leaves alone until a wait returns.
// post blocks while `capacity` tasks wait, so that memory stays bounded.
// The first task that fails (returns false, setting its error) ends the
// work: later tasks are dropped unrun, and wait gives that error. The
// destructor drops the tasks that wait and joins the thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace setup {

class TaskWorker {
public:
    using Task = std::function<bool(std::string& error)>;

    explicit TaskWorker(size_t capacity);
    ~TaskWorker();
    TaskWorker(const TaskWorker&) = delete;
    TaskWorker& operator=(const TaskWorker&) = delete;

    // False (and the error) once a task has failed.
    bool post(Task task, std::string& error);
    // Until every posted task has run; false with the first failure's error.
    bool wait(std::string& error);

private:
    void run();

    const size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> tasks_;
    bool busy_ = false;      // a task is running
    bool failed_ = false;
    bool stopping_ = false;
    std::string error_;
    std::thread thread_;     // last: starts once the rest is ready
};

}  // namespace setup
