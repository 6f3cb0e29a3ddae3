#include "stop_request.h"

#include "desktop/linux/signals.h"

namespace setup {

namespace {

volatile sig_atomic_t askedBy = 0;

void note(int signal) { askedBy = signal; }

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

StopRequest::StopRequest() {
    askedBy = 0;
    struct sigaction action {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
    // One that came before, while the machine was being made: its wind-up
    // bound already runs, so the conversion must not begin.
    if (const int earlier = platform::desktop::pendingEndRequest()) askedBy = earlier;
}

StopRequest::~StopRequest() {
    if (blocked_) sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
}

bool StopRequest::requested() const { return askedBy != 0; }

int StopRequest::signal() const { return askedBy; }

void StopRequest::block() {
    const sigset_t set = stopSignals();
    blocked_ = sigprocmask(SIG_BLOCK, &set, &previousMask_) == 0;
}

}  // namespace setup
