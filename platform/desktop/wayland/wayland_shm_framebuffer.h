// The CPU path's framebuffer on a Wayland window SDL made (SDL 2.26's
// Wayland driver has no window framebuffer of its own): buffers of shared
// memory (wl_shm, X8R8G8B8) of the window's size, attached to SDL's surface
// and committed with the part that changed.
//
// The compositor may hold a committed buffer until a later commit has
// replaced it on the screen, so the framebuffer keeps a few and draws into
// one the compositor has released; when none is free the frame is left
// out. Each buffer is fresh (bars to draw) until it has been drawn once at
// the window's size.
//
// Contract: main thread, the one that pumps SDL's events. The buffers'
// events come on a queue of their own, taken in at each acquire() without
// waiting; SDL's pump reads the connection for both. Made after the window
// is shown, destroyed before it; the buffers go with it. A buffer is never
// attached again before the compositor has released it.
#pragma once

#include <functional>
#include <memory>

#include "desktop/server/window_framebuffer.h"

struct SDL_Window;
struct wl_display;
struct wl_surface;

namespace platform::desktop {

// Null when the window is not a Wayland one, or the compositor offers no
// shared memory.
std::unique_ptr<WindowFramebuffer> makeWaylandShmFramebuffer(SDL_Window* window);

// The same on any surface of a connection, whose size `windowSize` tells at
// each acquire() (a compositor of the tests' own). The connection is read
// by its other user, as SDL's pump reads SDL's.
using WindowSize = std::function<void(int& width, int& height)>;
std::unique_ptr<WindowFramebuffer> makeWaylandShmFramebuffer(wl_display* display, wl_surface* surface,
                                                             WindowSize windowSize);

}  // namespace platform::desktop
