// SDL's own framebuffer of a window (its window surface: shared memory on
// X11), fresh whenever SDL makes it anew or the window is exposed.
//
// Contract: as server/window_framebuffer.h's. The event watch that hears the
// exposures runs on the thread that pushes the event (the main thread's
// pump for X11 events); only the exposure flag is shared with acquire().
#pragma once

#include <atomic>
#include <memory>

#include "desktop/server/window_framebuffer.h"

struct SDL_Surface;
struct SDL_Window;
union SDL_Event;

namespace platform::desktop {

class SdlWindowFramebuffer : public WindowFramebuffer {
public:
    // Null when the window has no framebuffer of the X8R8G8B8 format.
    static std::unique_ptr<SdlWindowFramebuffer> create(SDL_Window* window);
    ~SdlWindowFramebuffer() override;
    FramebufferMemory acquire() override;
    void send(const PictureRect* part) override;

private:
    explicit SdlWindowFramebuffer(SDL_Window* window);
    static int watchEvents(void* self, SDL_Event* event);

    SDL_Window* window_;
    unsigned windowId_;
    SDL_Surface* surface_ = nullptr;  // the window's; SDL owns it
    int width_ = 0;
    int height_ = 0;
    std::atomic<bool> exposed_{true};
};

}  // namespace platform::desktop
