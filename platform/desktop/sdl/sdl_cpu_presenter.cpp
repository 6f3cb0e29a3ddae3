#include "desktop/sdl/sdl_cpu_presenter.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>

#include "desktop/sdl/sdl_context.h"
#include "desktop/server/display_server.h"

namespace platform::desktop {

namespace {

// X8R8G8B8 frames leave the top byte 0, so they go in as XRGB.
Uint32 frameFormat(int bitsPerPixel) { return bitsPerPixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888; }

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
    if (!surface) return false;
    if (surface == surface_ && surface->w == surfaceWidth_ && surface->h == surfaceHeight_) return true;
    picture_ = letterbox(width_, height_, surface->w, surface->h);
    if (picture_.width <= 0 || picture_.height <= 0) return false;
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    exposed_ = true;
    return true;
}

void CpuPresenter::drawBars() { SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0)); }

// The whole frame is scaled even for a small change: nearest-neighbour
// scaling of a part alone would not land on the same screen pixels.
void CpuPresenter::upload(const FrameView& frame, const FrameArea&) {
    uploaded_ = false;
    if (!fitSurface()) return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(frame.pixels), frame.width,
                                                             frame.height, frame.bitsPerPixel, frame.pitch,
                                                             frameFormat(frame.bitsPerPixel));
    if (!source) return;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    barsIfExposed();
    uploaded_ = scaleIntoPlace(source);
    SDL_FreeSurface(source);
}

// The bars (and everything else) go to the screen again only after an
// expose or a new size; otherwise only the picture's place is sent.
void CpuPresenter::barsIfExposed() {
    if (!exposed_.exchange(false)) return;
    drawBars();
    wholeWindow_ = true;
}

// The twin's rows are read once per frame row: a screen row that shows the
// same frame row as the one above is copied from that row, still in the
// cache, as the scale does.
void CpuPresenter::uploadLike(const Presenter& scaled, const FrameView& frame, const FrameArea& changed) {
    const auto* twin = dynamic_cast<const CpuPresenter*>(&scaled);
    uploaded_ = false;
    if (!fitSurface()) return;
    if (!twin || !twin->uploaded_ || twin->surfaceWidth_ != surfaceWidth_ || twin->surfaceHeight_ != surfaceHeight_ ||
        twin->surface_->format->format != surface_->format->format) {
        upload(frame, changed);
        return;
    }
    barsIfExposed();
    const int bytes = surface_->format->BytesPerPixel;
    const size_t rowBytes = static_cast<size_t>(picture_.width) * bytes;
    const ptrdiff_t across = static_cast<ptrdiff_t>(picture_.x) * bytes;
    uint8_t* const topLeft =
        static_cast<uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(picture_.y) * surface_->pitch + across;
    const uint8_t* const twinTopLeft = static_cast<const uint8_t*>(twin->surface_->pixels) +
                                       static_cast<ptrdiff_t>(picture_.y) * twin->surface_->pitch + across;
    int copiedRow = -1;
    for (int y = 0; y < picture_.height; ++y) {
        const int frameRow = static_cast<int>((2 * static_cast<int64_t>(y) + 1) * frame.height / (2 * picture_.height));
        uint8_t* row = topLeft + static_cast<ptrdiff_t>(y) * surface_->pitch;
        if (frameRow == copiedRow)
            std::memcpy(row, row - surface_->pitch, rowBytes);
        else
            std::memcpy(row, twinTopLeft + static_cast<ptrdiff_t>(y) * twin->surface_->pitch, rowBytes);
        copiedRow = frameRow;
    }
    uploaded_ = true;
}

bool CpuPresenter::scaleIntoPlace(SDL_Surface* source) {
    const int bytes = surface_->format->BytesPerPixel;
    const size_t rowBytes = static_cast<size_t>(picture_.width) * bytes;
    uint8_t* const topLeft =
        static_cast<uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(picture_.y) * surface_->pitch +
        static_cast<ptrdiff_t>(picture_.x) * bytes;
    int scaledRow = -1;  // the frame row in the screen row above
    for (int y = 0; y < picture_.height; ++y) {
        // The frame row under the centre of screen row y.
        const int frameRow = static_cast<int>((2 * static_cast<int64_t>(y) + 1) * source->h / (2 * picture_.height));
        uint8_t* row = topLeft + static_cast<ptrdiff_t>(y) * surface_->pitch;
        if (frameRow == scaledRow) {
            std::memcpy(row, row - surface_->pitch, rowBytes);
            continue;
        }
        SDL_Rect from{0, frameRow, source->w, 1};
        SDL_Rect to{picture_.x, picture_.y + y, picture_.width, 1};
        if (SDL_BlitScaled(source, &from, surface_, &to) != 0) return false;
        scaledRow = frameRow;
    }
    return true;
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
