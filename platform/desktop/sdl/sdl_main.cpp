// The program's process on the desktop host: sets up the machine and runs the
// program's WinMain. The process exits with WinMain's result (-1 shows as
// 255). Linked into the program itself, so the platform's libraries never
// depend on the program.
#include <string>

#include "core/process.h"
#include "desktop/launch/command_line.h"
#include "desktop/sdl/desktop_machine.h"
#include "win/entry.h"

int main(int argc, char** argv) {
    platform::desktop::DesktopMachine desktop;
    const platform::desktop::ProgramLine line = platform::desktop::programLine(argc, argv, desktop.folder());
    return platform::startProgram({&WinMain, &programResources()}, line.commandLine, line.modulePath);
}
