// Memory device contexts, selection of objects, and bitmaps (DIB sections,
// from the caller or from the program's resources).
#include <cstdlib>
#include <cstring>

#include "kernel/process.h"
#include "display/blit.h"
#include "display/gdi_objects.h"
#include "display/pixel_format.h"
#include "win/gdi.h"

namespace {

using platform::detail::GdiBitmap;
using platform::detail::GdiDeviceContext;
using platform::detail::GdiObjects;

// Limits the sizes CreateDIBSection accepts and LoadImageA stretches to. At 32 bits the largest
// bitmap takes 16384 * 4 * 16384 = 2^30 bytes.
constexpr int maxBitmapSide = 16384;

GdiObjects& gdi() { return platform::machine().service<GdiObjects>(); }

// Rounds a row up to a multiple of 4 bytes: 5 pixels at 24 bits are 15 bytes, stored as 16.
int dibStride(int width, int bitsPerPixel) { return (width * bitsPerPixel / 8 + 3) / 4 * 4; }

GdiBitmap blankBitmap(int width, int height, int bitsPerPixel, bool bottomUp) {
    GdiBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPerPixel = bitsPerPixel;
    bitmap.stride = dibStride(width, bitsPerPixel);
    bitmap.bottomUp = bottomUp;
    bitmap.bits.assign(static_cast<size_t>(bitmap.stride) * height, 0);
    return bitmap;
}

// 16-bit DIBs are only 5-6-5 ones, stated with BI_BITFIELDS masks after the header.
bool isFiveSixFive(const BITMAPINFO* info) {
    DWORD masks[3];
    // Copied rather than read through a DWORD pointer, so the caller's header needs no particular
    // alignment.
    std::memcpy(masks, reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize, sizeof(masks));
    return masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
}

// A colour table of up to 256 entries as 0x00RRGGBB; the entries not given
// stay black.
std::vector<uint32_t> paletteOf(const RGBQUAD* colours, int count) {
    // Always full size, so any 8-bit pixel value is a valid index, however few colours were given.
    std::vector<uint32_t> palette(platform::detail::paletteSize, 0);
    for (int i = 0; i < count && i < platform::detail::paletteSize; ++i)
        palette[static_cast<size_t>(i)] = (static_cast<uint32_t>(colours[i].rgbRed) << 16) |
                                          (static_cast<uint32_t>(colours[i].rgbGreen) << 8) | colours[i].rgbBlue;
    return palette;
}

// The colour table after an 8-bit DIB's header: biClrUsed entries, or all
// 256 when it says 0.
std::vector<uint32_t> dibPalette(const BITMAPINFO* info) {
    const DWORD used = info->bmiHeader.biClrUsed;
    // A count above 256 is also read as 256, which bounds how far the read goes past the header.
    const int count = used == 0 || used > static_cast<DWORD>(platform::detail::paletteSize)
                          ? platform::detail::paletteSize
                          : static_cast<int>(used);
    const auto* colours = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize);
    return paletteOf(colours, count);
}

// The bitmap resource named by MAKEINTRESOURCEA(id) or "#id".
const BitmapResource* findBitmapResource(LPCSTR name) {
    int id;
    if (IS_INTRESOURCE(name)) {
        // For a MAKEINTRESOURCEA name the pointer value is the id itself and must not be
        // dereferenced.
        id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    } else if (name && name[0] == '#') {
        char* end = nullptr;
        id = static_cast<int>(std::strtol(name + 1, &end, 10));
        // The number must run to the end of the string: "#12" gives 12, "#12x" finds nothing.
        if (*end) return nullptr;
    } else {
        return nullptr;
    }
    const ProgramResources* resources = platform::machine().service<platform::Process>().resources;
    if (!resources) return nullptr;
    for (int i = 0; i < resources->bitmapCount; ++i)
        if (resources->bitmaps[i].id == id) return &resources->bitmaps[i];
    return nullptr;
}

}  // namespace

// The DC and its placeholder bitmap refer to each other by handle. The bitmap is therefore added
// first, and its selectedInto is filled in once the DC has a handle. The dc argument is not read,
// so the result is the same for every dc.
HDC WINAPI CreateCompatibleDC(HDC dc) {
    GdiBitmap placeholder;
    placeholder.width = 1;
    placeholder.height = 1;
    placeholder.bitsPerPixel = 1;
    placeholder.placeholder = true;
    GdiDeviceContext memory;
    memory.placeholder = gdi().addBitmap(std::move(placeholder));
    memory.bitmap = memory.placeholder;
    HDC made = gdi().addDeviceContext(memory);
    gdi().bitmap(memory.placeholder)->selectedInto = made;
    return made;
}

