#include "sound/gain_ramp.h"

#include <algorithm>

namespace platform {

void GainRamp::aim(float target, int deviceRate) {
    if (applied_ < 0.0f) applied_ = target_ = target;
    if (target == target_) return;
    target_ = target;
    const int frames = std::max(1, deviceRate / rampsPerSecond);
    step_ = (target_ - applied_) / static_cast<float>(frames);
}

float GainRamp::next() {
    if (applied_ == target_) return applied_;
    applied_ += step_;
    // The last step lands on the target exactly, from either side.
    if ((step_ > 0.0f && applied_ >= target_) || (step_ < 0.0f && applied_ <= target_) || step_ == 0.0f)
        applied_ = target_;
    return applied_;
}

}  // namespace platform
