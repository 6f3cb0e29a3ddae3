/*
 * Runs jobs one by one on a worker thread, with busy_ as the hand-over: start() sets it along with
 * job_ and wakes run(), which clears it after the job and wakes whoever blocks in start() or
 * wait().
 */
#include "media/decoder_primer.h"

namespace platform::detail {

DecoderPrimer::DecoderPrimer() : thread_([this] { run(); }) {}

DecoderPrimer::~DecoderPrimer() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    jobGiven_.notify_one();
    thread_.join();
}

void DecoderPrimer::start(std::function<void()> job) {
    std::unique_lock<std::mutex> guard(lock_);
    jobDone_.wait(guard, [this] { return !busy_; });
    job_ = std::move(job);
    busy_ = true;
    guard.unlock();
    jobGiven_.notify_one();
}

void DecoderPrimer::wait() {
    std::unique_lock<std::mutex> guard(lock_);
    jobDone_.wait(guard, [this] { return !busy_; });
}

void DecoderPrimer::run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        jobGiven_.wait(guard, [this] { return busy_ || stopping_; });
        // A job given before the stop still runs: its owner may be waiting.
        if (!busy_) return;
        std::function<void()> job = std::move(job_);
        job_ = nullptr;
        guard.unlock();
        job();
        // Whatever the job captured is destroyed before busy_ falls, so none of it is still held
        // when wait() returns.
        job = nullptr;
        guard.lock();
        busy_ = false;
        jobDone_.notify_all();
    }
}

}  // namespace platform::detail
