// Pixel access behind a device context, shared by GDI and DrawDib.
//
// Contract: deviceContextPixels() answers for a surface's device context
// (between GetDC and ReleaseDC) and for a memory DC with a DIB section
// selected; false for anything else (a memory DC with its placeholder bitmap,
// an unknown handle). The view stays valid until that DC is released, deleted
// or has another bitmap selected, and until the surface is flipped. Called on
// the thread that owns the DC.
//
// Row y (0 = top row) starts at pixels + y * pitch. pitch is negative for a
// bottom-up DIB section, so walk rows with the pitch, never with width * depth.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace platform {

struct PixelTarget {
    uint8_t* pixels = nullptr;  // the top row
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;       // 8 (palette index), 16 (5-6-5), 24 (B, G, R) or 32 (X8R8G8B8)
    int pitch = 0;              // bytes from one row to the next below it
    const uint32_t* palette = nullptr;  // 8 bits: 256 colours as 0x00RRGGBB

    uint8_t* row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * pitch; }
};

bool deviceContextPixels(HDC dc, PixelTarget& out);

}  // namespace platform
