// A calm ambient loop: slow pad chords of detuned sines. Every frequency and
// envelope is periodic over the loop's length, so the last sample leads into
// the first with no fade at either end.
#pragma once

#include <vector>

namespace mediagen {

// Interleaved stereo samples in [-1, 1], seconds * sampleRate frames, at
// about -13 LUFS with its peaks at -1 dBFS.
std::vector<float> ambientLoop(int sampleRate, double seconds);

}  // namespace mediagen
