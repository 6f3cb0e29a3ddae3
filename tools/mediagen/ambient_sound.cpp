#include "mediagen/ambient_sound.h"

#include <algorithm>
#include <cmath>

namespace mediagen {

namespace {

constexpr double twoPi = 6.283185307179586;
constexpr float peakLevel = 0.89f;

// Four chords of four notes (Hz), each held for a quarter of the loop.
constexpr double chordTable[4][4] = {
    {110.00, 130.81, 164.81, 196.00},  // A minor seventh
    {87.31, 110.00, 130.81, 164.81},   // F major seventh
    {130.81, 164.81, 196.00, 246.94},  // C major seventh
    {98.00, 123.47, 146.83, 164.81},   // G sixth
};

// A frequency rounded to whole cycles per loop, so that it repeats exactly.
double periodic(double hz, double loopSeconds, double cyclesOffset = 0) {
    return (std::round(hz * loopSeconds) + cyclesOffset) / loopSeconds;
}

// Raised-cosine swell of chord `index` over the loop phase p in [0, 1): it
// peaks in the middle of its quarter and crossfades with both neighbours.
double chordEnvelope(int index, double p) {
    double centre = (index + 0.5) / 4.0;
    double d = std::fabs(p - centre);
    d = std::min(d, 1.0 - d);  // circular distance
    double width = 0.25 * 1.25;
    if (d >= width) return 0.0;
    return 0.5 + 0.5 * std::cos(twoPi * 0.5 * d / width);
}

}  // namespace

std::vector<float> ambientLoop(int sampleRate, double seconds) {
    size_t frames = static_cast<size_t>(std::llround(seconds * sampleRate));
    std::vector<float> out(2 * frames, 0.0f);
    if (frames == 0) return out;
    double loop = static_cast<double>(frames) / sampleRate;
    for (int chord = 0; chord < 4; ++chord) {
        for (int note = 0; note < 4; ++note) {
            // Two voices a few hundredths of a hertz apart beat slowly; the
            // octave above adds air. Each voice leans to one side.
            double base = chordTable[chord][note];
            const double voices[3][3] = {
                {periodic(base, loop, -1), 0.30, 0.2},
                {periodic(base, loop, +1), 0.30, 0.8},
                {periodic(2 * base, loop, note % 2 ? 1 : -1), 0.08, 0.5},
            };
            for (const auto& voice : voices) {
                double step = twoPi * voice[0] / sampleRate;
                double left = voice[1] * std::sqrt(1.0 - voice[2]);
                double right = voice[1] * std::sqrt(voice[2]);
                for (size_t i = 0; i < frames; ++i) {
                    double p = static_cast<double>(i) / frames;
                    double envelope = chordEnvelope(chord, p);
                    if (envelope == 0.0) continue;
                    double v = envelope * std::sin(step * static_cast<double>(i));
                    out[2 * i] += static_cast<float>(v * left);
                    out[2 * i + 1] += static_cast<float>(v * right);
                }
            }
        }
    }
    // Peaks at -1 dBFS, which puts this mix at about -13 LUFS (FFmpeg's
    // ebur128); the setup's default volume, -6 dB, plays it at -19.
    float peak = 1e-6f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    const float gain = peakLevel / peak;
    for (float& v : out) v *= gain;
    return out;
}

}  // namespace mediagen
