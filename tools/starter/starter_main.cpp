// mireval-starter: the idle starter of the desktop host. It plays the part of
// the system that starts the screen saver: run at each desktop login (the
// setup's --autostart registers it), it runs the machine's logon, then waits
// for the session's idle timeout and starts the screen saver that the
// machine's system.ini names, with /s.
//
//   mireval-starter [--machine DIR]   the machine folder; else $MIREVAL_MACHINE
//                                     or the default machine folder
//
// The session's server watches the idle time (the backend table's session
// row, platform/desktop/server/backend.h). In an X11 session the X server
// keeps the idle time and the timeout. In a Wayland session (also with an X
// compatibility server reachable, whose idle counter does not see Wayland
// input) the compositor's idle protocol keeps the time and the timeout is
// the machine's system-settings.txt, followed as it changes; a compositor
// without an idle protocol gets one line and the starter exits with 1. A
// second starter in the same session exits at once with 0. A logon that
// finds the screen saver uninstalled removes the starter's autostart entry and
// its copy in the machine folder, and the starter exits with 0. SIGTERM,
// SIGINT or SIGHUP end it, and a screen saver it started with it.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "desktop/linux/standard_streams.h"
#include "desktop/sdl/desktop_machine.h"
#include "desktop/server/backend.h"
#include "logon/logon.h"
#include "saved_timeout.h"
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

// Opens the session's watch; null with the exit code when the starter must
// not run.
std::unique_ptr<IdleWatch> openSessionWatch(int& exitCode) {
    platform::desktop::OpenedIdleWatch opened = platform::desktop::openSessionIdleWatch(platform::desktop::backends());
    if (opened.watch) {
        if (!opened.notice.empty()) std::fprintf(stderr, "mireval-starter: %s\n", opened.notice.c_str());
        return std::move(opened.watch);
    }
    exitCode = opened.alreadyWatched ? 0 : 1;
    std::fprintf(stderr, "mireval-starter: %s%s\n", exitCode ? "cannot run: " : "", opened.notice.c_str());
    return nullptr;
}

// A watch whose server keeps no timeout is armed with the machine's, looked
// at between waits, so a change made by a run's end or by hand takes effect
// within a quarter of a second.
void watchSession(IdleWatch& watch, starter::SaverLaunch& launch, starter::SavedTimeout& timeout) {
    while (!stopRequested) {
        if (!watch.keepsTimeout()) {
            const int seconds = timeout.seconds();
            if (seconds != watch.timeout()) {
                watch.arm(seconds);
                std::fprintf(stderr, "mireval-starter: timeout %d s\n", watch.timeout());
            }
        }
        const IdleWatch::Event event = watch.wait(reapInterval);
        if (event == IdleWatch::Event::Lost) {
            std::fprintf(stderr, "mireval-starter: %s has gone\n", watch.serverName());
            return;
        }
        if (event == IdleWatch::Event::IdleStarted) launch.startIfDue();
        launch.reap();
    }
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
    int exitCode = 0;
    const std::unique_ptr<IdleWatch> watch = openSessionWatch(exitCode);
    if (!watch) return exitCode;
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
    starter::SavedTimeout savedTimeout(machineFolder);
    const int timeout = watch->keepsTimeout() ? watch->timeout() : savedTimeout.seconds();
    std::fprintf(stderr, "mireval-starter: logon ran %zu RunOnce command(s), left %zu alone; watching (timeout %d s)\n",
                 logon.ran.size(), logon.leftAlone.size(), timeout);

    watchSession(*watch, launch, savedTimeout);
    launch.end();
    std::fprintf(stderr, "mireval-starter: stopped\n");
    return 0;
}
