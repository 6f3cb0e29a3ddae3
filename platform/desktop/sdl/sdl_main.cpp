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
#include <cstdio>
#include <string>

#include "kernel/process.h"
#include "desktop/launch/command_line.h"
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
    platform::desktop::DesktopMachine desktop(folder);
    const platform::desktop::ProgramLine line = platform::desktop::programLine(argc, argv, desktop.folder());
    platform::desktop::noteCommandLine(line.commandLine, desktop.folder());
    const int exitCode = platform::startProgram({&WinMain, &programResources()}, line.commandLine, line.modulePath);
    if (desktop.machine().service<platform::Process>().threadsOutlivedEntry) desktop.endUnderRunningThreads(exitCode);
    return exitCode;
}
