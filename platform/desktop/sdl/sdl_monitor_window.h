// One monitor's window: made by the display server over the monitor and
// adopted by SDL, or, where the display server makes no windows (SDL's
// offscreen or dummy driver, a Wayland compositor), made by SDL full screen
// on the SDL display at the monitor's place (the input's window on SDL's
// first display where none is there); or a window another program gave,
// adopted as it is and never destroyed. A picture monitor's window has a
// presenter; a black one has only a mapping of the pointer into the mode's
// units (mode_mapping.h), as the others have, and its black is the
// window's own background, or, where the display server draws windows
// only from buffers (a compositor), its own framebuffer filled black once.
//
// Contract: main thread, while the display server lives. The presenter is
// made by the caller's maker (the display's chosen path) and goes before
// the window; the window goes before the display server's window.
#pragma once

#include <SDL2/SDL_stdinc.h>

#include <functional>
#include <memory>

#include "desktop/sdl/mode_mapping.h"
#include "desktop/sdl/sdl_presenter.h"
#include "desktop/server/window_framebuffer.h"
#include "desktop/server/display_server.h"

struct SDL_Window;

namespace platform::desktop {

class MonitorWindow {
public:
    using PresenterMaker = std::function<std::unique_ptr<Presenter>(SDL_Window*)>;

    // Null when no window or no presenter could be made. `takesInput`: the
    // window the program's input goes to, the only one given the focus.
    // `forGl`: SDL's GL renderer may be made on a window SDL makes, so it
    // is made for GL from the start.
    static std::unique_ptr<MonitorWindow> open(const CoveredMonitor& covered, bool takesInput, bool forGl,
                                               Uint32 sdlFlags, int width, int height);
    // The given window (display_server.h's watchGivenWindow()), covering
    // `covered`; null when SDL cannot take it. `forGl`: SDL's GL renderer
    // may be made on it, so SDL takes it as a GL window at once; otherwise
    // the renderer would have SDL make the window anew and show it, which
    // gives it the keyboard focus where no window manager runs.
    static std::unique_ptr<MonitorWindow> adoptGiven(const CoveredMonitor& covered, NativeWindow given, bool forGl);
    ~MonitorWindow();
    MonitorWindow(const MonitorWindow&) = delete;
    MonitorWindow& operator=(const MonitorWindow&) = delete;

    // Makes the presenter of a picture monitor; false when it cannot be made.
    bool makePresenter(const PresenterMaker& maker);
    // Moves and resizes the window onto another place of the same role.
    void place(const Monitor& monitor);

    SDL_Window* window() const { return window_; }
    const CoveredMonitor& covered() const { return covered_; }
    Presenter* presenter() const { return presenter_.get(); }

private:
    MonitorWindow(const CoveredMonitor& covered, SDL_Window* window, NativeWindow native)
        : covered_(covered), window_(window), native_(native) {}
    bool blacken(int width, int height);

    CoveredMonitor covered_;
    SDL_Window* window_;
    NativeWindow native_;  // 0 for a window SDL made or one given
    std::unique_ptr<Presenter> presenter_;
    // A black monitor's.
    std::unique_ptr<ModeMapping> pointer_;
    std::unique_ptr<WindowFramebuffer> black_;
};

}  // namespace platform::desktop
