// One job at a time on a thread of its own: a frame decoder primes its spare
// decoding here while the caller goes on playing with the active one.
//
// Contract: one owner thread calls start() and wait(). start() hands over a
// job and returns at once (after waiting for a job still running); wait()
// returns once the job has finished, and everything the job wrote is then
// visible to the owner. The job must touch only what the owner leaves alone
// until wait() returns. The destructor lets a running job finish, then joins
// the thread: no thread outlives its primer.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::detail {

class DecoderPrimer {
public:
    DecoderPrimer();  // throws std::system_error when no thread can be started
    ~DecoderPrimer();
    DecoderPrimer(const DecoderPrimer&) = delete;
    DecoderPrimer& operator=(const DecoderPrimer&) = delete;

    void start(std::function<void()> job);
    void wait();

private:
    void run();

    std::mutex lock_;
    std::condition_variable jobGiven_;
    std::condition_variable jobDone_;
    std::function<void()> job_;
    bool busy_ = false;  // a job is given and not yet finished
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace platform::detail
