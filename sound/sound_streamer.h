// The sound streaming the session starts and the saver window stops.
// Volume scale: 0 (silent) to 10000 (full level).
#pragma once

#include <windows.h>

// Prepares the sound device and buffers. The sound streaming joins here
// later; until then there is no device, and the screen saver runs silent.
HRESULT initSound();
// Starts the streaming thread. The sound streaming joins here later.
void startSound();
// The streaming buffer's own volume; the variable is left as it was while
// there is no sound. The sound streaming joins here later.
HRESULT readVolume(LONG* volume);
// Sets the streaming buffer's volume. The sound streaming joins here later.
HRESULT setVolume(LONG volume);
// Stops the streaming thread without waiting. The sound streaming joins here later.
HRESULT stopSound();
// Releases the device and buffers. The sound streaming joins here later.
void releaseSound();
