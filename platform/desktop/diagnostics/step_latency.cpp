/*
 * Carries each mouse step's time stamp from steps_ through drawnSteps_ to a figure in latencies_,
 * so a present is charged only with steps whose cursor was already drawn; a step noted after the
 * drawing waits for the next one.
 */
#include "desktop/diagnostics/step_latency.h"

#include <cstdio>
#include <cstdlib>

namespace platform::desktop {

StepLatency::StepLatency() {
    if (const char* file = std::getenv("MIREVAL_STEP_LATENCY"); file && *file) file_ = file;
}

void StepLatency::noteStep(uint32_t sdlTicks) {
    // file_ is set only by the constructor, so this test needs no lock.
    if (file_.empty()) return;
    std::lock_guard<std::mutex> guard(lock_);
    steps_.push_back(sdlTicks);
}

void StepLatency::drawn() {
    if (file_.empty()) return;
    std::lock_guard<std::mutex> guard(lock_);
    drawnSteps_.insert(drawnSteps_.end(), steps_.begin(), steps_.end());
    steps_.clear();
}

void StepLatency::shown(uint32_t now) {
    if (file_.empty()) return;
    std::lock_guard<std::mutex> guard(lock_);
    for (uint32_t stamp : drawnSteps_) latencies_.push_back(now - stamp);
    drawnSteps_.clear();
}

void StepLatency::write() {
    if (file_.empty() || latencies_.empty()) return;
    if (FILE* out = std::fopen(file_.c_str(), "w")) {
        for (uint32_t ms : latencies_) std::fprintf(out, "%u\n", ms);
        std::fclose(out);
    }
    latencies_.clear();
}

}  // namespace platform::desktop
