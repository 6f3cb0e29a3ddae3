// The CPU path, for machines whose renderer is a software rasteriser: each
// frame is scaled bilinearly (desktop/scale/smooth_scaler.h, made anew only
// when the framebuffer changes size) straight into the window's 32-bit
// framebuffer (SDL's window surface, shared memory on X11) at its
// letterboxed place, and only that place is sent to the screen. Monitors
// of the same size share the scale: each scaled row is written into the
// twins' framebuffers as it is made. The black bars are drawn when the window is exposed or
// changes size, never per frame.
//
// SDL ties the mapping of mouse positions and steps into mode coordinates
// to a renderer's logical size, which the events also use for the pointer's
// first place; so the path keeps SDL's software renderer on the window's
// framebuffer for that, and never draws with it.
#pragma once

#include <atomic>
#include <memory>

#include "desktop/scale/smooth_scaler.h"
#include "desktop/sdl/letterbox.h"
#include "desktop/sdl/sdl_presenter.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;
union SDL_Event;

namespace platform::desktop {

class CpuPresenter : public Presenter {
public:
    // Answers null when the window has no framebuffer of a format it can fill.
    static std::unique_ptr<CpuPresenter> create(SDL_Window* window, int width, int height, int bitsPerPixel);
    ~CpuPresenter() override;
    void upload(const FrameView& frame, const FrameArea& changed) override;
    using Presenter::upload;
    void upload(const FrameView& frame, const FrameArea& changed, std::span<Presenter* const> twins) override;
    void present() override;

private:
    CpuPresenter(SDL_Window* window, SDL_Renderer* mouseMapping, int width, int height, int bitsPerPixel);
    bool fitSurface();
    void drawBars();
    void barsIfExposed();
    // Whether this presenter's framebuffer can take a copy of `scaled`'s picture.
    bool takesCopyOf(const CpuPresenter& scaled);
    static int watchEvents(void* self, SDL_Event* event);

    SDL_Window* window_;
    SDL_Renderer* mouseMapping_;
    int width_;
    int height_;
    int bitsPerPixel_;
    SDL_Surface* surface_ = nullptr;  // the window's; SDL owns it
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    PictureRect picture_;
    std::unique_ptr<SmoothScaler> scaler_;
    std::atomic<bool> exposed_{true};
    bool wholeWindow_ = false;  // the bars were drawn: send everything
    bool uploaded_ = false;
};

}  // namespace platform::desktop
