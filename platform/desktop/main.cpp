// The platform's entry point on the desktop host: sets up the machine and
// runs the program's WinMain. The process exits with WinMain's result (-1
// shows as 255).
#include <string>

#include "core/process.h"
#include "desktop/command_line.h"
#include "desktop/desktop_machine.h"

int main(int argc, char** argv) {
    platform::desktop::DesktopMachine desktop;
    const platform::desktop::ProgramLine line = platform::desktop::programLine(argc, argv, desktop.folder());
    return platform::startProgram(line.commandLine, line.modulePath);
}
