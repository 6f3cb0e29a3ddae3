/*
 * Lends the CPU path SDL's window surface as drawing memory and puts finished parts of it on the
 * screen. For each picture acquire() asks SDL for the current surface and says whether its old
 * contents still count, then send() shows the result. An event watch, registered for the object's
 * life, raises a flag on exposures and size changes, which the next successful acquire() takes and
 * clears.
 */
#include "desktop/sdl/sdl_window_framebuffer.h"

#include <SDL2/SDL.h>

namespace platform::desktop {

std::unique_ptr<SdlWindowFramebuffer> SdlWindowFramebuffer::create(SDL_Window* window) {
    // Otherwise SDL backs the window surface with a renderer of its own,
    // the very rasteriser the CPU path avoids.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL reads the hint when it makes the surface, so the hint has to be set before this call.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888) return nullptr;
    return std::unique_ptr<SdlWindowFramebuffer>(new SdlWindowFramebuffer(window));
}

SdlWindowFramebuffer::SdlWindowFramebuffer(SDL_Window* window) : window_(window), windowId_(SDL_GetWindowID(window)) {
    SDL_AddEventWatch(&SdlWindowFramebuffer::watchEvents, this);
}

SdlWindowFramebuffer::~SdlWindowFramebuffer() { SDL_DelEventWatch(&SdlWindowFramebuffer::watchEvents, this); }

// SDL makes the surface anew when the window changes size.
FramebufferMemory SdlWindowFramebuffer::acquire() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888) return {};
    // Reads and clears in one step, so an exposure raised on another thread just afterwards stays
    // for the next call. The early return above leaves the flag set.
    bool fresh = exposed_.exchange(false);
    // The size is compared too, because a new surface may be given the old one's address.
    if (surface != surface_ || surface->w != width_ || surface->h != height_) {
        surface_ = surface;
        width_ = surface->w;
        height_ = surface->h;
        fresh = true;
    }
    return {{static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h}, fresh};
}

void SdlWindowFramebuffer::send(const PictureRect* part) {
    if (!part) {
        SDL_UpdateWindowSurface(window_);
        return;
    }
    const SDL_Rect rect{part->x, part->y, part->width, part->height};
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
}

int SdlWindowFramebuffer::watchEvents(void* self, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT) return 0;
    auto* framebuffer = static_cast<SdlWindowFramebuffer*>(self);
    // The watch hears the events of all the program's windows.
    if (event->window.windowID != framebuffer->windowId_) return 0;
    const Uint8 what = event->window.event;
    if (what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SIZE_CHANGED || what == SDL_WINDOWEVENT_RESIZED ||
        what == SDL_WINDOWEVENT_SHOWN || what == SDL_WINDOWEVENT_RESTORED)
        framebuffer->exposed_ = true;
    return 0;
}

}  // namespace platform::desktop
