// The system's wave-out level, raised while the screen saver runs.
#pragma once

#include <windows.h>

// Notes the level in savedVolume and raises it to the maximum; 1 when the
// device and mixer opened. The wave-out mixer volume joins here later.
int raiseWaveVolume(HWND window, LONG* savedVolume);
// Puts the noted level back; 1 when the device and mixer opened. The wave-out
// mixer volume joins here later.
int restoreWaveVolume(HWND window, LONG savedVolume);
