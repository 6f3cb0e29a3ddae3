// The time from a mouse step to the screen, for bench/cursor_step_to_screen.sh.
// With MIREVAL_STEP_LATENCY naming a file, the time from each relative
// mouse step's SDL time stamp (noteStep) to the return of the present that
// shows the cursor drawn after it is measured, in milliseconds, and written
// there, one figure a line, when the display closes (write). Unset or
// empty, nothing is kept.
//
// Contract: noteStep(), shown() and write() on the main thread; drawn()
// from whichever thread draws the cursor. Thread-safe: the steps are kept
// under a mutex.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform::desktop {

class StepLatency {
public:
    // Reads MIREVAL_STEP_LATENCY.
    StepLatency();
    // The SDL time stamp of a relative mouse step that reached DirectInput.
    void noteStep(uint32_t sdlTicks);
    // The cursor is drawn after the steps noted so far.
    void drawn();
    // A present has just shown what was drawn; now is SDL's milliseconds.
    void shown(uint32_t now);
    // Writes the figures measured since the last write, if any.
    void write();

private:
    std::string file_;
    std::mutex lock_;
    std::vector<uint32_t> steps_;       // steps not drawn yet
    std::vector<uint32_t> drawnSteps_;  // steps drawn, not shown yet
    std::vector<uint32_t> latencies_;   // ms, main thread
};

}  // namespace platform::desktop
