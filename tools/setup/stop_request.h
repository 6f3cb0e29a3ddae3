// Ctrl+C (SIGINT) and SIGTERM during a conversion: only noted, so that the
// conversion stops at its next packet and takes its staging files away
// before the setup ends; an earlier install stays as it was. A request the
// machine's own handlers noted before (while it was being made) counts.
//
// Contract: one instance at a time, on the main thread; the previous
// handlers are put back when it goes. block() holds the signals back while
// the converted media move into place, so that an install is never half
// done; they are delivered (noted) when the instance goes.
#pragma once

#include <signal.h>

namespace setup {

class StopRequest {
public:
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    bool requested() const;
    // The signal that asked, 0 for none.
    int signal() const;
    void block();

private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
    sigset_t previousMask_{};
    bool blocked_ = false;
};

}  // namespace setup
