/*
 * Resets the view, then lets the machine's GDI objects fill it in.
 */
#include "display/dc_access.h"

#include "display/gdi_objects.h"

namespace platform {

bool deviceContextPixels(HDC dc, PixelTarget& out) {
    out = PixelTarget{};
    return machine().service<detail::GdiObjects>().pixelsOf(dc, out);
}

}  // namespace platform
