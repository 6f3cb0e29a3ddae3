// The X server as the desktop host's display server (server/display_server.h).
//
// A connection of its own to $DISPLAY (so DISPLAY=:N.S is screen S): it
// reads the monitors of that screen (x11_monitors.h) and hears their
// changes: RandR's screen-change and notify events, and the root window's
// ConfigureNotify, which is all that `xrandr --setmonitor` and
// `--delmonitor` send. The windows over the monitors are made on it, at
// their monitors' places on the right screen (SDL puts its own windows on
// the server's first screen whatever the default), with a black background
// so that nothing of the desktop shows before the first picture, and the
// keyboard focus only for the one that takes the input. SDL adopts each;
// its own connection is then made to hear the window's input, which SDL
// does not select on a window it did not make.
//
// A window another program gave is watched on this connection for its
// destruction (StructureNotify), and through the error handler of
// x11_given_window_errors.h for a drawing refused once it is gone; SDL's
// connection is made to hear its size changes and exposures only, so that
// the daemon that owns it keeps its input.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <utility>

#include "desktop/server/backend.h"
#include "desktop/x11/dpms_monitor_power.h"
#include "desktop/x11/x11_connection_loss.h"
#include "desktop/x11/x11_direct_rendering.h"
#include "desktop/x11/x11_given_window_errors.h"
#include "desktop/x11/x11_monitors.h"
#include "desktop/x11/x11_request_errors.h"
#include "desktop/x11/x11_window_manager.h"

namespace platform::desktop {

namespace {

// What SDL selects on the windows it makes.
constexpr long sdlInputMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                              PointerMotionMask | EnterWindowMask | LeaveWindowMask | ExposureMask |
                              StructureNotifyMask | FocusChangeMask | PropertyChangeMask | KeymapStateMask;
// What SDL hears of a window another program gave: its size and its
// exposures, no input.
constexpr long givenWindowMask = StructureNotifyMask | ExposureMask;

class X11DisplayServer : public DisplayServer {
public:
    explicit X11DisplayServer(Display* display)
        : display_(display), screen_(DefaultScreen(display)), root_(RootWindow(display, screen_)),
          sources_(monitorSourcesOf(display)) {
        keepRunningOnLoss(display_);
        int error = 0;
        if (XRRQueryExtension(display_, &randrEvent_, &error))
            XRRSelectInput(display_, root_, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask |
                                                RROutputChangeNotifyMask);
        else
            randrEvent_ = -1;
        XSelectInput(display_, root_, StructureNotifyMask);
        XFlush(display_);
    }

    ~X11DisplayServer() override {
        if (!connectionLost()) XCloseDisplay(display_);
    }

    std::vector<Monitor> monitors() override {
        if (connectionLost()) return {};
        return readMonitors(display_, screen_, sources_);
    }

    bool layoutChanged() override {
        takeEvents();
        return std::exchange(layoutChanged_, false);
    }

