// The signals that ask the screen saver to end, and the bound on its wind-up.
//
// SIGTERM, SIGINT, SIGHUP (the session going away), SIGQUIT, SIGUSR1, SIGUSR2
// and SIGALRM are requests to end. Each one is only noted (the handler
// stores a flag and wakes the watch thread); none ends the process by
// itself, so a burst of them cannot cut the wind-up short and leave the
// media under their playing names. SIGPIPE is ignored. The note is taken on
// the main thread by the events pump; the wake event given at construction,
// if any, is rung with it, so that the pump need not be waiting for a
// timeout.
//
// The wind-up is bounded: windUpBound after the first request the watch
// thread calls the last resort given at construction (which puts back what
// must be put back; it runs on the watch thread, while the main thread may
// still be stuck, for instance in a stalled file) and ends the process with
// exit status 1, saying so on standard error.
//
// A child that shows something for the program (SDL forks a message box's
// process inside SDL_ShowMessageBox: on X11 a copy of this process, in a
// Wayland session zenity) must not outlive a request to end, nor the
// program: while a ForksEndWithRequest lives, the child forked last is
// killed (SIGKILL) at once by a request to end, also by one that came
// before the fork, and dies with the thread that forked it (the main
// thread, whose end is the process's); in the child the end signals have
// their default actions again.
// endRequested() tells whether any request came since the signals were
// taken over, cleared or not.
//
// Contract: one instance at a time; the previous handlers are put back when
// it goes, except that a default (fatal) action becomes "ignore": the
// process is then on its way out, and the tail of a burst must not kill it
// before it exits. stopWatch() (also done by the destructor) ends the watch thread
// for good; call it before anything the last resort uses goes away.
#pragma once

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "desktop/linux/wake_event.h"

namespace platform::desktop {

constexpr std::chrono::seconds windUpBound{5};

class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> lastResort, const WakeEvent* wake = nullptr);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool pending() const;
    void clear();
    // Starts the wind-up bound for an end that came by another way (the
    // display connection lost), as a first signal would.
    void boundWindUp();
    void stopWatch();

private:
    void watch();

    std::function<void()> lastResort_;
    std::vector<std::pair<int, struct sigaction>> previous_;
    std::mutex lock_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::thread watcher_;
};

bool endRequested();

// Contract: main thread, around a call that forks the child and waits for
// it; one at a time. The child is recorded by a fork handler, in memory
// shared with it, before it runs anything else.
class ForksEndWithRequest {
public:
    ForksEndWithRequest();
    ~ForksEndWithRequest();
    ForksEndWithRequest(const ForksEndWithRequest&) = delete;
    ForksEndWithRequest& operator=(const ForksEndWithRequest&) = delete;
};

// The signal of a request to end that came and was not cleared, 0 for
// none: a part of the program that takes these signals over with handlers
// of its own (the setup's conversion) takes an earlier request over too,
// while the wind-up bound it started runs.
int pendingEndRequest();

}  // namespace platform::desktop
