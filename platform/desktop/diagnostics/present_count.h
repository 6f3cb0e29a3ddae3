// The number of presents, for the benchmarks that take a run's frame rate
// (bench/side_by_side.sh, bench/monitor_cost.sh). With MIREVAL_PRESENT_COUNT
// naming a file, the number of presents so far and SDL's milliseconds are
// written there, "COUNT MS" on one line, every half second and when the
// display closes, so that a benchmark can take the rate of steady play
// apart from the start-up. Unset or empty, nothing is written.
//
// Contract: main thread (the display's presents and its close).
#pragma once

#include <cstdint>
#include <string>

namespace platform::desktop {

class PresentCount {
public:
    // Reads MIREVAL_PRESENT_COUNT.
    PresentCount();
    // One present more; now is SDL's milliseconds.
    void counted(uint32_t now);
    // Writes the count so far, once there is one.
    void write(uint32_t now) const;

private:
    std::string file_;
    uint64_t presents_ = 0;
    static constexpr uint32_t period = 500;  // ms
    uint32_t written_ = 0;                   // SDL's milliseconds
};

}  // namespace platform::desktop
