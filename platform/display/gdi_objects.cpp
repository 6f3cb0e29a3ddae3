/*
 * Stores device contexts, bitmaps and fonts in one map from handle number to a variant, and
 * resolves a DC to the pixels it draws on. The typed add and lookup calls go through add and find,
 * which take the lock. Pixel access goes from the DC to its surface, or else to its selected
 * bitmap's target().
 */
#include "display/gdi_objects.h"

namespace platform::detail {

PixelTarget GdiBitmap::target() {
    if (placeholder || bits.empty()) return {};
    PixelTarget view{bits.data(), width, height, bitsPerPixel, stride, palette.empty() ? nullptr : palette.data()};
    if (bottomUp) {
        // Starts at the last stored row and steps backwards, so y = 0 is the top row. With height
        // 3 and stride 8, pixels begins at byte 16 and row 2 is at byte 0.
        view.pixels = bits.data() + static_cast<size_t>(height - 1) * stride;
        view.pitch = -stride;
    }
    return view;
}

void* GdiObjects::add(Object object) {
    std::lock_guard<std::mutex> guard(lock_);
    const uintptr_t handle = nextHandle_;
    // Numbers are not reused after removal, so a stale handle finds nothing instead of a newer
    // object.
    nextHandle_ += 4;
    objects_.emplace(handle, std::move(object));
    return reinterpret_cast<void*>(handle);
}

template <class T>
T* GdiObjects::find(const void* handle) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = objects_.find(reinterpret_cast<uintptr_t>(handle));
    if (found == objects_.end()) return nullptr;
    // A handle of another type gives null. The pointer is used after the lock is released and is
    // valid only until the object is removed.
    return std::get_if<T>(&found->second);
}

HDC GdiObjects::addDeviceContext(GdiDeviceContext dc) { return static_cast<HDC>(add(std::move(dc))); }
HBITMAP GdiObjects::addBitmap(GdiBitmap bitmap) { return static_cast<HBITMAP>(add(std::move(bitmap))); }
HFONT GdiObjects::addFont(GdiFont font) { return static_cast<HFONT>(add(std::move(font))); }

GdiDeviceContext* GdiObjects::deviceContext(HDC dc) { return find<GdiDeviceContext>(dc); }
GdiBitmap* GdiObjects::bitmap(HGDIOBJ object) { return find<GdiBitmap>(object); }
GdiFont* GdiObjects::font(HGDIOBJ object) { return find<GdiFont>(object); }

bool GdiObjects::remove(HGDIOBJ object) {
    std::lock_guard<std::mutex> guard(lock_);
    return objects_.erase(reinterpret_cast<uintptr_t>(object)) == 1;
}

bool GdiObjects::pixelsOf(HDC dc, PixelTarget& out) {
    GdiDeviceContext* context = deviceContext(dc);
    if (!context) return false;
    // The surface is asked on each call, so its answer can change between calls.
    if (context->surface) return context->surface->currentPixels(out);
    GdiBitmap* selected = bitmap(context->bitmap);
    if (!selected) return false;
    out = selected->target();
    return out.pixels != nullptr;
}

HDC createSurfaceDC(PixelSource* surface) {
    GdiDeviceContext dc;
    dc.surface = surface;
    return machine().service<GdiObjects>().addDeviceContext(dc);
}

void releaseSurfaceDC(HDC dc) { machine().service<GdiObjects>().remove(dc); }

}  // namespace platform::detail
