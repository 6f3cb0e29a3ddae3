// The running program as the machine sees it: its command line and module.
//
// Contract: the host's entry point (or a test) sets the command line, the
// program's module path and its resources before WinMain runs; the kernel's
// GetCommandLineA, GetModuleHandleA and the dialog and image loaders read them.
#pragma once

#include <string>

#include "core/machine.h"
#include "win/resources.h"

namespace platform {

struct Process : MachineService {
    std::string commandLine;   // whole line, program path first, as Windows passes it
    std::string modulePath;    // Windows path of the program file, e.g. C:\WINDOWS\Mireval 2.scr
    const ProgramResources* resources = nullptr;
};

// The module handle that GetModuleHandleA(nullptr) and WinMain receive.
HINSTANCE programInstance();

// Calls the program's WinMain as a process start would: sets the process's
// command line and returns WinMain's result.
int startProgram(const std::string& commandLine, const std::string& modulePath);

}  // namespace platform