    NativeWindow createWindow(const Monitor& monitor, bool takesFocus) override {
        if (connectionLost()) return 0;
        XSetWindowAttributes attributes{};
        attributes.background_pixel = BlackPixel(display_, screen_);
        const Window window =
            XCreateWindow(display_, root_, monitor.x, monitor.y, static_cast<unsigned>(monitor.width),
                          static_cast<unsigned>(monitor.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel, &attributes);
        if (!window) return 0;
        describe(window, monitor, takesFocus);
        XMapRaised(display_, window);
        XSync(display_, False);
        return window;
    }

    void placeWindow(NativeWindow window, const Monitor& monitor) override {
        if (connectionLost() || !window) return;
        XMoveResizeWindow(display_, window, monitor.x, monitor.y, static_cast<unsigned>(monitor.width),
                          static_cast<unsigned>(monitor.height));
        XFlush(display_);
    }

    void adopt(SDL_Window* window, NativeWindow native) override { selectOnSdlConnection(window, native, sdlInputMask); }

    void destroyWindow(NativeWindow window) override {
        if (connectionLost() || !window) return;
        XDestroyWindow(display_, window);
        XFlush(display_);
    }

    bool connectionLost() const override { return platform::desktop::connectionLost(); }

    bool windowManagerRunning() override {
        if (!windowManager_) windowManager_ = platform::desktop::windowManagerRunning();
        return *windowManager_;
    }

    std::optional<bool> offersDirectRendering() override {
        return !connectionLost() && serverOffersDirectRendering(display_);
    }

    std::optional<long> monitorPower() override { return power_.poll(); }

    std::optional<Monitor> watchGivenWindow(NativeWindow window) override {
        if (connectionLost() || !window) return std::nullopt;
        XWindowAttributes attributes{};
        Status known = 0;
        if (!serverTakes(display_, [&] {
                known = XGetWindowAttributes(display_, window, &attributes);
                XSelectInput(display_, window, StructureNotifyMask);
            }) || !known || attributes.c_class == InputOnly)  // nothing can be drawn into that
            return std::nullopt;
        given_ = window;
        catchGivenWindowErrors(window);
        return Monitor{"given window", 0, 0, attributes.width, attributes.height, true};
    }

    void adoptGiven(SDL_Window* window, NativeWindow native) override {
        selectOnSdlConnection(window, native, givenWindowMask);
    }

    bool givenWindowLost() override {
        takeEvents();
        return givenGone_ || givenWindowRefused();
    }

    // XPending sends what waits and takes in what came: what Xlib holds
    // already shows on no socket. Our own events become their flags here.
    bool prepareWait(SDL_Window* window, std::vector<pollfd>& waits) override {
        if (connectionLost()) return true;
        takeEvents();
        if (Display* sdl = sdlConnection(window)) {
            if (XPending(sdl) > 0) return false;
            waits.push_back({ConnectionNumber(sdl), POLLIN, 0});
        }
        waits.push_back({ConnectionNumber(display_), POLLIN, 0});
        return true;
    }

private:
    // SDL's own connection hears `mask` on a window it adopted, and keeps
    // the process running if that connection is lost.
    static void selectOnSdlConnection(SDL_Window* window, NativeWindow native, long mask) {
        Display* sdl = sdlConnection(window);
        if (!sdl) return;
        keepRunningOnLoss(sdl);
        XSelectInput(sdl, native, mask);
        XFlush(sdl);
    }

    static Display* sdlConnection(SDL_Window* window) {
        if (!window) return nullptr;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
        return info.info.x11.display;
    }

    // Takes in what the server sent without waiting for it: the layout's
    // changes and the given window's destruction.
    void takeEvents() {
        if (connectionLost()) return;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (randrEvent_ >= 0 && event.type == randrEvent_ + RRScreenChangeNotify) {
                XRRUpdateConfiguration(&event);
                layoutChanged_ = true;
            } else if (randrEvent_ >= 0 && event.type == randrEvent_ + RRNotify) {
                layoutChanged_ = true;
            } else if (event.type == ConfigureNotify && event.xconfigure.window == root_) {
                layoutChanged_ = true;
            } else if (event.type == DestroyNotify && given_ && event.xdestroywindow.window == given_) {
                givenGone_ = true;
            }
        }
    }

    // Name and class for the window list; a place the window manager keeps;
    // full screen and above the rest, as a window manager is asked before
    // the window maps.
    void describe(Window window, const Monitor& monitor, bool takesFocus) {
        XStoreName(display_, window, "Mireval 2");
        XClassHint classHint{const_cast<char*>("mireval"), const_cast<char*>("Mireval")};
        XSetClassHint(display_, window, &classHint);
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = takesFocus ? True : False;
        XSetWMHints(display_, window, &hints);
        XSizeHints size{};
        size.flags = USPosition | USSize;
        size.x = monitor.x;
        size.y = monitor.y;
        size.width = monitor.width;
        size.height = monitor.height;
        XSetWMNormalHints(display_, window, &size);
        if (!windowManagerRunning()) return;
        const Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
        const Atom wanted[] = {XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False),
                               XInternAtom(display_, "_NET_WM_STATE_ABOVE", False)};
        XChangeProperty(display_, window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(wanted), 2);
    }

    Display* display_;
    int screen_;
    Window root_;
    MonitorSources sources_;
    int randrEvent_ = -1;
    bool layoutChanged_ = false;
    Window given_ = 0;
    bool givenGone_ = false;
    std::optional<bool> windowManager_;
    MonitorPowerWatch power_;
};

}  // namespace

void prepareX11DisplayServer() { watchConnectionLoss(); }

std::unique_ptr<DisplayServer> openX11DisplayServer() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    return std::make_unique<X11DisplayServer>(display);
}

}  // namespace platform::desktop
