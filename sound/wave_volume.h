// The wave-out level: the mixer's wave-output source line, raised to its
// maximum while the screen saver runs and put back at its end. Each call
// opens the wave-out device, its mixer and a hidden mixer window, and closes
// them again before it returns.
#pragma once

#include <windows.h>

#include <memory>

// The levels the raise read, one per channel of the line, however many it
// has; none (count 0) until it read them, or when the read failed.
struct WaveLevels {
    DWORD count;
    std::unique_ptr<DWORD[]> levels;
};

// Notes every channel's level in saved and raises the line to its maximum;
// when the level cannot be read, nothing is noted and nothing raised.
// 1 when the device and mixer opened, 0 otherwise.
int raiseWaveVolume(HWND window, WaveLevels* saved);
// Puts each noted channel back to its own level; nothing when none was
// noted. 1 when the device and mixer opened, 0 otherwise.
int restoreWaveVolume(HWND window, const WaveLevels& saved);
