#include "desktop/linux/signals.h"

#include <atomic>

namespace platform::desktop {

namespace {
// A signal handler can reach nothing but process-wide state.
std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void noteRequest(int) { requested.store(true); }
}  // namespace

TerminationSignals::TerminationSignals() {
    requested.store(false);
    struct sigaction action {};
    action.sa_handler = noteRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &action, &previousTerm_);
    sigaction(SIGINT, &action, &previousInt_);
}

TerminationSignals::~TerminationSignals() {
    sigaction(SIGTERM, &previousTerm_, nullptr);
    sigaction(SIGINT, &previousInt_, nullptr);
}

bool TerminationSignals::pending() const { return requested.load(); }

void TerminationSignals::clear() { requested.store(false); }

}  // namespace platform::desktop
