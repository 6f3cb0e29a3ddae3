// The program's process on the desktop host: sets up the machine and runs the
// program's WinMain. The process exits with WinMain's result (-1 shows as
// 255); when a thread the program created still runs then, the process ends
// at once instead of taking the machine down under it (kernel/process.h).
// Linked into the program itself, so the platform's libraries never
// depend on the program. A machine folder that cannot be made is reported on
// standard error and the process ends with 1 before the program runs.
// Standard streams that the launcher closed are reopened on /dev/null first.
// The host answers `--help` itself and adds a line for a command line the
// program will ignore or a run before any setup (desktop/launch/host_notes.h).
// A window given to draw into (`-window-id ID`, or XSCREENSAVER_WINDOW with
// /s; desktop/launch/given_window.h) is taken before the program sees its
// line; a malformed id is reported and the process ends with 1.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/process.h"
#include "desktop/launch/command_line.h"
#include "desktop/launch/given_window.h"
#include "desktop/launch/host_notes.h"
#include "desktop/linux/standard_streams.h"
#include "desktop/sdl/desktop_machine.h"
#include "win/entry.h"

int main(int argc, char** argv) {
    platform::desktop::reopenClosedStandardStreams();
    const std::string folder = platform::desktop::defaultMachineFolder();
    if (platform::desktop::answerHelp(argc, argv, folder)) return 0;
    std::string why;
    if (!platform::desktop::prepareMachineFolder(folder, why)) {
        std::fprintf(stderr, "mireval: no machine in %s: %s\n", folder.c_str(), why.c_str());
        return 1;
    }
    const auto lineOf = [&](const std::vector<std::string>& arguments) {
        std::vector<char*> programArgv{argv[0]};
        for (const std::string& argument : arguments) programArgv.push_back(const_cast<char*>(argument.c_str()));
        return platform::desktop::programLine(static_cast<int>(programArgv.size()), programArgv.data(), folder);
    };
    const platform::desktop::LaunchRequest request = platform::desktop::readLaunchRequest(
        argc, argv, std::getenv("XSCREENSAVER_WINDOW"), [&](const std::vector<std::string>& arguments) {
            return platform::desktop::switchLetter(lineOf(arguments).commandLine) == 's';
        });
    if (!request.error.empty()) {
        std::fprintf(stderr, "mireval: %s\n", request.error.c_str());
        return 1;
    }
    platform::desktop::DesktopMachine desktop(folder, request.givenWindow);
    const platform::desktop::ProgramLine line = lineOf(request.arguments);
    platform::desktop::noteCommandLine(line.commandLine, desktop.folder());
    const int exitCode = platform::startProgram({&WinMain, &programResources()}, line.commandLine, line.modulePath);
    if (desktop.machine().service<platform::Process>().threadsOutlivedEntry) desktop.endUnderRunningThreads(exitCode);
    return exitCode;
}
