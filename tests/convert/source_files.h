// A user's media files, made in the test with FFmpeg's libraries: pictures
// that show their own frame number (frame_pattern.h) inside a "pattern
// rectangle" and a flat red outside it, and a sine tone.
#pragma once

#include <string>

struct SourceVideo {
    std::string encoder = "libx264";  // FFmpeg's encoder name
    int width = 640, height = 360;
    int fps = 25;
    int sarNum = 0, sarDen = 0;  // the pixels' shape; 0 for square
    double seconds = 2;
    // Where the numbered pattern lies; outside it the picture is red. The
    // whole picture when width is 0.
    int patternX = 0, patternY = 0, patternWidth = 0, patternHeight = 0;
    std::string audioEncoder;  // "" for none, else e.g. "aac"
    int rotation = 0;          // the display matrix's turn, degrees counter-clockwise (as ffprobe shows it)
    double toneHz = 440;
    double audioDelay = 0;     // seconds from the first picture to the first sound
    double audioSeconds = -1;  // the sound's length; below 0, the pictures'
    double secondToneHz = 0;   // above 0: a second sound stream of this tone, marked default
    bool soundFirst = false;   // all the sound written before the pictures, not interleaved
};

struct SourceSound {
    std::string encoder = "flac";
    double seconds = 2;
    double toneHz = 660;
};

// A 576i source (720 x 576, 25 frames of two fields a second, top field
// first, marked interlaced): a white bar on black that moves `step` pixels
// to the right from one field to the next, so that a frame shown as it is
// stored is combed at the bar's edges.
struct InterlacedVideo {
    double seconds = 1;
    int step = 24;
    int barWidth = 120;
};

// A still of two colour patches (red on the left, green on the right,
// 320 x 240, 1 s at 22 fps) made by the ffmpeg program: the SDR master
// (H.264, BT.709), or the same turned HDR (10-bit HEVC, BT.2020, its white
// at 100 nits) with the transfer "smpte2084" (PQ) or "arib-std-b67" (HLG).
bool writeColourPatches(const std::string& path, const std::string& hdrTransfer = "");

// Write into `path`, whose extension picks the container (.mp4, .webm,
// .mkv, .flac, ...). False (with a message on stderr) on failure.
bool writeSourceVideo(const std::string& path, const SourceVideo& video);
bool writeSourceSound(const std::string& path, const SourceSound& sound);
bool writeInterlacedVideo(const std::string& path, const InterlacedVideo& video);
