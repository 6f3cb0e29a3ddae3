// Pixel access behind a device context, shared by GDI and DrawDib.
//
// Contract: deviceContextPixels() answers for a surface's device context
// (between GetDC and ReleaseDC) and for a memory DC with a DIB section
// selected; false for anything else (a memory DC with its placeholder bitmap,
// an unknown handle). The view stays valid until that DC is released, deleted
// or has another bitmap selected, and until the surface is flipped. Called on
// the thread that owns the DC.
#pragma once

#include "display/pixel_target.h"
#include "win/types.h"

namespace platform {

bool deviceContextPixels(HDC dc, PixelTarget& out);

}  // namespace platform
