// The session bus, as SDL would reach it.
//
// libdbus, asked for the session bus with DBUS_SESSION_BUS_ADDRESS unset
// (or empty) and no socket at $XDG_RUNTIME_DIR/bus, autolaunches one
// through dbus-launch where dbus-x11 is installed: a dbus-daemon that
// outlives the program until the X server ends, and a helper window on
// that server, which other clients (a daemon that counts windows) see. SDL
// asks for it on its first start of any subsystem and, once that has
// failed, never again in the process; nothing SDL does for this host needs
// the bus (it would inhibit the screen saver over it, which this host never
// lets it do, and reach input methods, which the saver has no use for).
//
// WithoutBusAutolaunch, for as long as it lives, points the process's
// DBUS_SESSION_BUS_ADDRESS at an address that fails at once, where libdbus
// would otherwise autolaunch; an address given, or a bus at
// $XDG_RUNTIME_DIR/bus, is left alone, and SDL reaches that bus as before.
// The variable is put back as it was when it goes, so the children the
// program starts later (xdg-open for a link, SDL's zenity for a message
// box) find the user's session bus as they would have. The system bus
// (the login manager's sleep notice) is not touched.
//
// Contract: main thread, around SDL_Init / SDL_InitSubSystem, while no
// other thread reads or changes the environment.
#pragma once

#include <optional>
#include <string>

namespace platform::desktop {

class WithoutBusAutolaunch {
public:
    WithoutBusAutolaunch();
    ~WithoutBusAutolaunch();
    WithoutBusAutolaunch(const WithoutBusAutolaunch&) = delete;
    WithoutBusAutolaunch& operator=(const WithoutBusAutolaunch&) = delete;

private:
    bool pointedAway_ = false;
    std::optional<std::string> before_;  // the variable's value, when set (empty)
};

}  // namespace platform::desktop
