/*
 * Holds the wave-output line's levels and turns them into the per-channel gain that
 * SoundDevice::pull applies, with each call working under the mixer's own lock.
 */
#include "sound/wave_mixer.h"

#include <algorithm>

namespace platform {

WaveMixerSetup WaveMixer::setup() const {
    std::lock_guard<std::mutex> guard(lock_);
    return setup_;
}

void WaveMixer::configure(const WaveMixerSetup& setup) {
    std::lock_guard<std::mutex> guard(lock_);
    setup_ = setup;
    // gain() indexes the levels and takes a remainder by their count, so the list must never be
    // empty.
    if (setup_.levels.empty()) setup_.levels.push_back(setup_.maximum);
}

std::vector<DWORD> WaveMixer::levels() const {
    std::lock_guard<std::mutex> guard(lock_);
    return setup_.levels;
}

void WaveMixer::setLevels(const std::vector<DWORD>& levels) {
    std::lock_guard<std::mutex> guard(lock_);
    // Extra values are ignored, and channels without a new value keep their level.
    for (size_t i = 0; i < setup_.levels.size() && i < levels.size(); ++i)
        setup_.levels[i] = std::clamp(levels[i], setup_.minimum, setup_.maximum);
}

float WaveMixer::gain(int channel, int channels) const {
    std::lock_guard<std::mutex> guard(lock_);
    // An empty range would divide by zero below, so it counts as full level.
    if (setup_.maximum <= setup_.minimum) return 1.0f;
    // A mono line sets every output channel; a stereo line its own side.
    const size_t lines = setup_.levels.size();
    const size_t index = lines == 1 || channels == 1 ? 0 : static_cast<size_t>(channel) % lines;
    return static_cast<float>(setup_.levels[index] - setup_.minimum) /
           static_cast<float>(setup_.maximum - setup_.minimum);
}

}  // namespace platform
