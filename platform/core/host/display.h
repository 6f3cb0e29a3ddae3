// Host display: where presented frames go.
//
// Contract: open() is called by SetDisplayMode with the mode's size and depth
// (16 or 32 bits), possibly again for another mode without a close() between;
// it answers false when the host has no display, and SetDisplayMode then
// fails. present() is called by Flip and FlipToGDISurface with the new front
// buffer, only between open() and close(); close() by RestoreDisplayMode (or
// the release of the device that set the mode). All calls come from the
// thread that flips, the program's main thread. The frame's pixels are only
// valid during present(); a host that keeps them copies them. Drawing done
// directly on the front buffer (a program's cursor) reaches the host only
// when a later Flip presents that buffer.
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
