/*
 * Watches for idle time over a Wayland connection of its own. open connects, takes the session's
 * lock, collects the globals in one roundtrip and settles on a protocol; arm then asks the
 * compositor for a notice. The listener callbacks do no more than write the latest event into
 * Globals::pending, and wait reads the connection and hands that event out. Globals is the shared
 * state between them, and both arm and wait rely on the seat and protocol object that a successful
 * open leaves there.
 */
#include "desktop/wayland/wayland_idle_watch.h"

#include <wayland-client.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "desktop/server/backend.h"
#include "desktop/wayland/wayland_dispatch.h"
#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

namespace platform::desktop {

// Owns the connection and the proxies made on it. The listeners get its address as their data, so
// it stays at one place on the heap for as long as the watch lives.
struct WaylandIdleWatch::Globals {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    ext_idle_notifier_v1* notifier = nullptr;
    org_kde_kwin_idle* kdeIdle = nullptr;
    ext_idle_notification_v1* notification = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout = nullptr;
    std::vector<std::string_view> names;  // the protocol choice's input
    // A single slot, not a queue: when idling starts and ends within one read, the later event
    // overwrites the earlier and wait reports IdleEnded alone.
    Event pending = Event::Nothing;

    // Proxies go before the connection they belong to, and the notices before the objects that
    // made them. The null checks matter because open can give up at several stages: with
    // AlreadyWatched, for one, just the display is set.
    ~Globals() {
        if (notification) ext_idle_notification_v1_destroy(notification);
        if (kdeTimeout) org_kde_kwin_idle_timeout_release(kdeTimeout);
        if (notifier) ext_idle_notifier_v1_destroy(notifier);
        if (kdeIdle) org_kde_kwin_idle_destroy(kdeIdle);
        if (seat) wl_seat_destroy(seat);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }
};

namespace {

using Globals = WaylandIdleWatch::Globals;

// The names the choice knows, kept as views of literals that outlive it.
constexpr std::string_view knownNames[] = {"wl_seat", "ext_idle_notifier_v1", "org_kde_kwin_idle"};

// Runs during open's roundtrip. A second seat adds its name to the list again but is not bound.
// Objects are bound at version 1, which the compositor always offers at least, and it then sends
// them no events from later versions.
void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    const std::string_view offered = interface;
    for (std::string_view known : knownNames)
        if (offered == known) globals->names.push_back(known);
    // The first seat's input is the one that counts.
    if (offered == wl_seat_interface.name && !globals->seat)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (offered == ext_idle_notifier_v1_interface.name && !globals->notifier)
        globals->notifier =
            static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (offered == org_kde_kwin_idle_interface.name && !globals->kdeIdle)
        globals->kdeIdle =
            static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
}

// Has to exist even though it does nothing: libwayland aborts the program when an event arrives
// whose listener entry is null.
void withdrawn(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {&announced, &withdrawn};

// The callbacks run inside a dispatch, so they leave a note for wait rather than act themselves.
void idled(void* data, ext_idle_notification_v1*) { static_cast<Globals*>(data)->pending = WaylandIdleWatch::Event::IdleStarted; }
void resumed(void* data, ext_idle_notification_v1*) { static_cast<Globals*>(data)->pending = WaylandIdleWatch::Event::IdleEnded; }
const ext_idle_notification_v1_listener extListener = {&idled, &resumed};

void kdeIdled(void* data, org_kde_kwin_idle_timeout*) { static_cast<Globals*>(data)->pending = WaylandIdleWatch::Event::IdleStarted; }
void kdeResumed(void* data, org_kde_kwin_idle_timeout*) { static_cast<Globals*>(data)->pending = WaylandIdleWatch::Event::IdleEnded; }
const org_kde_kwin_idle_timeout_listener kdeListener = {&kdeIdled, &kdeResumed};

// The lock's name: the compositor's socket, which may be a path of its own.
std::string sessionLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    // Unset and empty both give wayland-0, the name libwayland falls back on when the variable is
    // unset.
    std::string name = socket && *socket ? socket : "wayland-0";
    // A socket given as a path has to become one file name: /run/user/1000/wayland-1 turns into
    // _run_user_1000_wayland-1. Left as it was, its slashes would point into directories that need
    // not exist.
    for (char& c : name)
        if (c == '/') c = '_';
    return std::string(runtime && *runtime ? runtime : "/tmp") + "/mireval2-idle-starter-" + name;
}

}  // namespace

WaylandIdleWatch::WaylandIdleWatch(std::unique_ptr<FileLock> session)
    : session_(std::move(session)), globals_(std::make_unique<Globals>()) {}

// Defined here because Globals is a complete type in this file, not in the header. Members go in
// reverse order of declaration, so the connection in globals_ closes before session_ gives up the
// lock object.
WaylandIdleWatch::~WaylandIdleWatch() = default;

