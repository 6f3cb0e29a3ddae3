// mireval-starter: the idle starter of the desktop host. It plays the part of
// the system that starts the screen saver: run at each desktop login (the
// setup's --autostart registers it), it runs the machine's logon, then waits
// for the X server's idle timeout and starts the screen saver that the
// machine's system.ini names, with /s.
//
//   mireval-starter [--machine DIR]   the machine folder; else $MIREVAL_MACHINE
//                                     or the default machine folder
//
// A second starter in the same X session exits at once with 0. A logon that
// finds the screen saver uninstalled removes the starter's autostart entry and
// its copy in the machine folder, and the starter exits with 0. SIGTERM,
// SIGINT or SIGHUP end it, and a screen saver it started with it.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "desktop/linux/standard_streams.h"
#include "desktop/sdl/desktop_machine.h"
#include "desktop/x11/x11_idle_watch.h"
#include "logon/logon.h"
#include "saver_launch.h"
#include "setup/autostart.h"

namespace {

using platform::desktop::IdleWatch;

constexpr int reapInterval = 250;  // ms between looks at an ended saver

volatile sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }

// Without SA_RESTART, so that the wait returns at once.
void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool isWaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (type && std::strcmp(type, "wayland") == 0) || (wayland && *wayland);
}

int usage(const char* problem) {
    std::fprintf(stderr, "mireval-starter: %s\nusage: mireval-starter [--machine DIR]\n", problem);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    platform::desktop::reopenClosedStandardStreams();
    std::string machineFolder = platform::desktop::defaultMachineFolder();
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--machine" && i + 1 < argc) machineFolder = argv[++i];
        else return usage(("unknown or incomplete option " + option).c_str());
    }
    if (isWaylandSession()) {
        std::fprintf(stderr,
                     "mireval-starter: this is a Wayland session; the idle starter runs only in an X11 session "
                     "for now, so the screen saver will not start by itself\n");
        return 1;
    }

    IdleWatch::Opened opened;
    std::unique_ptr<IdleWatch> watch = IdleWatch::open(opened);
    if (opened == IdleWatch::Opened::AlreadyWatched) {
        std::fprintf(stderr, "mireval-starter: %s\n", describe(opened).c_str());
        return 0;
    }
    if (!watch) {
        std::fprintf(stderr, "mireval-starter: cannot run: %s\n", describe(opened).c_str());
        return 1;
    }
    platform::desktop::DesktopMachine desktop(machineFolder);
    // After the machine: its host takes the signals for a saver's run.
    catchStopSignals();
    const platform::LogonReport logon = platform::runLogon();
    starter::SaverLaunch launch(machineFolder);
    if (!launch.saverInstalled()) {
        // Uninstalled: nothing to start at this or any later login.
        std::fprintf(stderr, "mireval-starter: logon ran %zu RunOnce command(s); the screen saver is uninstalled\n",
                     logon.ran.size());
        for (const std::string& path : setup::removeStarter(machineFolder))
            std::fprintf(stderr, "mireval-starter: removed %s\n", path.c_str());
        return 0;
    }
    std::fprintf(stderr, "mireval-starter: logon ran %zu RunOnce command(s), left %zu alone; watching (timeout %d s)\n",
                 logon.ran.size(), logon.leftAlone.size(), watch->timeout());

    while (!stopRequested) {
        if (watch->wait(reapInterval) == IdleWatch::Event::IdleStarted) launch.startIfDue();
        launch.reap();
    }
    launch.end();
    std::fprintf(stderr, "mireval-starter: stopped\n");
    return 0;
}
