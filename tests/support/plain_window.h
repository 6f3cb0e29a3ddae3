// A visible 800 x 600 pop-up with the default window procedure, standing in
// for the saver window where a test or benchmark needs a display owner.
#pragma once

#include <windows.h>

// Registers `className` on first use; null when the window cannot be made.
HWND createPlainWindow(const char* className, const char* title);
