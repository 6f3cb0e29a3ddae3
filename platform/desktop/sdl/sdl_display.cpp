#include "desktop/sdl/sdl_display.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "desktop/sdl/sdl_context.h"

namespace platform::desktop {

DesktopDisplay::DesktopDisplay() {
    if (auto settings = parseFrameDump(std::getenv("MIREVAL_FRAME_DUMP")))
        dumper_ = std::make_unique<FrameDumper>(std::move(*settings));
}

DesktopDisplay::~DesktopDisplay() { close(); }

bool DesktopDisplay::createWindow(int width, int height, int bitsPerPixel) {
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        desktop.w = width;
        desktop.h = height;
    }
    window_ = SDL_CreateWindow("Mireval 2", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, desktop.w, desktop.h,
                               SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!window_) return false;
    setWindow(window_);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // A display without accelerated rendering (a virtual X server) still has
    // the software renderer.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    SDL_RenderSetLogicalSize(renderer_, width, height);
    // X8R8G8B8 frames leave the top byte 0: a format with alpha would show
    // them transparent, so 32-bit frames go in as XRGB.
    const Uint32 format = bitsPerPixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
    texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) return false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    return true;
}

bool DesktopDisplay::open(int width, int height, int bitsPerPixel) {
    close();
    if (!ensureVideo()) {
        std::fprintf(stderr, "mireval: no display is available (%s)\n", SDL_GetError());
        return false;
    }
    if (!createWindow(width, height, bitsPerPixel)) {
        std::fprintf(stderr, "mireval: cannot open the full-screen display (%s)\n", SDL_GetError());
        close();
        return false;
    }
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    return true;
}

void DesktopDisplay::present(const FrameView& frame) {
    if (!texture_ || frame.width != width_ || frame.height != height_ || frame.bitsPerPixel != bitsPerPixel_) return;
    SDL_UpdateTexture(texture_, nullptr, frame.pixels, frame.pitch);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    if (dumper_) dumper_->frame(frame);
}

void DesktopDisplay::close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
        if (platform::desktop::window() == window_) setWindow(nullptr);
        SDL_DestroyWindow(window_);
    }
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    width_ = height_ = bitsPerPixel_ = 0;
}

}  // namespace platform::desktop
