// The display-server seam: what the desktop host asks of the server that
// shows its windows (the X server, or a Wayland compositor), so that SDL's
// side of the host knows no server's own interface.
//
// It answers the monitors of the screen the program opened and tells when
// they changed; it makes the windows that cover them (SDL adopts each, see
// adopt()); it says whether the connection was lost, whether a window
// manager runs, whether direct rendering is offered, and the monitors'
// power state. The server's screen-saver settings are its settings
// server's (settings/settings_server.h), its idle time its idle watch's
// (idle_watch.h).
//
// One server is chosen from the backend table (backend.h): the row named as
// SDL's video driver. Where none is (SDL's offscreen or dummy
// driver, no video at all) the host has NoDisplayServer: no monitors, no
// windows of its own, nothing ever lost, no window manager, no direct
// rendering, no power changes; the display then lets SDL make one window.
// The Wayland row's server lists the compositor's outputs but makes no windows
// (createWindow answers 0): SDL makes one on each monitor's display, and
// the server gives those windows the shared-memory framebuffers SDL's
// Wayland driver lacks.
//
// A window another program gave (launch/given_window.h) is drawn into in
// place of windows of the host's own: the server watches it and tells when
// it went; a server that cannot (the default) has no such window.
//
// Contract: every call on the main thread, the one that runs SDL's video.
// prepareDisplayServers() before SDL's video starts (a loss of SDL's own
// connection must already be heard); openDisplayServer() once SDL's video
// is up; the server lives until SDL's video is shut down, and outlives
// every window it made. connectionLost() may be asked from any thread.
// prepareWait() and endWait() pair up around one poll().
#pragma once

#include <poll.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/server/window_framebuffer.h"
#include "desktop/server/monitor_layout.h"

struct SDL_Window;

namespace platform::desktop {

// A window of the display server, by its own id; 0 is none.
using NativeWindow = uintptr_t;

class DisplayServer {
public:
    virtual ~DisplayServer() = default;

    // The monitors of the screen, as the server lists them now.
    virtual std::vector<Monitor> monitors() = 0;
    // True when the monitors or the screen's size may have changed since
    // the last call; takes in what the server sent without waiting for it.
    // Cheap enough for every events pump.
    virtual bool layoutChanged() = 0;

    // A window over `monitor`, black until drawn, mapped and shown on top;
    // only a window made with `takesFocus` is ever given the keyboard
    // focus. 0 when the server cannot make one.
    virtual NativeWindow createWindow(const Monitor& monitor, bool takesFocus) = 0;
    // Moves and resizes a window of createWindow() onto `monitor`.
    virtual void placeWindow(NativeWindow window, const Monitor& monitor) = 0;
    // After SDL_CreateWindowFrom() on a window of createWindow(): SDL's own
    // connection hears its input and outlives the server's loss.
    virtual void adopt(SDL_Window* window, NativeWindow native) = 0;
    // Destroys a window of createWindow(), after SDL has let go of it.
    virtual void destroyWindow(NativeWindow window) = 0;
    // The server's own framebuffer for the CPU path's pixels on an SDL
    // window, where SDL's video driver has none (server/window_framebuffer.h);
    // null by default: SDL's window surface serves. Goes before the window.
    virtual std::unique_ptr<WindowFramebuffer> framebufferOf(SDL_Window*) { return nullptr; }

    // The connection went (a logout): the host ends the program and makes
    // no further call that would wait for the server.
    virtual bool connectionLost() const = 0;
    virtual bool windowManagerRunning() = 0;
    // Whether the server tells where the pointer is before it enters one of
    // the program's windows (SDL's global mouse state); a compositor does not.
    virtual bool tellsPointerPlace() const { return true; }
    // Whether the server can give this process hardware rendering at all;
    // nothing when it cannot tell.
    virtual std::optional<bool> offersDirectRendering() = 0;
    // The SC_MONITORPOWER parameter of a change of the monitors' power
    // (1 low power, 2 off, -1 on again), or nothing; asks the server at most
    // every 500 ms.
    virtual std::optional<long> monitorPower() = 0;

    // The given window's size, as a monitor at (0, 0); from then on the
    // server hears of its end. Nothing when the server has no such window,
    // or one that cannot be drawn into (an input-only one).
    virtual std::optional<Monitor> watchGivenWindow(NativeWindow) { return std::nullopt; }
    // After SDL_CreateWindowFrom() on the given window: SDL hears its size
    // changes and exposures, and none of its input.
    virtual void adoptGiven(SDL_Window*, NativeWindow) {}
    // The given window was destroyed, or the server refused a drawing into
    // it as into a window that is gone.
    virtual bool givenWindowLost() { return false; }

    // Before the host's wait, after a pump: adds the connections whose input
    // should end the wait (SDL's, through `window` when there is one, and
    // the server's own), each made ready for poll(). False, with nothing
    // added and nothing left to end, when input has come in already and the
    // host should pump at once. After a true answer, endWait() follows the
    // poll, whatever it gave. The default has nothing to wait for.
    virtual bool prepareWait(SDL_Window* window, std::vector<pollfd>& waits) { return true; }
    virtual void endWait() {}
};

// The host's choice from its backend table (backend.h): the row named as
// SDL's video driver opened, else NoDisplayServer. Never null.
void prepareDisplayServers();
std::unique_ptr<DisplayServer> openDisplayServer(const char* videoDriver);

class NoDisplayServer : public DisplayServer {
public:
    std::vector<Monitor> monitors() override { return {}; }
    bool layoutChanged() override { return false; }
    NativeWindow createWindow(const Monitor&, bool) override { return 0; }
    void placeWindow(NativeWindow, const Monitor&) override {}
    void adopt(SDL_Window*, NativeWindow) override {}
    void destroyWindow(NativeWindow) override {}
    bool connectionLost() const override { return false; }
    bool windowManagerRunning() override { return false; }
    std::optional<bool> offersDirectRendering() override { return std::nullopt; }
    std::optional<long> monitorPower() override { return std::nullopt; }
};

}  // namespace platform::desktop
