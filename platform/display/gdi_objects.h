// The machine's table of GDI objects: device contexts, bitmaps and fonts,
// behind the opaque HDC / HBITMAP / HFONT handles.
//
// Contract: handles are created and destroyed through this table only (the
// GDI calls, and DirectDraw surfaces for their DCs). Lookups are thread-safe;
// an object found is used by one thread at a time, as GDI handles are.
// Objects stay where they are in memory until removed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/machine.h"
#include "display/pixel_target.h"
#include "win/gdi.h"

namespace platform::detail {

class FontFace;

// Something whose pixels a device context draws on: a DirectDraw surface.
class PixelSource {
public:
    virtual bool currentPixels(PixelTarget& out) = 0;

protected:
    ~PixelSource() = default;
};

struct GdiBitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int stride = 0;             // bytes per row as stored, a multiple of 4
    bool bottomUp = true;       // rows stored bottom row first (a positive DIB height)
    bool placeholder = false;   // the 1x1 bitmap every memory DC starts with: no pixels
    std::vector<uint8_t> bits;
    std::vector<uint32_t> palette;  // 8 bits: the colour table, 256 entries of 0x00RRGGBB
    HDC selectedInto = nullptr;

    PixelTarget target();
};

struct GdiFont {
    int height = 0;             // as CreateFontA took them
    int width = 0;
    int weight = 0;
    bool italic = false;
    bool antialiased = true;
    std::string faceName;
    std::shared_ptr<FontFace> face;  // null when the font file could not be opened
};

struct GdiDeviceContext {
    PixelSource* surface = nullptr;  // a surface's DC; else a memory DC
    HBITMAP bitmap = nullptr;        // memory DC: the selected bitmap
    HBITMAP placeholder = nullptr;   // memory DC: the bitmap it started with
    HFONT font = nullptr;            // null: the default font
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backgroundColour = RGB(255, 255, 255);
    int backgroundMode = OPAQUE;
    RECT bounds{};
    UINT boundsFlags = DCB_RESET | DCB_DISABLE;
};

class GdiObjects : public MachineService {
public:
    HDC addDeviceContext(GdiDeviceContext dc);
    HBITMAP addBitmap(GdiBitmap bitmap);
    HFONT addFont(GdiFont font);

    GdiDeviceContext* deviceContext(HDC dc);
    GdiBitmap* bitmap(HGDIOBJ object);
    GdiFont* font(HGDIOBJ object);

    // Removes the object; false when the handle is unknown.
    bool remove(HGDIOBJ object);

    // Where a DC's pixels are now; false when it has none.
    bool pixelsOf(HDC dc, PixelTarget& out);

    // The font DrawTextA uses in a DC that has none selected; made once, by
    // the font engine (font_engine.cpp).
    HFONT defaultFont();

private:
    using Object = std::variant<GdiDeviceContext, GdiBitmap, GdiFont>;
    void* add(Object object);
    template <class T>
    T* find(const void* handle);

    std::mutex lock_;
    uintptr_t nextHandle_ = 0x4000;
    std::unordered_map<uintptr_t, Object> objects_;
    HFONT defaultFont_ = nullptr;
};

// For DirectDraw surfaces: the DC of a surface, and its end.
HDC createSurfaceDC(PixelSource* surface);
void releaseSurfaceDC(HDC dc);

}  // namespace platform::detail
