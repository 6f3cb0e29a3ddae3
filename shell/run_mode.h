// The run mode that the command line asks for.
#pragma once

enum class RunMode {
    None = 0,          // no switch, or a letter not listed here: nothing to do
    Configure = 1,     // c: the configure dialog
    Preview = 3,       // p: a preview request; nothing is drawn
    Run = 4,           // s: the screen saver
    Uninstall = 5,     // u: becomes Run with uninstallMode set
    RunUnguarded = 6,  // r: becomes Run with unguarded set
};

// Looks at the one letter after the first "/" of the whole line (program
// path included), or after the first "-" when the line holds no "/".
RunMode parseRunMode(const char* commandLine);