BOOL WINAPI DeleteDC(HDC dc) {
    GdiDeviceContext* context = gdi().deviceContext(dc);
    // A surface's DC goes back through the surface's ReleaseDC.
    if (!context || context->surface) return FALSE;
    // Frees the program's bitmap from this DC, so that it can be selected elsewhere or deleted
    // afterwards.
    if (GdiBitmap* selected = gdi().bitmap(context->bitmap)) selected->selectedInto = nullptr;
    // The placeholder ends with its DC, since DeleteObject leaves it alone. The DC goes last
    // because context points into its table entry.
    gdi().remove(context->placeholder);
    gdi().remove(dc);
    return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    GdiDeviceContext* context = gdi().deviceContext(dc);
    if (!context || !object) return nullptr;
    // The handle's type is found by trying the tables of bitmaps and then fonts; a handle of any
    // other kind gives null.
    if (GdiBitmap* bitmap = gdi().bitmap(object)) {
        if (context->surface) return nullptr;
        // A bitmap is in at most one DC at a time, which lets selectedInto be a single handle.
        if (bitmap->selectedInto && bitmap->selectedInto != dc) return nullptr;
        HBITMAP previous = context->bitmap;
        // Cleared before the new link is set: when the same bitmap is selected again, the other
        // order would leave it marked as free.
        if (GdiBitmap* old = gdi().bitmap(previous)) old->selectedInto = nullptr;
        bitmap->selectedInto = dc;
        context->bitmap = static_cast<HBITMAP>(object);
        return previous;
    }
    if (gdi().font(object)) {
        // A DC with no font selected reports the default font, so the usual select-and-restore
        // sequence gets a real handle back.
        HFONT previous = context->font ? context->font : gdi().defaultFont();
        context->font = static_cast<HFONT>(object);
        return previous;
    }
    return nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    if (GdiBitmap* bitmap = gdi().bitmap(object)) {
        if (bitmap->placeholder) return TRUE;  // belongs to its DC
        // Refused while selected, so a DC's bitmap handle does not go stale through this call.
        if (bitmap->selectedInto) return FALSE;
        return gdi().remove(object);
    }
    if (gdi().font(object)) {
        // The default font is shared by the DCs that have none selected, so deleting it reports
        // success but keeps it.
        if (object == gdi().defaultFont()) return TRUE;
        // A DC that still has it selected falls back to the default font.
        return gdi().remove(object);
    }
    return FALSE;
}

int WINAPI GetObjectA(HANDLE object, int size, LPVOID out) {
    GdiBitmap* bitmap = gdi().bitmap(object);
    if (!bitmap) return 0;
    // A null buffer asks for the size needed. Only bitmaps are described; a font or DC handle has
    // already returned 0.
    if (!out) return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP info{};
    info.bmType = 0;
    info.bmWidth = bitmap->width;
    info.bmHeight = bitmap->height;
    // The placeholder has no stored rows and a stride of 0; 2 bytes is one 1-bit pixel padded to a
    // 16-bit row.
    info.bmWidthBytes = bitmap->placeholder ? 2 : bitmap->stride;
    info.bmPlanes = 1;
    info.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
    info.bmBits = bitmap->placeholder ? nullptr : bitmap->bits.data();
    std::memcpy(out, &info, sizeof(info));
    return sizeof(BITMAP);
}

HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, VOID** bits, HANDLE section,
                                DWORD offset) {
    // Cleared first, so each failing return below leaves the caller with a null pointer.
    if (bits) *bits = nullptr;
    if (!info || section || usage != DIB_RGB_COLORS) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1) return nullptr;
    const int width = header.biWidth;
    // A negative height means top row first: -480 is 480 rows with bottomUp false.
    const int height = std::abs(header.biHeight);
    if (width < 1 || height < 1 || width > maxBitmapSide || height > maxBitmapSide) return nullptr;
    const int depth = header.biBitCount;
    // Uncompressed data is taken at 8, 24 or 32 bits; 16 bits needs the explicit 5-6-5 masks.
    const bool supported = (header.biCompression == BI_RGB && (depth == 8 || depth == 24 || depth == 32)) ||
                           (header.biCompression == BI_BITFIELDS && depth == 16 && isFiveSixFive(info));
    if (!supported) return nullptr;
    GdiBitmap bitmap = blankBitmap(width, height, depth, header.biHeight > 0);
    if (platform::detail::isPaletteDepth(depth)) bitmap.palette = dibPalette(info);
    HBITMAP made = gdi().addBitmap(std::move(bitmap));
    // Taken from the stored bitmap, after the move. The program writes pixels straight through
    // this address, so bits must not be resized while the bitmap exists. It is the first row in
    // memory, which is the bottom row of a bottom-up bitmap.
    if (bits) *bits = gdi().bitmap(made)->bits.data();
    return made;
}

// Loads only bitmaps from the program's own resources; files, other types and other instances end
// as a resource not found.
HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    const BitmapResource* resource = nullptr;
    if (type == IMAGE_BITMAP && !(flags & LR_LOADFROMFILE) && instance == platform::programInstance())
        resource = findBitmapResource(name);
    const bool paletted = resource && platform::detail::isPaletteDepth(resource->bitsPerPixel);
    // An 8-bit resource is accepted only with its colour table, since its pixels are mere indices.
    if (!resource || !(platform::detail::isSupportedDepth(resource->bitsPerPixel) || paletted) ||
        resource->width < 1 || resource->height < 1 || !resource->bits || (paletted && !resource->colours)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    GdiBitmap original = blankBitmap(resource->width, resource->height, resource->bitsPerPixel, true);
    // Copies stride * height bytes, so the resource must hold its rows bottom-up and padded to 4
    // bytes, as dibStride computes them.
    std::memcpy(original.bits.data(), resource->bits, original.bits.size());
    if (paletted) original.palette = paletteOf(resource->colours, resource->colourCount);
    // Each side that is zero or negative falls back to the resource's own size independently of
    // the other.
    const int width = cx > 0 ? cx : resource->width;
    const int height = cy > 0 ? cy : resource->height;
    if (width == resource->width && height == resource->height) return gdi().addBitmap(std::move(original));
    if (width > maxBitmapSide || height > maxBitmapSide) return nullptr;
    // Asked for another size: the picture is stretched to it.
    GdiBitmap sized = blankBitmap(width, height, resource->bitsPerPixel, true);
    // Must come before target(), which hands out a palette pointer only when the palette is
    // filled.
    sized.palette = original.palette;
    platform::detail::stretchBlock(sized.target(), RECT{0, 0, width, height}, original.target(),
                                   RECT{0, 0, resource->width, resource->height});
    return gdi().addBitmap(std::move(sized));
}
