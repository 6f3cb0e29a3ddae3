// One screen-saver run, from its checks to its common end.
#pragma once

#include <windows.h>

#include "shell/session_state.h"

// Returns the session result code; every path ends through the common end.
int runSession();

// The wait time the common end hands to the system.
DWORD waitTimeForSystem();
