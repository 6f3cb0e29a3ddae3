// GDI's pixel calls: block transfers, single pixels, and the bounds record.
#include <algorithm>

#include "display/blit.h"
#include "display/gdi_objects.h"
#include "display/pixel_format.h"
#include "win/gdi.h"

namespace {

using platform::PixelTarget;
using platform::detail::GdiObjects;

GdiObjects& gdi() { return platform::machine().service<GdiObjects>(); }

bool inside(const PixelTarget& target, int x, int y) {
    return x >= 0 && y >= 0 && x < target.width && y < target.height;
}

// BLACKNESS and WHITENESS need no source.
bool fillOperation(DWORD rop, COLORREF& colour) {
    // The colour is set only when the result is true; callers must not read it otherwise.
    if (rop == BLACKNESS) colour = RGB(0, 0, 0);
    else if (rop == WHITENESS) colour = RGB(255, 255, 255);
    else return false;
    return true;
}

}  // namespace

BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                       int srcHeight, DWORD rop) {
    PixelTarget to;
    if (!gdi().pixelsOf(dest, to)) return FALSE;
    const RECT destRect{x, y, x + width, y + height};
    COLORREF fill;
    if (fillOperation(rop, fill)) {
        // Negative extents run left or up from the start point, so the edges are sorted: x = 10
        // with width -4 fills columns 6 to 10, the right edge excluded.
        RECT area{std::min(destRect.left, destRect.right), std::min(destRect.top, destRect.bottom),
                  std::max(destRect.left, destRect.right), std::max(destRect.top, destRect.bottom)};
        platform::detail::fillBlock(to, area, platform::detail::packColour(fill, to.bitsPerPixel));
        return TRUE;
    }
    // SRCCOPY is the only operation that reads a source; the fills above return before src is
    // looked at, so src may be null for them.
    if (rop != SRCCOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PixelTarget from;
    if (!gdi().pixelsOf(src, from)) return FALSE;
    // These rectangles are passed unsorted, so a negative width or height reaches stretchBlock as
    // swapped edges.
    platform::detail::stretchBlock(to, destRect, from, RECT{srcX, srcY, srcX + srcWidth, srcY + srcHeight});
    return TRUE;
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    // Equal source and destination sizes make this a stretch by one, with the same fills and
    // failures.
    return StretchBlt(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    PixelTarget target;
    // A DC without pixels and a point outside them give the same answer, and nothing is read.
    if (!gdi().pixelsOf(dc, target) || !inside(target, x, y)) return CLR_INVALID;
    return platform::detail::unpackColour(platform::detail::readPixel(target, x, y), target.bitsPerPixel);
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour) {
    PixelTarget target;
    if (!gdi().pixelsOf(dc, target) || !inside(target, x, y)) return CLR_INVALID;
    // The top byte of a COLORREF is not colour, so it is dropped before packing.
    const uint32_t raw = platform::detail::packColour(colour & 0xFFFFFF, target.bitsPerPixel);
    platform::detail::writePixel(target, x, y, raw);
    // What was stored: an 8-bit pixel holds the nearest colour of its table.
    return platform::detail::unpackColour(platform::detail::readPixel(target, x, y), target.bitsPerPixel);
}

UINT WINAPI SetBoundsRect(HDC dc, const RECT* rect, UINT flags) {
    platform::detail::GdiDeviceContext* context = gdi().deviceContext(dc);
    if (!context) return 0;
    // Saved before any change, because it is both the return value and the source of the enable
    // state kept below.
    const UINT previous = context->boundsFlags;
    // Reset comes before the new rectangle, so a call with both ends up holding the rectangle.
    if (flags & DCB_RESET) context->bounds = RECT{};
    // Kept as given; nothing here accumulates drawing into it.
    if (rect) context->bounds = *rect;
    // Only the width decides: left 5 and right 5 count as empty whatever the height.
    UINT state = (context->bounds.right > context->bounds.left) ? DCB_SET : DCB_RESET;
    // Enable wins if both flags are given; with neither, the earlier enable or disable state
    // carries over.
    if (flags & DCB_ENABLE) state |= DCB_ENABLE;
    else if (flags & DCB_DISABLE) state |= DCB_DISABLE;
    else state |= previous & (DCB_ENABLE | DCB_DISABLE);
    context->boundsFlags = state;
    return previous;
}
