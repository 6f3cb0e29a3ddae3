/*
 * Starts a program on the current machine and reports on the threads it leaves behind. The process
 * record is filled in before the entry point runs, so the program can already read it.
 */
#include "kernel/process.h"

#include <cstdio>
#include <cstdlib>

#include "kernel/moved_files.h"
#include "kernel/thread_object.h"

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
    // The entry point takes a writable string, so it gets a copy and the process record keeps the
    // original.
    std::string line = commandLine;
    const int result = program.entry(programInstance(), nullptr, line.data(), 1 /* SW_SHOWNORMAL */);
    // Threads still running after the entry point returns are flagged, and moved files go back at
    // once.
    if (programThreadsRunning()) {
        process.threadsOutlivedEntry = true;
        machine().service<MovedFiles>().putBack();
    }
    return result;
}

bool programThreadsRunning() { return machine().service<ProgramThreads>().running() != 0; }

bool waitForProgramThreads(std::chrono::milliseconds atMost) {
    return machine().service<ProgramThreads>().waitUntilNoneRuns(atMost);
}

}  // namespace platform
