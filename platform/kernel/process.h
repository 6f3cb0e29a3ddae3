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
//
// The program's end: on Windows, returning from the entry point ends the
// process and with it every thread the program created. Host threads cannot
// be ended from outside, so when one of them may still run its routine at
// that moment (a worker stuck in a stalled file), the machine must not be
// torn down under it. startProgram() then does what a process end leaves
// settled (the files the program moved and did not move back are put back,
// as a forced end does; the registry and the settings files are already on
// disk, each written as it changed) and notes the threads in
// Process::threadsOutlivedEntry. The host decides what follows: the desktop
// host ends the process at once with the entry point's result, without
// destroying the machine; the sim host keeps the machine, so that a test can
// let the thread finish (waitForProgramThreads) and look at what it left.
#pragma once

#include <chrono>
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
    // Set by startProgram when threads the program created still ran as its
    // entry point returned.
    bool threadsOutlivedEntry = false;
};

// The module handle that GetModuleHandleA(nullptr) and WinMain receive.
HINSTANCE programInstance();

// Calls the program's entry point as a process start would and returns its
// result. Aborts with a message when the program has no entry point.
int startProgram(const Program& program, const std::string& commandLine, const std::string& modulePath);

// Whether a thread the program created may still run its routine (one left
// suspended never will).
bool programThreadsRunning();
// Waits, in real time, until no thread the program created runs any more;
// false when one still does after atMost.
bool waitForProgramThreads(std::chrono::milliseconds atMost);

}  // namespace platform
