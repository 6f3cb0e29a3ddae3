// Pixel access behind a device context, shared by GDI and DrawDib.
//
// Contract: deviceContextPixels() answers for a surface's device context
// (between GetDC and ReleaseDC) and for a memory DC with a DIB section
// selected. The view stays valid until that DC is released, deleted or has
// another bitmap selected. Called on the thread that owns the DC.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace platform {

struct PixelTarget {
    uint8_t* pixels = nullptr;  // top row first
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;       // 16 (5-6-5), 24 (B, G, R) or 32 (X8R8G8B8)
    int pitch = 0;              // bytes per row
};

bool deviceContextPixels(HDC dc, PixelTarget& out);

}  // namespace platform
