// A calm ambient loop: slow pad chords of detuned sines. Every frequency and
// envelope is periodic over the loop's length, so the last sample leads into
// the first; the level dips softly at the seam, where a compressed track
// restarts its decoder.
#pragma once

#include <vector>

namespace mediagen {

// Interleaved stereo samples in [-1, 1], seconds * sampleRate frames.
std::vector<float> ambientLoop(int sampleRate, double seconds);

}  // namespace mediagen
