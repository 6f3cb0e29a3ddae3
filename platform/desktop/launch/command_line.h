// The Windows command line of a program started on the desktop host.
#pragma once

#include <string>

namespace platform::desktop {

struct ProgramLine {
    std::string commandLine;  // "\"C:\\WINDOWS\\Mireval 2.scr\" /s"
    std::string modulePath;   // C:\WINDOWS\Mireval 2.scr
};

// The program's own path becomes a Windows path: its place on drive C: when
// it lies inside the machine's drive folder, else C:\WINDOWS\ and its file
// name. Host paths never reach the program, so their slashes can't be taken
// for switches. The program path is quoted, as Windows starts a screen
// saver; the arguments follow as given, separated by blanks.
ProgramLine programLine(int argc, char** argv, const std::string& machineFolder);

// The same for a program file given by its host path.
ProgramLine programLineFor(const std::string& programHostPath, int argc, char** argv,
                           const std::string& machineFolder);

}  // namespace platform::desktop
