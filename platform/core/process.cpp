/*
 * Fills in the current machine's Process service and then runs the program's entry point, so a
 * machine must be installed before startProgram() is called.
 */
#include "core/process.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

HINSTANCE programInstance() {
    // Any stable, non-null value serves: the program only passes it back.
    static int module;
    return reinterpret_cast<HINSTANCE>(&module);
}

int startProgram(const Program& program, const std::string& commandLine, const std::string& modulePath) {
    if (!program.entry) {
        std::fprintf(stderr, "platform: a program was started without an entry point\n");
        std::abort();
    }
    Process& process = machine().service<Process>();
    process.commandLine = commandLine;
    process.modulePath = modulePath;
    process.resources = program.resources;
    // The entry point takes a writable char pointer, so it gets a local copy and
    // Process::commandLine stays as given.
    std::string line = commandLine;
    return program.entry(programInstance(), nullptr, line.data(), 1 /* SW_SHOWNORMAL */);
}

}  // namespace platform