// Sets both out parameters on every path; `protocol` stays none unless the globals were read. The
// connection is tried before the lock, so without a compositor no lock file is touched.
std::unique_ptr<WaylandIdleWatch> WaylandIdleWatch::open(Opened& result, IdleProtocol& protocol) {
    protocol = IdleProtocol::none;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        result = Opened::NoCompositor;
        return nullptr;
    }
    auto session = std::make_unique<FileLock>(sessionLockPath(), FileLock::Wait::No);
    // The constructor is private, which std::make_unique cannot call.
    std::unique_ptr<WaylandIdleWatch> watch(new WaylandIdleWatch(std::move(session)));
    // From here the watch owns the connection, so the early returns below need no cleanup of their
    // own.
    watch->globals_->display = display;
    if (!watch->session_->held()) {
        result = Opened::AlreadyWatched;
        return nullptr;
    }
    Globals& globals = *watch->globals_;
    globals.registry = wl_display_get_registry(display);
    wl_registry_add_listener(globals.registry, &registryListener, &globals);
    // One roundtrip is enough: the compositor announces its present globals before it answers, and
    // announced binds them as they come.
    if (wl_display_roundtrip(display) < 0) {
        result = Opened::NoCompositor;
        return nullptr;
    }
    protocol = chooseIdleProtocol(globals.names);
    result = protocol == IdleProtocol::none ? Opened::NoProtocol : Opened::Yes;
    // arm goes by which object is set, not by `protocol`. With the ext protocol chosen, the KDE
    // object would stay bound without use.
    if (protocol == IdleProtocol::extIdleNotify && globals.kdeIdle) {
        org_kde_kwin_idle_destroy(globals.kdeIdle);
        globals.kdeIdle = nullptr;
    }
    // On NoProtocol the watch is destroyed on return, and its connection and FileLock with it.
    return result == Opened::Yes ? std::move(watch) : nullptr;
}

// Clearing `pending` as well keeps an event of the old timeout from being reported as one of the
// new. Events still queued for a destroyed proxy are dropped by libwayland.
void WaylandIdleWatch::dropNotice() {
    if (globals_->notification) ext_idle_notification_v1_destroy(globals_->notification);
    if (globals_->kdeTimeout) org_kde_kwin_idle_timeout_release(globals_->kdeTimeout);
    globals_->notification = nullptr;
    globals_->kdeTimeout = nullptr;
    globals_->pending = Event::Nothing;
}

// Replaces the running notice by one with the new timeout. Asking again for the same timeout
// returns early, so the compositor's count is not started over.
void WaylandIdleWatch::arm(int seconds) {
    // arm(0) thus asks for 1000 ms. As seconds_ starts at 0 and a clamped value is at least 1, the
    // first call always gets past the comparison below.
    if (seconds < 1) seconds = 1;
    if (seconds == seconds_) return;
    dropNotice();
    seconds_ = seconds;
    const uint32_t milliseconds = static_cast<uint32_t>(seconds) * 1000u;
    if (globals_->notifier) {
        globals_->notification =
            ext_idle_notifier_v1_get_idle_notification(globals_->notifier, milliseconds, globals_->seat);
        ext_idle_notification_v1_add_listener(globals_->notification, &extListener, globals_.get());
    } else {
        globals_->kdeTimeout = org_kde_kwin_idle_get_idle_timeout(globals_->kdeIdle, globals_->seat, milliseconds);
        org_kde_kwin_idle_timeout_add_listener(globals_->kdeTimeout, &kdeListener, globals_.get());
    }
    // Requests wait in a client-side buffer; without the flush the compositor would not hear of
    // the notice until something else sent it.
    wl_display_flush(globals_->display);
}

// Gives back one event, Nothing when none came in time, or Lost when the connection is broken.
WaylandIdleWatch::Event WaylandIdleWatch::wait(int milliseconds) {
    wl_display* display = globals_->display;
    // Events already queued are dispatched first, so that they can set `pending` before the
    // waiting time is chosen. With IdleStarted queued, wait(500) reads with a timeout of 0 and
    // returns at once.
    if (wl_display_get_error(display) || wl_display_dispatch_pending(display) < 0) return Event::Lost;
    // An event already heard is not kept waiting.
    if (!dispatchWithin(display, globals_->pending == Event::Nothing ? milliseconds : 0)) return Event::Lost;
    const Event event = globals_->pending;
    // Emptied as it is taken, so that one event is reported once.
    globals_->pending = Event::Nothing;
    return event;
}

std::string describe(WaylandIdleWatch::Opened result) {
    switch (result) {
        case WaylandIdleWatch::Opened::Yes:
            return "the compositor's idle time is watched";
        case WaylandIdleWatch::Opened::NoCompositor:
            return "this is a Wayland session, but its compositor cannot be reached ($WAYLAND_DISPLAY unset or wrong)";
        case WaylandIdleWatch::Opened::NoProtocol:
            return "this Wayland session's compositor offers no idle protocol (neither ext-idle-notify-v1 nor "
                   "org_kde_kwin_idle, with a seat), so the screen saver cannot start by itself here";
        case WaylandIdleWatch::Opened::AlreadyWatched:
            return "another idle starter already watches this Wayland session";
    }
    // Reached just for a value outside the enum, since each named one returns above.
    return "unknown";
}

// `result` and `protocol` may start uninitialised because open sets both on each path. The notice
// names the protocol on success and otherwise gives the reason for failing.
OpenedIdleWatch openWaylandIdleWatch() {
    WaylandIdleWatch::Opened result;
    IdleProtocol protocol;
    OpenedIdleWatch opened;
    opened.watch = WaylandIdleWatch::open(result, protocol);
    opened.alreadyWatched = result == WaylandIdleWatch::Opened::AlreadyWatched;
    opened.notice = opened.watch ? std::string("Wayland session, idle protocol ") + idleProtocolName(protocol)
                                 : describe(result);
    return opened;
}

}  // namespace platform::desktop
