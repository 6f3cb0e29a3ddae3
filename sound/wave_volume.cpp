#include "sound/wave_volume.h"

// Until the mixer volume exists these answer as a machine without a wave-out
// device: nothing noted, nothing changed.

int raiseWaveVolume(HWND, LONG*) { return 0; }

int restoreWaveVolume(HWND, LONG) { return 0; }
