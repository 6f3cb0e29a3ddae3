// The values the entry point sets once for the whole run and the rest of the
// program reads.
//
// They live in one process-wide instance that starts zeroed, as every
// process starts. Tests get the same: each test case runs in a process of its
// own, so nothing here has (or needs) a reset.
#pragma once

#include <windows.h>

#include "shell/run_mode.h"

struct SaverSession;

struct RunState {
    HINSTANCE instance;     // for the dialogs, the window class and the cursor bitmap
    RunMode runMode;        // None, Configure, Preview or Run once parsed
    bool uninstallMode;     // switch u: no guard; the session goes straight to the uninstall
    bool unguarded;         // switch r: no guard
    SaverSession* session;  // from its creation at entry until the exit
};

extern RunState runState;

// Ends the run: the session's requestClose. The one way every part ends it.
void requestClose();
