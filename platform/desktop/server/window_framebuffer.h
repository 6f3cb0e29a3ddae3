// The memory the CPU path draws a window's picture into, and its way to the
// screen: SDL's window surface where SDL's video driver has one
// (sdl/sdl_window_framebuffer.h), or the display server's own buffers where it
// has none (a Wayland compositor's shared memory).
//
// Contract: main thread, between the window's creation and its
// destruction. acquire() gives the memory for the next picture, valid
// until send(); send() puts the given part of it on the screen (the whole
// window where `part` is null). The memory is 32-bit X8R8G8B8.
#pragma once

#include "desktop/scale/smooth_scaler.h"
#include "desktop/sdl/letterbox.h"

namespace platform::desktop {

struct FramebufferMemory {
    ScaleTarget target;  // null pixels: nothing to draw into this time
    // Its earlier contents are not the last picture sent (new memory, a new
    // size, an exposure): everything must be drawn and sent again.
    bool fresh = false;
};

class WindowFramebuffer {
public:
    virtual ~WindowFramebuffer() = default;
    virtual FramebufferMemory acquire() = 0;
    virtual void send(const PictureRect* part) = 0;
};

}  // namespace platform::desktop
