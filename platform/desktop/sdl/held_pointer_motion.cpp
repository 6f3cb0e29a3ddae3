#include "desktop/sdl/held_pointer_motion.h"

#include <cmath>
#include <cstdlib>

namespace platform::desktop {

namespace {

// SDL's scaling to the mode carries fractions over, so a step that is a
// position lies within a unit of it.
constexpr double positionTolerance = 1.0;
// Batches hold what SDL read in one pump; more would be rare.
constexpr size_t usualBatch = 64;

bool goOppositeWays(long step, double moved) { return (step > 0 && moved < 0) || (step < 0 && moved > 0); }

int rounded(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

HeldPointerMotion::HeldPointerMotion() {
    batch_.reserve(usualBatch);
    settled_.reserve(usualBatch);
}

void HeldPointerMotion::begin(ModePosition pointer, int modeWidth, int modeHeight) {
    batch_.clear();
    known_ = pointer;
    modeWidth_ = modeWidth;
    modeHeight_ = modeHeight;
}

void HeldPointerMotion::add(int dx, int dy, uint32_t sdlTicks) { batch_.push_back({dx, dy, sdlTicks}); }

bool HeldPointerMotion::isAbsolute(ModePosition pointer) const {
    long sumX = 0, sumY = 0;
    for (const MotionStep& step : batch_) {
        sumX += step.dx;
        sumY += step.dy;
    }
    const MotionStep& last = batch_.back();
    const bool lastIsThePosition =
        std::abs(last.dx - pointer.x) <= positionTolerance && std::abs(last.dy - pointer.y) <= positionTolerance;
    const bool againstThePointer = goOppositeWays(sumX, pointer.x - known_.x) || goOppositeWays(sumY, pointer.y - known_.y);
    const bool beyondTheMode = std::labs(sumX) > modeWidth_ || std::labs(sumY) > modeHeight_;
    return lastIsThePosition || againstThePointer || beyondTheMode;
}

const std::vector<MotionStep>& HeldPointerMotion::settle(ModePosition pointer) {
    settled_.clear();
    if (batch_.empty()) return settled_;
    if (isAbsolute(pointer)) {
        // Rounded positions, so that steps add up to the pointer's way.
        const MotionStep step{rounded(pointer.x) - rounded(known_.x), rounded(pointer.y) - rounded(known_.y),
                              batch_.back().sdlTicks};
        if (step.dx || step.dy) settled_.push_back(step);
    } else {
        settled_.swap(batch_);
    }
    batch_.clear();
    known_ = pointer;
    return settled_;
}

}  // namespace platform::desktop
