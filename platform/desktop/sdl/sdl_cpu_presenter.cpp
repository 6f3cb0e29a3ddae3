#include "desktop/sdl/sdl_cpu_presenter.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "desktop/sdl/sdl_context.h"
#include "desktop/server/display_server.h"

namespace platform::desktop {

namespace {

ScaleTarget targetOf(SDL_Surface* surface) {
    return {static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h};
}

}  // namespace

std::unique_ptr<CpuPresenter> CpuPresenter::create(SDL_Window* window, int width, int height, int bitsPerPixel) {
    // Otherwise SDL backs the window surface with a renderer of its own,
    // the very rasteriser this path avoids.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* mouseMapping = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!mouseMapping) return nullptr;
    SDL_RenderSetLogicalSize(mouseMapping, width, height);
    std::unique_ptr<CpuPresenter> presenter(new CpuPresenter(window, mouseMapping, width, height, bitsPerPixel));
    if (!presenter->fitSurface()) return nullptr;
    presenter->drawBars();
    SDL_UpdateWindowSurface(window);
    return presenter;
}

CpuPresenter::CpuPresenter(SDL_Window* window, SDL_Renderer* mouseMapping, int width, int height, int bitsPerPixel)
    : window_(window), mouseMapping_(mouseMapping), width_(width), height_(height), bitsPerPixel_(bitsPerPixel) {
    SDL_AddEventWatch(&CpuPresenter::watchEvents, this);
}

CpuPresenter::~CpuPresenter() {
    SDL_DelEventWatch(&CpuPresenter::watchEvents, this);
    // A renderer of a server that has gone would keep SDL waiting for ever.
    if (!displayServer().connectionLost()) SDL_DestroyRenderer(mouseMapping_);
}

// Follows the window's framebuffer, which SDL makes anew when the window
// changes size, and the picture's place in it.
bool CpuPresenter::fitSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // The scaler writes X8R8G8B8 only.
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888) return false;
    if (surface == surface_ && surface->w == surfaceWidth_ && surface->h == surfaceHeight_) return true;
    picture_ = letterbox(width_, height_, surface->w, surface->h);
    if (picture_.width <= 0 || picture_.height <= 0) return false;
    const ScalePlace place{picture_.x, picture_.y, picture_.width, picture_.height};
    if (!scaler_ || !scaler_->fits(width_, height_, place))
        scaler_ = std::make_unique<SmoothScaler>(width_, height_, place);
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    exposed_ = true;
    return true;
}

void CpuPresenter::drawBars() { scaler_->fillBars(targetOf(surface_)); }

// The whole frame is scaled even for a small change: a screen pixel blends
// frame pixels around it, so a part alone would not scale the same.
void CpuPresenter::upload(const FrameView& frame, const FrameArea&) {
    uploaded_ = false;
    if (!fitSurface()) return;
    barsIfExposed();
    // X8R8G8B8 frames leave the top byte 0, as the window's pixels want it.
    const SourceLayout layout = frame.bitsPerPixel == 16 ? SourceLayout::rgb565 : SourceLayout::xrgb8888;
    scaler_->scale({frame.pixels, frame.pitch, frame.width, frame.height, layout}, targetOf(surface_));
    uploaded_ = true;
}

// The bars (and everything else) go to the screen again only after an
// expose or a new size; otherwise only the picture's place is sent.
void CpuPresenter::barsIfExposed() {
    if (!exposed_.exchange(false)) return;
    drawBars();
    wholeWindow_ = true;
}

bool CpuPresenter::takesCopyOf(const CpuPresenter& scaled) {
    uploaded_ = false;
    if (!fitSurface()) return false;
    if (surfaceWidth_ != scaled.surfaceWidth_ || surfaceHeight_ != scaled.surfaceHeight_ ||
        surface_->format->format != scaled.surface_->format->format)
        return false;
    barsIfExposed();
    return true;
}

// The first presenter of a size scales the frame once, and each twin that
// can takes every scaled row as it is made; any other twin scales for itself.
void CpuPresenter::upload(const FrameView& frame, const FrameArea& changed, std::span<Presenter* const> twins) {
    std::vector<ScaleTarget> copies;
    std::vector<CpuPresenter*> copied;
    std::vector<Presenter*> alone;
    for (Presenter* twin : twins) {
        auto* cpu = dynamic_cast<CpuPresenter*>(twin);
        if (cpu && fitSurface() && cpu->takesCopyOf(*this)) {
            copies.push_back(targetOf(cpu->surface_));
            copied.push_back(cpu);
        } else {
            alone.push_back(twin);
        }
    }
    uploaded_ = false;
    if (fitSurface()) {
        barsIfExposed();
        const SourceLayout layout = frame.bitsPerPixel == 16 ? SourceLayout::rgb565 : SourceLayout::xrgb8888;
        scaler_->scale({frame.pixels, frame.pitch, frame.width, frame.height, layout}, targetOf(surface_), copies);
        uploaded_ = true;
        for (CpuPresenter* twin : copied) twin->uploaded_ = true;
    } else {
        alone.insert(alone.end(), copied.begin(), copied.end());
    }
    for (Presenter* twin : alone) twin->upload(frame, changed);
}

void CpuPresenter::present() {
    if (!uploaded_) return;
    uploaded_ = false;
    if (wholeWindow_) {
        wholeWindow_ = false;
        SDL_UpdateWindowSurface(window_);
    } else {
        const SDL_Rect place{picture_.x, picture_.y, picture_.width, picture_.height};
        SDL_UpdateWindowSurfaceRects(window_, &place, 1);
    }
}

// Runs on the thread that pushes the event (the main thread's pump for X11
// events); only the expose flag is shared with upload().
int CpuPresenter::watchEvents(void* self, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT) return 0;
    const Uint8 what = event->window.event;
    if (what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SIZE_CHANGED || what == SDL_WINDOWEVENT_RESIZED ||
        what == SDL_WINDOWEVENT_SHOWN || what == SDL_WINDOWEVENT_RESTORED)
        static_cast<CpuPresenter*>(self)->exposed_ = true;
    return 0;
}

}  // namespace platform::desktop
