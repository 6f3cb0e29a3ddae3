/*
 * Brings up and takes down the full-screen DirectDraw display. openDisplay creates the device,
 * takes exclusive control, lets noteMode record which depths exist at the wanted size, picks one
 * through chooseDepth, sets the mode and builds the flip chain. Each object it obtains is stored
 * in the global display at once, so closeDisplay can also undo an open that stopped halfway.
 */
#include "graphics/display.h"

Display display;

namespace {

constexpr DWORD exclusiveFullScreen = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT;  // 0x13
constexpr DWORD surfaceDesc2Size = 124;  // DDSURFACEDESC2 as the driver knows it
constexpr HRESULT noUsableMode = E_FAIL;

HRESULT CALLBACK noteMode(LPDDSURFACEDESC2 mode, LPVOID) {
    if (LONG(mode->dwWidth) == display.wantedWidth && LONG(mode->dwHeight) == display.wantedHeight) {
        switch (mode->ddpfPixelFormat.dwRGBBitCount) {
            case 16: display.has16 = true; break;
            case 24: display.has24 = true; break;
            case 32: display.has32 = true; break;
        }
    }
    // Keeps the enumeration going after a match, since the same size may be listed again at
    // another depth.
    return DDENUMRET_OK;
}

// The depth to run at, or 0 when no mode of the wanted size is acceptable.
int32_t chooseDepth(int32_t wanted) {
    // With 16 and 32 on offer, a wanted 24 falls through to 16. A wanted 16 with only 32 on offer
    // gives 0, which openDisplay turns into E_FAIL.
    if (wanted == 24 && display.has24) return 24;
    if (wanted == 32 && display.has32) return 32;
    if (display.has16) return 16;
    return 0;
}

HRESULT createFlipChain() {
    DDSURFACEDESC2 desc = {};
    desc.dwSize = surfaceDesc2Size;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
    HRESULT result = display.device->CreateSurface(&desc, &display.primary, nullptr);
    if (FAILED(result)) {
        // Without video memory, let DirectDraw place the chain where it can.
        desc.ddsCaps.dwCaps &= ~DWORD(DDSCAPS_VIDEOMEMORY);
        result = display.device->CreateSurface(&desc, &display.primary, nullptr);
        if (FAILED(result)) return result;
    }
    DDSCAPS2 caps = {};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    return display.primary->GetAttachedSurface(&caps, &display.backBuffer);
}

}  // namespace

HRESULT openDisplay(HWND window, int32_t width, int32_t height, int32_t bitsPerPixel) {
    HRESULT result = DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&display.device), IID_IDirectDraw7, nullptr);
    if (FAILED(result)) return result;
    result = display.device->SetCooperativeLevel(window, exclusiveFullScreen);
    if (FAILED(result)) return result;

    // Must be stored before the enumeration: noteMode compares each mode with these fields.
    display.wantedWidth = width;
    display.wantedHeight = height;
    result = display.device->EnumDisplayModes(0, nullptr, nullptr, noteMode);
    if (FAILED(result)) return result;
    int32_t depth = chooseDepth(bitsPerPixel);
    if (depth == 0) return noUsableMode;

    result = display.device->SetDisplayMode(DWORD(width), DWORD(height), DWORD(depth), 0, 0);
    if (FAILED(result)) return result;
    return createFlipChain();
}

void closeDisplay() {
    if (display.device) display.device->RestoreDisplayMode();
    if (display.primary) {
        // The back buffer is part of the primary's chain and goes with it.
        display.primary->Release();
        display.primary = nullptr;
        display.backBuffer = nullptr;
    }
    // The device goes last, after the mode is restored through it and its surfaces are released.
    if (display.device) {
        display.device->Release();
        display.device = nullptr;
    }
}
