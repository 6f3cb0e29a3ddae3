#include "core/process.h"

#include "win/entry.h"

namespace platform {

HINSTANCE programInstance() {
    // Any stable, non-null value serves: the program only passes it back.
    static int module;
    return reinterpret_cast<HINSTANCE>(&module);
}

int startProgram(const std::string& commandLine, const std::string& modulePath) {
    Process& process = machine().service<Process>();
    process.commandLine = commandLine;
    process.modulePath = modulePath;
    if (!process.resources) process.resources = &programResources();
    std::string line = commandLine;
    return WinMain(programInstance(), nullptr, line.data(), 1 /* SW_SHOWNORMAL */);
}

}  // namespace platform
