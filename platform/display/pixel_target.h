// A view of pixels in memory: a surface's, a DIB section's or a bitmap's.
//
// Row y (0 = top row) starts at pixels + y * pitch. pitch is negative for a
// bottom-up DIB section, so walk rows with the pitch, never with width * depth.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace platform
