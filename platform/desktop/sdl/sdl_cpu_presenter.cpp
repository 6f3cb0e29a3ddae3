#include "desktop/sdl/sdl_cpu_presenter.h"

#include <SDL2/SDL.h>

extern "C" {
#include <libswscale/swscale.h>
}

namespace platform::desktop {

namespace {

// Bilinear: at 800x600 to 1440x1080 it costs little more than nearest
// (see the closing measurements in bench/side_by_side.sh's runs) and keeps
// the logo's edges and the menu's text smooth instead of blocky.
constexpr int scaleFlags = SWS_BILINEAR;

AVPixelFormat frameFormat(int bitsPerPixel) {
    // X8R8G8B8 in memory is B, G, R, X.
    return bitsPerPixel == 16 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_BGR0;
}

// The window framebuffer's format as libswscale names it; none for one it
// cannot write.
AVPixelFormat surfaceFormat(Uint32 format) {
    switch (format) {
        case SDL_PIXELFORMAT_RGB888:
        case SDL_PIXELFORMAT_ARGB8888: return AV_PIX_FMT_BGR0;
        case SDL_PIXELFORMAT_BGR888:
        case SDL_PIXELFORMAT_ABGR8888: return AV_PIX_FMT_RGB0;
        case SDL_PIXELFORMAT_RGB565: return AV_PIX_FMT_RGB565LE;
        default: return AV_PIX_FMT_NONE;
    }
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
    sws_freeContext(scaler_);
    SDL_DestroyRenderer(mouseMapping_);
}

// Follows the window's framebuffer, which SDL makes anew when the window
// changes size, and the scaler and picture place that go with it.
bool CpuPresenter::fitSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    if (surface == surface_ && surface->w == surfaceWidth_ && surface->h == surfaceHeight_) return true;
    const AVPixelFormat target = surfaceFormat(surface->format->format);
    if (target == AV_PIX_FMT_NONE) {
        SDL_SetError("the window's framebuffer is %s", SDL_GetPixelFormatName(surface->format->format));
        return false;
    }
    picture_ = letterbox(width_, height_, surface->w, surface->h);
    if (picture_.width <= 0 || picture_.height <= 0) return false;
    scaler_ = sws_getCachedContext(scaler_, width_, height_, frameFormat(bitsPerPixel_), picture_.width,
                                   picture_.height, target, scaleFlags, nullptr, nullptr, nullptr);
    if (!scaler_) return false;
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    exposed_ = true;
    return true;
}

void CpuPresenter::drawBars() { SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0)); }

// The whole frame is scaled even for a small change: the filter reaches
// across the change's edges, and a part scaled alone would show seams.
void CpuPresenter::upload(const FrameView& frame, const FrameArea&) {
    uploaded_ = fitSurface();
    if (!uploaded_) return;
    // The bars (and everything else) go to the screen again only after an
    // expose or a new size; otherwise only the picture's place is sent.
    if (exposed_.exchange(false)) {
        drawBars();
        wholeWindow_ = true;
    }
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    const int bytes = surface_->format->BytesPerPixel;
    uint8_t* target = static_cast<uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(picture_.y) * surface_->pitch +
                      static_cast<ptrdiff_t>(picture_.x) * bytes;
    const uint8_t* const source[4] = {frame.pixels, nullptr, nullptr, nullptr};
    const int sourcePitch[4] = {frame.pitch, 0, 0, 0};
    uint8_t* const targets[4] = {target, nullptr, nullptr, nullptr};
    const int targetPitch[4] = {surface_->pitch, 0, 0, 0};
    sws_scale(scaler_, source, sourcePitch, 0, frame.height, targets, targetPitch);
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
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
