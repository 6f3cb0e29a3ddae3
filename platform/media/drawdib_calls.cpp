// DrawDib: drawing packed DIBs onto device contexts.
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/machine.h"
#include "media/dib_drawing.h"
#include "win/vfw.h"

namespace {

struct DrawDibContext {
    std::vector<int> columns;  // the stretch's column map, kept between draws
};

class DrawDibContexts : public platform::MachineService {
public:
    // The map's values free themselves, but its keys are plain pointers from DrawDibOpen and have
    // to be deleted here.
    ~DrawDibContexts() override {
        for (auto& entry : open) delete entry.first;
    }
    std::mutex lock;
    std::unordered_map<HDRAWDIB, std::unique_ptr<DrawDibContext>> open;
};

DrawDibContexts& contexts() { return platform::machine().service<DrawDibContexts>(); }

}  // namespace

HDRAWDIB VFWAPI DrawDibOpen() {
    // The handle is an empty object whose address serves as the key; the drawing state lives in
    // the map's value.
    auto* handle = new HDRAWDIB__{};
    DrawDibContexts& all = contexts();
    std::lock_guard<std::mutex> guard(all.lock);
    all.open.emplace(handle, std::make_unique<DrawDibContext>());
    return handle;
}

BOOL VFWAPI DrawDibClose(HDRAWDIB hdd) {
    DrawDibContexts& all = contexts();
    std::lock_guard<std::mutex> guard(all.lock);
    // A null, foreign or already closed handle is not in the map, so it is refused before the
    // delete.
    if (!all.open.erase(hdd)) return FALSE;
    delete hdd;
    return TRUE;
}

BOOL VFWAPI DrawDibDraw(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, int dxDst, int dyDst, LPBITMAPINFOHEADER lpbi,
                        LPVOID lpBits, int xSrc, int ySrc, int dxSrc, int dySrc, UINT wFlags) {
    DrawDibContext* context = nullptr;
    {
        DrawDibContexts& all = contexts();
        std::lock_guard<std::mutex> guard(all.lock);
        auto found = all.open.find(hdd);
        if (found == all.open.end()) return FALSE;
        // The context sits behind its own allocation, so opening other handles does not move it
        // once the lock is gone. Closing this handle, or drawing with it on another thread, must
        // wait until the draw returns.
        context = found->second.get();
    }
    platform::detail::DibSource source;
    if (!platform::detail::describeDib(lpbi, lpBits, source)) return FALSE;
    // The source sizes are settled first because the target sizes fall back on them: with -1
    // throughout, a 320 by 240 bitmap is drawn at 320 by 240.
    if (dxSrc == -1) dxSrc = source.width;
    if (dySrc == -1) dySrc = source.height;
    if (dxDst == -1) dxDst = dxSrc;
    if (dyDst == -1) dyDst = dySrc;
    // The source rectangle must lie inside the bitmap; an empty one draws
    // nothing.
    if (xSrc < 0 || ySrc < 0 || dxSrc < 0 || dySrc < 0 || dxDst < 0 || dyDst < 0 ||
        int64_t{xSrc} + dxSrc > source.width || int64_t{ySrc} + dySrc > source.height)
        return FALSE;
    // The bitmap and rectangles have been checked by now, but the device context has not been
    // looked at.
    if (wFlags & DDF_DONTDRAW) return TRUE;
    platform::PixelTarget target;
    if (!platform::deviceContextPixels(hdc, target)) return FALSE;
    if (target.bitsPerPixel != 16 && target.bitsPerPixel != 24 && target.bitsPerPixel != 32) return FALSE;
    platform::detail::drawDib(target, {xDst, yDst, dxDst, dyDst}, source, {xSrc, ySrc, dxSrc, dySrc},
                              context->columns);
    return TRUE;
}
