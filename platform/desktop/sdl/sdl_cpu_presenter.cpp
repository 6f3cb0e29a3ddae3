#include "desktop/sdl/sdl_cpu_presenter.h"

#include <vector>

#include "desktop/sdl/sdl_context.h"
#include "desktop/sdl/sdl_window_framebuffer.h"
#include "desktop/server/display_server.h"

namespace platform::desktop {

std::unique_ptr<CpuPresenter> CpuPresenter::create(SDL_Window* window, int width, int height) {
    std::unique_ptr<WindowFramebuffer> framebuffer = displayServer().framebufferOf(window);
    if (!framebuffer) framebuffer = SdlWindowFramebuffer::create(window);
    if (!framebuffer) return nullptr;
    std::unique_ptr<CpuPresenter> presenter(new CpuPresenter(window, std::move(framebuffer), width, height));
    // Black until the first frame.
    if (!presenter->acquire()) return nullptr;
    presenter->framebuffer_->send(nullptr);
    presenter->wholeWindow_ = false;
    return presenter;
}

CpuPresenter::CpuPresenter(SDL_Window* window, std::unique_ptr<WindowFramebuffer> framebuffer, int width,
                           int height)
    : pointer_(window, width, height), framebuffer_(std::move(framebuffer)), width_(width), height_(height) {}

bool CpuPresenter::acquire() {
    const FramebufferMemory memory = framebuffer_->acquire();
    if (!memory.target.pixels) return false;
    if (memory.target.width != memory_.width || memory.target.height != memory_.height || !scaler_) {
        const PictureRect picture = letterbox(width_, height_, memory.target.width, memory.target.height);
        if (picture.width <= 0 || picture.height <= 0) return false;
        const ScalePlace place{picture.x, picture.y, picture.width, picture.height};
        if (!scaler_ || !scaler_->fits(width_, height_, place))
            scaler_ = std::make_unique<SmoothScaler>(width_, height_, place);
        picture_ = picture;
    }
    memory_ = memory.target;
    if (memory.fresh) {
        scaler_->fillBars(memory_);
        wholeWindow_ = true;
    }
    return true;
}

namespace {

ScaleSource sourceOf(const FrameView& frame) {
    // X8R8G8B8 frames leave the top byte 0, as the window's pixels want it.
    const SourceLayout layout = frame.bitsPerPixel == 16 ? SourceLayout::rgb565 : SourceLayout::xrgb8888;
    return {frame.pixels, frame.pitch, frame.width, frame.height, layout};
}

}  // namespace

// The whole frame is scaled even for a small change: a screen pixel blends
// frame pixels around it, so a part alone would not scale the same.
void CpuPresenter::upload(const FrameView& frame, const FrameArea&) {
    uploaded_ = false;
    if (!acquire()) return;
    scaler_->scale(sourceOf(frame), memory_);
    uploaded_ = true;
}

bool CpuPresenter::takesCopyOf(const CpuPresenter& scaled) {
    uploaded_ = false;
    if (!acquire()) return false;
    return memory_.width == scaled.memory_.width && memory_.height == scaled.memory_.height;
}

// The first presenter of a size scales the frame once, and each twin that
// can takes every scaled row as it is made; any other twin scales for itself.
void CpuPresenter::upload(const FrameView& frame, const FrameArea& changed, std::span<Presenter* const> twins) {
    uploaded_ = false;
    if (!acquire()) {
        for (Presenter* twin : twins) twin->upload(frame, changed);
        return;
    }
    std::vector<ScaleTarget> copies;
    std::vector<CpuPresenter*> copied;
    std::vector<Presenter*> alone;
    for (Presenter* twin : twins) {
        auto* cpu = dynamic_cast<CpuPresenter*>(twin);
        if (cpu && cpu->takesCopyOf(*this)) {
            copies.push_back(cpu->memory_);
            copied.push_back(cpu);
        } else {
            alone.push_back(twin);
        }
    }
    scaler_->scale(sourceOf(frame), memory_, copies);
    uploaded_ = true;
    for (CpuPresenter* twin : copied) twin->uploaded_ = true;
    for (Presenter* twin : alone) twin->upload(frame, changed);
}

// The bars (and everything else) go to the screen again only after fresh
// memory; otherwise only the picture's place is sent.
void CpuPresenter::present() {
    if (!uploaded_) return;
    uploaded_ = false;
    framebuffer_->send(wholeWindow_ ? nullptr : &picture_);
    wholeWindow_ = false;
}

}  // namespace platform::desktop
