// A way of putting the display mode's frames on the desktop window: on the
// GPU through SDL's renderer, or on the CPU into the window's framebuffer.
// The display picks one when it opens (presentation_choice.h).
//
// Contract: made, used and destroyed on the main thread, between the
// window's creation and its destruction. upload() gets the whole frame,
// valid only during the call, and the part of it that changed since the
// last upload (the whole frame after a flip), and takes what it needs of
// it; present() then puts it on the screen. The display calls upload()
// under the lock it shares with drawing threads and present() after it.
// With several monitors, the display uploads the frame once per size: to
// the first presenter of each size, with the others of that size as its
// twins, which take the same picture (scaled once, where the presenter can
// share it); the display then presents them all.
#pragma once

#include <span>

#include "core/host/display.h"

namespace platform::desktop {

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void upload(const FrameView& frame, const FrameArea& changed) = 0;
    // By default each twin scales the frame itself.
    virtual void upload(const FrameView& frame, const FrameArea& changed, std::span<Presenter* const> twins) {
        upload(frame, changed);
        for (Presenter* twin : twins) twin->upload(frame, changed);
    }
    virtual void present() = 0;
};

}  // namespace platform::desktop
