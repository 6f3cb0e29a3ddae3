#include "desktop/sdl/sdl_display.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desktop/sdl/sdl_context.h"

namespace platform::desktop {

DesktopDisplay::DesktopDisplay() {
    if (auto settings = parseFrameDump(std::getenv("MIREVAL_FRAME_DUMP")))
        dumper_ = std::make_unique<FrameDumper>(std::move(*settings));
    if (const char* file = std::getenv("MIREVAL_STEP_LATENCY"); file && *file) latencyFile_ = file;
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

void DesktopDisplay::render() {
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void DesktopDisplay::present(const FrameView& frame) {
    if (!texture_ || frame.width != width_ || frame.height != height_ || frame.bitsPerPixel != bitsPerPixel_) return;
    {
        // The flip shows everything drawn on the old front before it.
        std::lock_guard<std::mutex> guard(drawnLock_);
        drawnPending_ = false;
    }
    SDL_UpdateTexture(texture_, nullptr, frame.pixels, frame.pitch);
    render();
    measureShownSteps();
    if (dumper_) dumper_->frame(frame);
}

void DesktopDisplay::showDrawn(const FrameView& frame, const FrameArea& changed) {
    std::lock_guard<std::mutex> guard(drawnLock_);
    const int bytes = frame.bitsPerPixel / 8;
    const int rowBytes = frame.width * bytes;
    if (stagedPitch_ != rowBytes || staged_.size() != static_cast<size_t>(rowBytes) * frame.height) {
        stagedPitch_ = rowBytes;
        staged_.assign(static_cast<size_t>(rowBytes) * frame.height, 0);
        drawnArea_ = FrameArea{0, 0, frame.width, frame.height};
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(staged_.data() + static_cast<size_t>(y) * rowBytes,
                        frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch, static_cast<size_t>(rowBytes));
    } else {
        const size_t span = static_cast<size_t>(changed.right - changed.left) * bytes;
        for (int y = changed.top; y < changed.bottom; ++y)
            std::memcpy(staged_.data() + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(changed.left) * bytes,
                        frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch + changed.left * bytes, span);
        if (!drawnPending_) {
            drawnArea_ = changed;
        } else {
            drawnArea_.left = std::min(drawnArea_.left, changed.left);
            drawnArea_.top = std::min(drawnArea_.top, changed.top);
            drawnArea_.right = std::max(drawnArea_.right, changed.right);
            drawnArea_.bottom = std::max(drawnArea_.bottom, changed.bottom);
        }
    }
    drawnPending_ = true;
    drawnSteps_.insert(drawnSteps_.end(), steps_.begin(), steps_.end());
    steps_.clear();
}

void DesktopDisplay::presentDrawn() {
    if (!texture_) return;
    {
        std::lock_guard<std::mutex> guard(drawnLock_);
        if (!drawnPending_) return;
        drawnPending_ = false;
        const int bytes = bitsPerPixel_ / 8;
        const SDL_Rect area{drawnArea_.left, drawnArea_.top, drawnArea_.right - drawnArea_.left,
                            drawnArea_.bottom - drawnArea_.top};
        SDL_UpdateTexture(texture_, &area,
                          staged_.data() + static_cast<size_t>(area.y) * stagedPitch_ +
                              static_cast<size_t>(area.x) * bytes,
                          stagedPitch_);
    }
    render();
    measureShownSteps();
}

void DesktopDisplay::noteStep(uint32_t sdlTicks) {
    if (latencyFile_.empty()) return;
    std::lock_guard<std::mutex> guard(drawnLock_);
    steps_.push_back(sdlTicks);
}

void DesktopDisplay::measureShownSteps() {
    if (latencyFile_.empty()) return;
    const uint32_t now = SDL_GetTicks();
    std::lock_guard<std::mutex> guard(drawnLock_);
    for (uint32_t stamp : drawnSteps_) latencies_.push_back(now - stamp);
    drawnSteps_.clear();
}

void DesktopDisplay::writeLatencies() {
    if (latencyFile_.empty() || latencies_.empty()) return;
    if (FILE* out = std::fopen(latencyFile_.c_str(), "w")) {
        for (uint32_t ms : latencies_) std::fprintf(out, "%u\n", ms);
        std::fclose(out);
    }
    latencies_.clear();
}

void DesktopDisplay::close() {
    writeLatencies();
    {
        std::lock_guard<std::mutex> guard(drawnLock_);
        drawnPending_ = false;
        staged_.clear();
        stagedPitch_ = 0;
    }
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
