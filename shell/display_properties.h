// The search for an open Display Properties dialog.
#pragma once

#include <windows.h>

// The top-level window of an open Display Properties dialog (the one holding
// the screen-saver preview area), or null.
HWND findDisplayProperties();
