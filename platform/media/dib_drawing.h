// Drawing packed DIBs onto pixel targets: the work behind DrawDibDraw.
//
// The source is checked against its own header before any pixel is read:
// only the rows the header declares (and biSizeImage, when given, covers)
// are touched. Conversion runs row by row with no per-pixel calls, with a
// straight run (SIMD where the processor has it) when nothing is stretched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/dc_access.h"
#include "win/gdi.h"

namespace platform::detail {

struct DibSource {
    const uint8_t* top = nullptr;  // the picture's top row
    ptrdiff_t pitch = 0;           // to the row below (negative for bottom-up DIBs)
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;  // 24 or 32
};

// Reads the layout of a packed DIB (bits null: rows after the header and its
// colour table). False for a header this drawing does not accept: another
// compression or depth, sizes out of range, or an image size too small for
// its rows.
bool describeDib(const BITMAPINFOHEADER* header, const void* bits, DibSource& out);

struct DrawRect {
    int x, y, width, height;
};

// Stretches `from` of the source (inside it) over `to` of the target,
// clipped to the target, taking the nearest source pixel. scratch holds the
// column map between calls.
void drawDib(const PixelTarget& target, DrawRect to, const DibSource& source, DrawRect from,
             std::vector<int>& scratch);

}  // namespace platform::detail
