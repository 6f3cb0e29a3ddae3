// Saving presented frames as PNG files, for checking a desktop run by eye or
// by script: MIREVAL_FRAME_DUMP=DIR[:N] saves every Nth frame (default 25)
// as DIR/frame-000025.png, numbered by the frame's count since the start.
//
// Contract: main thread (the display's present). Files are written whole
// under a temporary name and then renamed, so a reader never sees half a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/host/display.h"

namespace platform::desktop {

struct FrameDumpSettings {
    std::string folder;
    int every = 25;
};

// The settings in a MIREVAL_FRAME_DUMP value; none for a null or empty one.
std::optional<FrameDumpSettings> parseFrameDump(const char* value);

// Writes a 16-bit or 32-bit frame as an RGB PNG file.
bool writePng(const std::string& path, const FrameView& frame);

class FrameDumper {
public:
    explicit FrameDumper(FrameDumpSettings settings);
    // Counts the frame and saves it when its count is a multiple of `every`.
    void frame(const FrameView& view);
    uint64_t count() const { return count_; }

private:
    FrameDumpSettings settings_;
    uint64_t count_ = 0;
    bool failed_ = false;
};

}  // namespace platform::desktop
