// SIGTERM and SIGINT as a request to end the screen saver.
//
// The first signal of either kind is noted (the handler only stores a flag)
// and the default action comes back, so a second one ends the process at
// once. The note is taken on the main thread by the events pump.
//
// Contract: one instance at a time, for the desktop host's lifetime; the
// previous handlers are put back when it goes.
#pragma once

#include <signal.h>

namespace platform::desktop {

class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool pending() const;
    void clear();

private:
    struct sigaction previousTerm_{};
    struct sigaction previousInt_{};
};

}  // namespace platform::desktop
