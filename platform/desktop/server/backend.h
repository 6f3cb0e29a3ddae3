// The backend table: one row per display server the desktop host can work
// with (an X server, a Wayland compositor), in the order the session is
// claimed: what the server is called, whether this session is its own, and
// what it opens (the display server, display_server.h; the settings server,
// settings/settings_server.h; the idle watch, idle_watch.h). A server left
// out of the build (MIREVAL_X11, MIREVAL_WAYLAND) has no row.
//
// Two choices are made from it:
// - The display server: the row named as SDL's video driver, since SDL's
//   windows live on the server SDL opened (display_server.h).
// - The session's own server, for its screen-saver settings and its idle
//   time: the first row whose isSession() answers yes. A Wayland session
//   comes before X: DISPLAY may be set there as well (an X compatibility
//   server), but X's idle counter and saver timeout do not see the
//   session's input.
//
// A row's entry may be null where the server has none of that kind (a
// compositor holds no saver settings: the machine's file keeps them all).
// Each server's entries live in its own folder and are declared here.
//
// Contract: as the seams' own (main thread for the display server; the
// settings server under the desktop system settings' lock; the idle watch
// on one thread).
#pragma once

#include <memory>
#include <span>

#include "desktop/server/display_server.h"
#include "desktop/server/idle_watch.h"
#include "desktop/settings/settings_server.h"

namespace platform::desktop {

struct Backend {
    const char* name;  // as SDL names its video driver
    // Whether this process runs in the server's own session.
    bool (*isSession)();
    // Makes ready what must be in place before any connection opens.
    void (*prepare)();
    // Null when this server is not reachable.
    std::unique_ptr<DisplayServer> (*openDisplay)();
    std::unique_ptr<SettingsServer> (*openSettings)();
    OpenedIdleWatch (*openIdleWatch)();
};

// The host's table, in the order the session is claimed.
std::span<const Backend> backends();

// The row of `table` named `videoDriver` (case aside); null for none.
const Backend* chooseDisplayServer(std::span<const Backend> table, const char* videoDriver);
// The chosen row's display server opened, else NoDisplayServer. Never null.
std::unique_ptr<DisplayServer> openDisplayServer(std::span<const Backend> table, const char* videoDriver);

// The first row of `table` whose session this is; null for none.
const Backend* sessionBackend(std::span<const Backend> table);
// The session's settings server; null when it has none or it does not open.
std::unique_ptr<SettingsServer> openSessionSettings(std::span<const Backend> table);
// The session's idle watch; without a session of any row's, a notice why.
OpenedIdleWatch openSessionIdleWatch(std::span<const Backend> table);

// --- The rows' entries ----------------------------------------------------
// X (x11/): the session is X's where $DISPLAY is set. Its settings are the
// server's saver timeout and, where it has DPMS, the monitors' power-off
// flag and timeout; its watch is the screen-saver extension's.
bool isX11Session();
void prepareX11DisplayServer();
std::unique_ptr<DisplayServer> openX11DisplayServer();
std::unique_ptr<SettingsServer> openX11SaverSettings();
OpenedIdleWatch openX11IdleWatch();
// Wayland (wayland/): the session is Wayland's where WAYLAND_DISPLAY is
// set, or XDG_SESSION_TYPE=wayland. The display server lists the
// compositor's outputs, SDL makes the windows; the watch is the
// compositor's idle protocol.
bool isWaylandSession();
void prepareWaylandDisplayServer();
std::unique_ptr<DisplayServer> openWaylandDisplayServer();
OpenedIdleWatch openWaylandIdleWatch();

}  // namespace platform::desktop
