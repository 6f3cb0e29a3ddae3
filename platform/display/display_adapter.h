// The machine's display adapter: the modes it offers, whether it has video
// memory, and scripted faults of the display driver.
//
// Contract: a host or a test configures modes and faults; DirectDraw reads
// them (EnumDisplayModes, SetDisplayMode, SetCooperativeLevel, CreateSurface,
// Flip). The scripted flip faults may be armed from any thread; each armed
// fault is used up by one Flip. Defaults: 800x600 at 16 and 32 bits, video
// memory present, no faults, which is what the desktop host offers.
#pragma once

#include <atomic>
#include <vector>

#include "core/machine.h"
#include "win/types.h"

namespace platform {

struct DisplayModeInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;   // 16, 24 or 32 offered; surfaces exist at 16 and 32
    int refreshRate = 60;
};

struct DisplayAdapter : MachineService {
    std::vector<DisplayModeInfo> modes = {{800, 600, 16, 60}, {800, 600, 32, 60}};
    // The mode the desktop is in before a program sets one (and after it is
    // restored): the size and depth of a primary surface in normal mode.
    DisplayModeInfo desktopMode = {1024, 768, 32, 60};
    bool hasVideoMemory = true;

    // Answers of the driver instead of its normal behaviour (DD_OK: none).
    HRESULT cooperativeLevelResult = 0;
    HRESULT createSurfaceResult = 0;

    // The next Flip loses the flip chain (DDERR_SURFACELOST until Restore).
    void loseSurfacesOnNextFlip() { loseOnNextFlip.store(true); }
    // The next `count` Flips answer DDERR_WASSTILLDRAWING without flipping.
    void stillDrawingOnNextFlips(int count) { stillDrawingFlips.store(count); }

    // Used by Flip.
    bool takeLoseOnFlip() { return loseOnNextFlip.exchange(false); }
    bool takeStillDrawing() {
        int left = stillDrawingFlips.load();
        while (left > 0 && !stillDrawingFlips.compare_exchange_weak(left, left - 1)) {}
        return left > 0;
    }

    bool offers(int width, int height, int bitsPerPixel) const {
        for (const DisplayModeInfo& mode : modes)
            if (mode.width == width && mode.height == height && mode.bitsPerPixel == bitsPerPixel) return true;
        return false;
    }

private:
    std::atomic<bool> loseOnNextFlip{false};
    std::atomic<int> stillDrawingFlips{0};
};

}  // namespace platform
