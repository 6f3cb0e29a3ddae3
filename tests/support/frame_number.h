// Reads the number that a numbered test video's frame shows (made by
// `mireval-mediagen numbered`), from a decoded frame or a presented screen.
//
// pixels: the first row in memory; pitch: bytes from one row in memory to the
// next; bitsPerPixel: 16 (5-6-5), 24 (B, G, R) or 32 (X8R8G8B8); bottomUp: the
// first row in memory is the picture's bottom row (a DIB with positive
// height). Returns -1 when the picture is not a readable numbered frame.
#pragma once

#include <cstdint>

int readFrameNumber(const uint8_t* pixels, int width, int height, int pitch, int bitsPerPixel, bool bottomUp);
