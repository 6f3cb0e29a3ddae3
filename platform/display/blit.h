// Pixel block transfers between PixelTargets of any supported depth: the
// common ground of DirectDraw's Blt/BltFast and GDI's BitBlt/StretchBlt.
// Every operation clips to both targets and converts depths when they differ.
#pragma once

#include <cstdint>

#include "display/pixel_target.h"
#include "win/types.h"

namespace platform::detail {

// Source pixels whose raw value (without the X byte) lies in [low, high] are
// not copied.
struct SourceKey {
    uint32_t low = 0;
    uint32_t high = 0;
};

// Copies the width x height block at (srcX, srcY) of src to (x, y) of dst.
// src and dst may be the same memory, overlapping.
void copyBlock(const PixelTarget& dst, int x, int y, const PixelTarget& src, int srcX, int srcY, int width,
               int height, const SourceKey* key = nullptr);

// Stretches srcRect of src over dstRect of dst, taking the nearest source
// pixel. A rectangle with right < left (or bottom < top) mirrors.
void stretchBlock(const PixelTarget& dst, const RECT& dstRect, const PixelTarget& src, const RECT& srcRect,
                  const SourceKey* key = nullptr);

void fillBlock(const PixelTarget& dst, RECT rect, uint32_t raw);

}  // namespace platform::detail
