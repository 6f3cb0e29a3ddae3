// Host display: where presented frames go.
//
// Contract: open() is called by SetDisplayMode with the mode's size and depth,
// present() by Flip on the main thread with the new front buffer, close() by
// RestoreDisplayMode. The frame's pixels are only valid during present(); a
// host that keeps them copies them.
#pragma once

#include <cstdint>

namespace platform {

struct FrameView {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;  // 16 (5-6-5) or 32 (X8R8G8B8)
    int pitch = 0;         // bytes per row, top row first
    const uint8_t* pixels = nullptr;
};

class HostDisplay {
public:
    virtual ~HostDisplay() = default;
    virtual bool open(int width, int height, int bitsPerPixel) = 0;
    virtual void present(const FrameView& frame) = 0;
    virtual void close() = 0;
};

}  // namespace platform
