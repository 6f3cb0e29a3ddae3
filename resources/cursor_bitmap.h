// Bitmap 131: the software cursor's picture.
#pragma once

#include <windows.h>

// 16 x 16 at 8 bits per pixel, an arrow with its tip at the top-left pixel:
// outlined grey, filled white and a pale yellowish grey, on black (which the
// cursor takes as transparent).
extern const BitmapResource cursorBitmapResource;
