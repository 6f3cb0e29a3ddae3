// The full-screen display: a DirectDraw 7 device in exclusive mode at
// 800 x 600 with a flip chain of a primary surface and one back buffer; and
// the probe that tells which DirectX the system has.
//
// The frame loop draws on the back buffer through its device context and
// flips the primary; the software cursor draws on both under screenLock;
// the saver window flips to the GDI surface to paint. All on the main thread,
// apart from the cursor's drawing (see graphics/software_cursor.h).
#pragma once

#include <windows.h>

#include <cstdint>

struct Display {
    LPDIRECTDRAW7 device;             // null when absent
    LPDIRECTDRAWSURFACE7 primary;     // head of the flip chain; null when absent
    LPDIRECTDRAWSURFACE7 backBuffer;  // belongs to the primary's chain
    int32_t wantedWidth, wantedHeight;
    bool has16, has24, has32;         // a mode of the wanted size exists at that depth
};

// The one display of the run; starts zeroed.
extern Display display;

// Opens the device, takes the display full screen and exclusive for `window`,
// sets width x height at the wanted depth (or at 16 bits when the wanted one
// is not offered; never at 24 in place of 32) and creates the flip chain.
// A failure leaves what was created for closeDisplay.
HRESULT openDisplay(HWND window, int32_t width, int32_t height, int32_t bitsPerPixel);

// Restores the display mode and releases the flip chain and the device.
void closeDisplay();

// DirectX version codes the probe reports.
constexpr DWORD directXNone = 0, directX1 = 0x100, directX2 = 0x200, directX3 = 0x300, directX5 = 0x500,
                directX6 = 0x600, directX61 = 0x601, directX7 = 0x700;
// Platform codes: undetermined (or DirectDraw unusable), a non-NT Windows, the NT family.
constexpr DWORD platformUnknown = 0, platformWindows = 1, platformNt = 2;

// Climbs from the oldest DirectX interface to the newest and reports the
// last one that worked. Never fails; everything it obtains is given back.
void probeDirectXVersion(DWORD* version, DWORD* platform);
