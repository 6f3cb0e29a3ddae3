// The CPU path, for machines whose renderer is a software rasteriser: each
// frame is scaled bilinearly (desktop/scale/smooth_scaler.h, made anew only
// when the framebuffer changes size) straight into the window's 32-bit
// framebuffer (server/window_framebuffer.h) at its letterboxed place, and only
// that place is sent to the screen. Monitors of the same size share the
// scale: each scaled row is written into the twins' framebuffers as it is
// made. The black bars are drawn when the framebuffer is fresh (new, of a
// new size, exposed), never per frame.
//
// No SDL renderer is made on the window: the pointer is put into mode
// units by a mapping of its own (mode_mapping.h).
#pragma once

#include <memory>

#include "desktop/scale/smooth_scaler.h"
#include "desktop/sdl/letterbox.h"
#include "desktop/sdl/mode_mapping.h"
#include "desktop/sdl/sdl_presenter.h"
#include "desktop/server/window_framebuffer.h"

struct SDL_Window;

namespace platform::desktop {

class CpuPresenter : public Presenter {
public:
    // The display server's own framebuffer of the window where it has one,
    // else SDL's; null when neither can be filled.
    static std::unique_ptr<CpuPresenter> create(SDL_Window* window, int width, int height);
    void upload(const FrameView& frame, const FrameArea& changed) override;
    using Presenter::upload;
    void upload(const FrameView& frame, const FrameArea& changed, std::span<Presenter* const> twins) override;
    void present() override;

private:
    CpuPresenter(SDL_Window* window, std::unique_ptr<WindowFramebuffer> framebuffer, int width, int height);
    // Takes the memory for this frame, follows its size and draws the bars
    // on fresh memory; false when there is none to draw into.
    bool acquire();
    // Whether this presenter's memory can take a copy of `scaled`'s picture.
    bool takesCopyOf(const CpuPresenter& scaled);

    ModeMapping pointer_;
    std::unique_ptr<WindowFramebuffer> framebuffer_;
    int width_;
    int height_;
    ScaleTarget memory_;
    PictureRect picture_;
    std::unique_ptr<SmoothScaler> scaler_;
    bool wholeWindow_ = false;  // the bars were drawn: send everything
    bool uploaded_ = false;
};

}  // namespace platform::desktop
