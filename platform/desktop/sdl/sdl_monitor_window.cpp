#include "desktop/sdl/sdl_monitor_window.h"

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstring>

#include "desktop/sdl/sdl_context.h"

namespace platform::desktop {

namespace {

// SDL's display at the monitor's place; -1 for none.
int sdlDisplayAt(const Monitor& monitor) {
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && bounds.x == monitor.x && bounds.y == monitor.y) return i;
    }
    return -1;
}

// On the monitor's own display where SDL has one (a compositor's output),
// else, for the window that takes the input, on SDL's first display. Where
// the server lists monitors but makes no windows (a compositor), a window
// that may get SDL's GL renderer is made for GL from the start where it
// can be: the renderer would otherwise make it again, and a window made
// again there loses its full screen or never shows what is presented on it.
SDL_Window* sdlMadeWindow(const Monitor& monitor, bool takesInput, bool forGl, Uint32 sdlFlags, int width,
                          int height) {
    int display = sdlDisplayAt(monitor);
    if (display < 0 && !takesInput) return nullptr;
    if (display < 0) display = 0;
    SDL_Rect screen{0, 0, width, height};
    if (SDL_GetDisplayBounds(display, &screen) != 0) screen = SDL_Rect{0, 0, width, height};
    if (forGl && !displayServer().monitors().empty())
        if (SDL_Window* window = SDL_CreateWindow("Mireval 2", screen.x, screen.y, screen.w, screen.h,
                                                  sdlFlags | SDL_WINDOW_OPENGL))
            return window;
    return SDL_CreateWindow("Mireval 2", screen.x, screen.y, screen.w, screen.h, sdlFlags);
}

}  // namespace

std::unique_ptr<MonitorWindow> MonitorWindow::open(const CoveredMonitor& covered, bool takesInput, bool forGl,
                                                   Uint32 sdlFlags, int width, int height) {
    DisplayServer& server = displayServer();
    SDL_Window* window = nullptr;
    const NativeWindow native = server.createWindow(covered.monitor, takesInput);
    if (native) {
        window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(native));
        if (!window) {
            server.destroyWindow(native);
            return nullptr;
        }
        server.adopt(window, native);
    } else {
        window = sdlMadeWindow(covered.monitor, takesInput, forGl, sdlFlags, width, height);
    }
    if (!window) return nullptr;
    std::unique_ptr<MonitorWindow> opened(new MonitorWindow(covered, window, native));
    if (covered.role == MonitorRole::black && !opened->blacken(width, height)) return nullptr;
    return opened;
}

std::unique_ptr<MonitorWindow> MonitorWindow::adoptGiven(const CoveredMonitor& covered, NativeWindow given,
                                                         bool forGl) {
    const void* native = reinterpret_cast<const void*>(given);
    SDL_Window* window = nullptr;
    if (forGl) {
        SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
        window = SDL_CreateWindowFrom(native);
        SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "0");
    }
    // Without a GL library the window still takes the software paths.
    if (!window) window = SDL_CreateWindowFrom(native);
    if (!window) return nullptr;
    displayServer().adoptGiven(window, given);
    return std::unique_ptr<MonitorWindow>(new MonitorWindow(covered, window, 0));
}

MonitorWindow::~MonitorWindow() {
    presenter_.reset();
    pointer_.reset();
    black_.reset();
    DisplayServer& server = displayServer();
    // Once the server has gone, SDL would wait for it for ever to take its
    // window down; the process ends soon.
    if (server.connectionLost()) return;
    SDL_DestroyWindow(window_);
    server.destroyWindow(native_);
}

bool MonitorWindow::makePresenter(const PresenterMaker& maker) {
    presenter_ = maker(window_);
    return presenter_ != nullptr;
}

void MonitorWindow::place(const Monitor& monitor) {
    covered_.monitor = monitor;
    displayServer().placeWindow(native_, monitor);
}

bool MonitorWindow::blacken(int width, int height) {
    pointer_ = std::make_unique<ModeMapping>(window_, width, height);
    black_ = displayServer().framebufferOf(window_);
    if (!black_) return true;
    const FramebufferMemory memory = black_->acquire();
    if (!memory.target.pixels) return false;
    for (int y = 0; y < memory.target.height; ++y)
        std::memset(memory.target.pixels + static_cast<ptrdiff_t>(y) * memory.target.pitch, 0,
                    static_cast<size_t>(memory.target.width) * 4);
    black_->send(nullptr);
    return true;
}

}  // namespace platform::desktop
