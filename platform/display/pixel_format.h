// Pixel values at the depths the display and GDI work with, and their
// conversion from and to COLORREF (0x00BBGGRR).
//
// A raw pixel value is what the memory holds, read as a little-endian
// integer: 16 bits R5 G6 B5, 24 bits 0xRRGGBB (bytes B, G, R), 32 bits
// 0x00RRGGBB (X8R8G8B8).
#pragma once

#include <cstdint>

#include "display/dc_access.h"
#include "win/types.h"

namespace platform::detail {

bool isSupportedDepth(int bitsPerPixel);  // 16, 24, 32
int bytesPerPixel(int bitsPerPixel);

uint32_t packColour(COLORREF colour, int bitsPerPixel);
COLORREF unpackColour(uint32_t raw, int bitsPerPixel);

uint32_t readPixel(const PixelTarget& target, int x, int y);
void writePixel(const PixelTarget& target, int x, int y, uint32_t raw);

// Clips rect to the target; false when nothing is left.
bool clipToTarget(const PixelTarget& target, RECT& rect);

}  // namespace platform::detail
