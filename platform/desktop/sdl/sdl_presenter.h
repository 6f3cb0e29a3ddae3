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
// With several monitors, the display uploads the frame to the first of
// each size and hands the others of that size uploadLike() with it, which
// may take the scaled picture from there instead of scaling it again; the
// display then presents them all.
#pragma once

#include "core/host/display.h"

namespace platform::desktop {

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void upload(const FrameView& frame, const FrameArea& changed) = 0;
    virtual void uploadLike(const Presenter& scaled, const FrameView& frame, const FrameArea& changed) {
        upload(frame, changed);
    }
    virtual void present() = 0;
};

}  // namespace platform::desktop
