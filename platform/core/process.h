// The running program as the machine sees it: its entry point, resources,
// command line and module.
//
// Contract: the platform never links the program. Whoever builds the process
// (the desktop host's main, a test fixture) hands startProgram() the
// program's entry point and resource table; startProgram() installs the
// resources, the command line and the module path, then calls the entry
// point on the calling thread, which becomes the program's main thread. The
// kernel's GetCommandLineA, GetModuleHandleA and the dialog and image
// loaders read them while the program runs.
#pragma once

#include <string>

#include "core/machine.h"
#include "win/resources.h"

namespace platform {

using ProgramEntry = int(WINAPI*)(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// What a process image of the program holds, as far as the platform cares.
struct Program {
    ProgramEntry entry = nullptr;
    const ProgramResources* resources = nullptr;
};

struct Process : MachineService {
    std::string commandLine;   // whole line, program path first, as Windows passes it
    std::string modulePath;    // Windows path of the program file, e.g. C:\WINDOWS\Mireval 2.scr
    const ProgramResources* resources = nullptr;
};

// The module handle that GetModuleHandleA(nullptr) and WinMain receive.
HINSTANCE programInstance();

// Calls the program's entry point as a process start would and returns its
// result. Aborts with a message when the program has no entry point.
int startProgram(const Program& program, const std::string& commandLine, const std::string& modulePath);

}  // namespace platform
