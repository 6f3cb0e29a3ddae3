/*
 * Claims one X screen's session and the server's saver window on a connection of its own, then
 * turns the server's saver notifications into start and end events. open() builds the watch step
 * by step, and a step that fails destroys the partly built object, whose destructor releases what
 * had been taken. Only a watch that passed both claims reaches the caller, who then repeats
 * wait().
 */
#include "desktop/x11/x11_idle_watch.h"
#include "desktop/x11/x11_request_errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <poll.h>

#include <cstdlib>

namespace platform::desktop {

namespace {

class X11IdleWatch final : public IdleWatch {
public:
    X11IdleWatch(Display* display, int eventBase) : display_(display), eventBase_(eventBase) {
        screen_ = DefaultScreen(display_);
        root_ = RootWindow(display_, screen_);
    }
    // open() also drops a watch that got only partway, so each claim is undone only if it was
    // made. The connection closes last because the other two calls need it.
    ~X11IdleWatch() override {
        if (saverSet_) XScreenSaverUnsetAttributes(display_, root_);
        if (owner_) XDestroyWindow(display_, owner_);
        XCloseDisplay(display_);
    }

    // The selection that marks this session's watch.
    bool takeSession() {
        // The screen number is part of the name, so screen 0 and screen 1 of one server can each
        // have a watch.
        const std::string name = "_MIREVAL2_IDLE_STARTER_S" + std::to_string(screen_);
        const Atom selection = XInternAtom(display_, name.c_str(), False);
        if (XGetSelectionOwner(display_, selection) != None) return false;
        // A selection needs a window as its owner. This one is never mapped, and destroying it
        // gives the selection up.
        owner_ = XCreateSimpleWindow(display_, root_, 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display_, selection, owner_, CurrentTime);
        // Setting an owner reports no result, so the server is asked again and the session counts
        // as taken only if it names this window.
        return XGetSelectionOwner(display_, selection) == owner_;
    }

    // The invisible window the server maps in place of blanking; refused
    // when another client already set the server's saver window.
    bool registerSaverWindow() {
        XSetWindowAttributes attributes{};
        // The refusal comes as an asynchronous X error, which the batch turns into a plain false;
        // the destructor then knows there is nothing to unset.
        saverSet_ = serverTakes(display_, [&] {
            XScreenSaverSetAttributes(display_, root_, 0, 0, DisplayWidth(display_, screen_),
                                      DisplayHeight(display_, screen_), 0, CopyFromParent, InputOnly,
                                      CopyFromParent, 0, &attributes);
        });
        if (saverSet_) XScreenSaverSelectInput(display_, root_, ScreenSaverNotifyMask);
        XFlush(display_);
        return saverSet_;
    }

    Event wait(int milliseconds) override {
        // Events that Xlib has already read no longer show on the socket, so its queue is checked
        // before poll; otherwise one could sit there for the whole wait.
        if (!XPending(display_)) {
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            if (poll(&connection, 1, milliseconds) <= 0) return Event::Nothing;
        }
        // Leaves at the first start or end and keeps the rest queued: with a start and an end
        // waiting, this call returns IdleStarted and the next IdleEnded. Other events and saver
        // states are dropped.
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != eventBase_ + ScreenSaverNotify) continue;
            const auto& notice = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
            if (notice.state == ScreenSaverOn) return Event::IdleStarted;
            if (notice.state == ScreenSaverOff) return Event::IdleEnded;
        }
        return Event::Nothing;
    }

    int timeout() override {
        int timeout, interval, blanking, exposures;
        XGetScreenSaver(display_, &timeout, &interval, &blanking, &exposures);
        return timeout;
    }

private:
    Display* display_;
    int eventBase_;
    int screen_ = 0;
    Window root_ = None;
    Window owner_ = None;
    bool saverSet_ = false;
};

}  // namespace

std::unique_ptr<IdleWatch> IdleWatch::open(Opened& result) {
    const char* name = std::getenv("DISPLAY");
    Display* display = name && *name ? XOpenDisplay(nullptr) : nullptr;
    if (!display) {
        result = Opened::NoDisplay;
        return nullptr;
    }
    int eventBase = 0, errorBase = 0;
    // No watch owns the connection yet, so this path closes it by hand; the later failures leave
    // that to the destructor.
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        XCloseDisplay(display);
        result = Opened::NoExtension;
        return nullptr;
    }
    auto watch = std::make_unique<X11IdleWatch>(display, eventBase);
    if (!watch->takeSession()) {
        result = Opened::AlreadyWatched;
        return nullptr;
    }
    if (!watch->registerSaverWindow()) {
        result = Opened::SaverTaken;
        return nullptr;
    }
    result = Opened::Yes;
    return watch;
}

std::string describe(IdleWatch::Opened result) {
    switch (result) {
        case IdleWatch::Opened::Yes:
            return "the X server's idle time is watched";
        case IdleWatch::Opened::NoDisplay:
            return "no X display to watch ($DISPLAY unset or not reachable)";
        case IdleWatch::Opened::NoExtension:
            return "the X server has no MIT-SCREEN-SAVER extension";
        case IdleWatch::Opened::AlreadyWatched:
            return "another idle starter already watches this X session";
        case IdleWatch::Opened::SaverTaken:
            return "another program already holds the X server's screen-saver window";
    }
    return "unknown";
}

}  // namespace platform::desktop
