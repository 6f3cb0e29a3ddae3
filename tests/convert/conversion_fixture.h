// The setup program run on a host machine folder of its own, as a user runs
// it, and what it installed played by the real WinMain on a sim machine.
//
//   ConversionFixture setup;
//   writeSourceVideo(setup.root + "/in.mp4", SourceVideo{});
//   ASSERT_EQ(setup.run("--video '" + setup.root + "/in.mp4'").code, 0);
//   Played played = playInstalledMedia(setup.installedMedia(), 40);
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/sim_display.h"

struct SetupRun {
    int code = -1;  // exit code; 128 + n for a death by signal n
    std::string out, err;
};

class ConversionFixture {
public:
    ConversionFixture();
    ~ConversionFixture();

    // mireval-setup --program <a program file> ARGUMENTS, on the fixture's machine.
    SetupRun run(const std::string& arguments);
    // The same with a plain `mireval-setup ARGUMENTS`.
    SetupRun runPlain(const std::string& arguments);
    std::string installedMedia() const;

    // Every file of the machine folder with its bytes: what an install
    // leaves, to compare before and after.
    std::map<std::string, std::string> machineFiles() const;

    std::string root;     // a temporary folder for the test's files
    std::string machine;  // the machine folder
    std::string program;  // the "program" the setup installs
};

struct Played {
    int code = -1;
    std::vector<platform::sim::CapturedFrame> frames;  // every presented frame, in order
    std::vector<int16_t> heard;                        // interleaved stereo, as played
};

// Plays the media folder as the installed product on a sim machine with a
// sound device; ends the run with a key after `frames` presented frames.
Played playInstalledMedia(const std::string& mediaFolder, size_t frames);

// The number the frame shows inside the rectangle (-1: unreadable).
int frameNumberIn(const platform::sim::CapturedFrame& frame, int x, int y, int width, int height);

// The mean distance (0..255) of the frame's grey levels inside the rectangle
// from the numbered pattern of `number`, drawn ideally there.
double patternError(const platform::sim::CapturedFrame& frame, int number, int x, int y, int width, int height);

// The strongest frequency of the stereo samples' left channel, in Hz, to 1 Hz.
double dominantFrequency(const std::vector<int16_t>& stereo, int rate);

// The left channel of a media file's first sound stream, decoded (-1..1).
std::vector<float> decodedSoundLeft(const std::string& path);
// The number of pictures in a media file's video streams.
int64_t videoFrameCount(const std::string& path);

// The loudest sample's size, as a share of `full`, between `from` and `to`
// seconds of interleaved samples.
template <typename Sample>
double peakBetween(const std::vector<Sample>& samples, int channels, int rate, double from, double to, double full) {
    const size_t frames = samples.size() / channels;
    const size_t a = std::min(frames, static_cast<size_t>(from * rate)), b = std::min(frames, static_cast<size_t>(to * rate));
    double peak = 0;
    for (size_t i = a; i < b; ++i)
        peak = std::max(peak, std::abs(static_cast<double>(samples[i * channels])) / full);
    return peak;
}
