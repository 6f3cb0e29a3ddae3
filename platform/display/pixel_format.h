// Pixel values at the depths the display and GDI work with, and their
// conversion from and to COLORREF (0x00BBGGRR).
//
// A raw pixel value is what the memory holds, read as a little-endian
// integer: 16 bits R5 G6 B5, 24 bits 0xRRGGBB (bytes B, G, R), 32 bits
// 0x00RRGGBB (X8R8G8B8). An 8-bit pixel is an index into its target's
// palette: it reads as the palette's colour (0xRRGGBB, as 24 bits do), and a
// colour written to it becomes the index of the nearest palette colour.
#pragma once

#include <cstdint>

#include "display/pixel_target.h"
#include "win/types.h"

namespace platform::detail {

bool isSupportedDepth(int bitsPerPixel);  // 16, 24, 32
// The depths of bitmaps with a colour table: 8.
bool isPaletteDepth(int bitsPerPixel);
constexpr int paletteSize = 256;
int bytesPerPixel(int bitsPerPixel);

uint32_t packColour(COLORREF colour, int bitsPerPixel);
COLORREF unpackColour(uint32_t raw, int bitsPerPixel);

uint32_t readPixel(const PixelTarget& target, int x, int y);
void writePixel(const PixelTarget& target, int x, int y, uint32_t raw);

// Clips rect to the target; false when nothing is left.
bool clipToTarget(const PixelTarget& target, RECT& rect);

}  // namespace platform::detail
