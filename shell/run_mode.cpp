/*
 * Turns the command line into a run mode by a single letter, in either case.
 */
#include "shell/run_mode.h"

#include <cstring>

RunMode parseRunMode(const char* commandLine) {
    const char* found = std::strchr(commandLine, '/');
    // A slash wins even after a dash: "my-saver.scr /s" gives Run, not the s after the dash.
    if (!found) found = std::strchr(commandLine, '-');
    if (!found) return RunMode::None;
    switch (found[1]) {
        case 'c': case 'C': return RunMode::Configure;
        case 'p': case 'P': return RunMode::Preview;
        case 's': case 'S': return RunMode::Run;
        case 'u': case 'U': return RunMode::Uninstall;
        case 'r': case 'R': return RunMode::RunUnguarded;
        default: return RunMode::None;
    }
}
