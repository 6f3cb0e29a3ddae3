/*
 * Implements DirectDraw surfaces as pixel memory owned by each Surface, with blits, flips, locks,
 * device contexts and colour keys. A drawing call takes the device's recursive lock, turns down
 * lost or busy surfaces, and hands PixelTarget views to the block routines. Changes to the primary
 * surface then go on to the host's display once a mode is set. In a flip chain the primary owns
 * its back buffers, and a flip exchanges memory between the objects instead of copying pixels.
 * Surfaces list themselves in the shared DeviceState, through which all of them can be marked lost
 * at once.
 */
#include <algorithm>
#include <cstring>

#include "display/blit.h"
#include "display/direct_draw_objects.h"
#include "modules/directx_installation.h"
#include "display/pixel_format.h"

namespace platform::detail {

namespace {

constexpr int pitchAlignment = 16;

int alignedPitch(int width, int bitsPerPixel) {
    const int bytes = width * bytesPerPixel(bitsPerPixel);
    // Rounds up to a multiple of 16 bytes: 101 pixels at 24 bits take 303 bytes and get a pitch of
    // 304.
    return (bytes + pitchAlignment - 1) / pitchAlignment * pitchAlignment;
}

// A caller's rectangle, or the whole surface when it gave none. False when
// the rectangle is empty or inverted.
bool rectOrWhole(const RECT* given, int width, int height, RECT& out) {
    // The rectangle is not compared with the surface's size, so it may reach outside; each caller
    // deals with that.
    out = given ? *given : RECT{0, 0, width, height};
    return out.left < out.right && out.top < out.bottom;
}

// The cast is unchecked: every surface pointer passed in must come from this class.
Surface* implementation(IDirectDrawSurface7* surface) { return static_cast<Surface*>(surface); }

}  // namespace

// The list holds only live surfaces, because the constructor adds each one and the destructor
// takes it out.
void DeviceState::loseAll() {
    for (Surface* surface : surfaces) surface->markLost();
}

// memory_ is sized from pitch_, so pitch_ must be declared before it in the class: members are
// initialised in declaration order, not in the order written here.
Surface::Surface(std::shared_ptr<DeviceState> device, const SurfaceShape& shape)
    : device_(std::move(device)),
      caps_(shape.caps),
      width_(shape.width),
      height_(shape.height),
      bitsPerPixel_(shape.bitsPerPixel),
      pitch_(alignedPitch(shape.width, shape.bitsPerPixel)),
      memory_(static_cast<size_t>(pitch_) * shape.height) {
    device_->surfaces.push_back(this);
    ++machine().service<DirectXUsage>().surfaces;
}

Surface* Surface::createFlipChain(std::shared_ptr<DeviceState> device, const SurfaceShape& front, int backBuffers) {
    // Handed to the caller as a plain pointer; its life ends through Release, which also ends the
    // back buffers.
    auto* primary = new Surface(device, front);
    primary->caps_ |= DDSCAPS_FRONTBUFFER | DDSCAPS_VISIBLE;
    SurfaceShape backShape = front;
    // Dropping the primary flag keeps showIfFront from sending back buffer drawing to the screen.
    backShape.caps = (front.caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER | DDSCAPS_VISIBLE)) | DDSCAPS_BACKBUFFER;
    for (int i = 0; i < backBuffers; ++i) {
        auto* back = new Surface(device, backShape);
        // The chain owns its back buffers: only the reference that
        // GetAttachedSurface hands out is counted on them.
        back->refs_ = 0;
        back->head_ = primary;
        // Numbers the back buffers from 1, leaving 0 to mean the memory the front started with.
        back->bufferId_ = i + 1;
        primary->backBuffers_.push_back(back);
    }
    return primary;
}

// Back buffers go first, each taking itself off the device's list, and a device context still open
// is released while the surface exists. The device's primary pointer is cleared so that it does
// not dangle.
Surface::~Surface() {
    for (Surface* back : backBuffers_) delete back;
    if (dc_) releaseSurfaceDC(dc_);
    auto& list = device_->surfaces;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (device_->primary == this) device_->primary = nullptr;
    --machine().service<DirectXUsage>().surfaces;
}

// --- IUnknown ------------------------------------------------------------------

HRESULT Surface::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The Surface3 and Surface4 interfaces are offered only if the machine's DirectX installation
    // has them, so a program probing for them sees that installation's version.
    const DirectXInstallation& installed = machine().service<DirectXInstallation>();
    // IUnknown is answered through one fixed base, so repeated queries give the same pointer,
    // which COM uses to compare objects.
    if (iid == IID_IUnknown || iid == IID_IDirectDrawSurface7)
        *object = static_cast<IDirectDrawSurface7*>(this);
    else if (iid == IID_IDirectDrawSurface)
        *object = static_cast<IDirectDrawSurface*>(this);
    else if (iid == IID_IDirectDrawSurface3 && installed.hasSurface3)
        *object = static_cast<IDirectDrawSurface3*>(this);
    else if (iid == IID_IDirectDrawSurface4 && installed.hasSurface4)
        *object = static_cast<IDirectDrawSurface4*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG Surface::AddRef() { return ++refs_; }

ULONG Surface::Release() {
    // Deleting the surface drops its own hold on the device state. This copy keeps the mutex alive
    // until guard, declared after it and so destroyed first, has unlocked it.
    std::shared_ptr<DeviceState> keep = device_;
    std::lock_guard<std::recursive_mutex> guard(keep->lock);
    // An idle back buffer sits at zero references, and one Release too many must not wrap the
    // unsigned count.
    if (refs_ == 0) return 0;
    const ULONG left = --refs_;
    // A back buffer goes with its primary, never alone.
    if (left == 0 && !head_) delete this;
    return left;
}

// --- Pixels ----------------------------------------------------------------------

PixelTarget Surface::target() { return {memory_.data(), width_, height_, bitsPerPixel_, pitch_}; }

bool Surface::currentPixels(PixelTarget& out) {
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    // The view points into this surface's current memory. A flip gives that memory to another
    // surface, so fetch the view again after one.
    out = target();
    return true;
}

std::optional<SourceKey> Surface::blitKey() const {
    if (!sourceKey_) return std::nullopt;
    return SourceKey{sourceKey_->dwColorSpaceLowValue, sourceKey_->dwColorSpaceHighValue};
}

HRESULT Surface::Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 src, LPRECT srcRect, DWORD flags, LPDDBLTFX fx) {
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    RECT dest;
    if (!rectOrWhole(destRect, width_, height_, dest)) return DDERR_INVALIDRECT;
    if (lost_) return DDERR_SURFACELOST;
    if (busy()) return DDERR_SURFACEBUSY;
    // A fill needs no source. dwFillColor is passed on as a raw pixel value, not as a COLORREF.
    if (flags & DDBLT_COLORFILL) {
        if (!fx) return DDERR_INVALIDPARAMS;
        fillBlock(target(), dest, fx->dwFillColor);
        showIfFront(dest);
        return DD_OK;
    }
    if (!src) return DDERR_INVALIDPARAMS;
    Surface* source = implementation(src);
    // Source and destination usually share one device, and then this locks the same mutex again,
    // which works because it is recursive.
    std::unique_lock<std::recursive_mutex> sourceGuard(source->device_->lock);
    RECT from;
    if (!rectOrWhole(srcRect, source->width_, source->height_, from)) return DDERR_INVALIDRECT;
    if (source->lost_) return DDERR_SURFACELOST;
    // Blitting a surface onto itself is allowed; its own state was already checked above.
    if (source->busy() && source != this) return DDERR_SURFACEBUSY;
    std::optional<SourceKey> key;
    if (flags & DDBLT_KEYSRC) {
        key = source->blitKey();
        // Asking for a keyed blit without a key set is an error, not a plain copy.
        if (!key) return DDERR_NOCOLORKEY;
    }
    stretchBlock(target(), dest, source->target(), from, key ? &*key : nullptr);
    showIfFront(dest);
    return DD_OK;
}

HRESULT Surface::BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 src, LPRECT srcRect, DWORD trans) {
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    if (!src) return DDERR_INVALIDPARAMS;
    Surface* source = implementation(src);
    std::unique_lock<std::recursive_mutex> sourceGuard(source->device_->lock);
    RECT from;
    if (!rectOrWhole(srcRect, source->width_, source->height_, from)) return DDERR_INVALIDRECT;
    // Nothing is written before all the checks have passed, so a failed call leaves the
    // destination as it was.
    if (lost_ || source->lost_) return DDERR_SURFACELOST;
    if (busy() || (source->busy() && source != this)) return DDERR_SURFACEBUSY;
    std::optional<SourceKey> key;
    if (trans & DDBLTFAST_SRCCOLORKEY) {
        key = source->blitKey();
        if (!key) return DDERR_NOCOLORKEY;
    }
    // Positions beyond the surface are clipped away, not wrapped.
    const int destX = static_cast<int>(std::min<DWORD>(x, static_cast<DWORD>(width_)));
    // The clamp comes before the cast to int. On a surface 480 high, y = 0xFFFFFFF6 becomes 480,
    // just below the last row, instead of -10.
    const int destY = static_cast<int>(std::min<DWORD>(y, static_cast<DWORD>(height_)));
    copyBlock(target(), destX, destY, source->target(), from.left, from.top, from.right - from.left,
              from.bottom - from.top, key ? &*key : nullptr);
    // BltFast does not scale, so the changed area has the source rectangle's size. It may run past
    // the edges; showIfFront clips it.
    showIfFront(RECT{destX, destY, destX + (from.right - from.left), destY + (from.bottom - from.top)});
    return DD_OK;
}

// --- The flip chain ----------------------------------------------------------------

void Surface::rotateChain() {
    // The front takes the first back buffer's memory, each back buffer the
    // next one's, and the last the old front's: a swap for one back buffer.
    for (Surface* back : backBuffers_) {
        // Swapping only the memory is enough because back buffers are created with the front's
        // size and depth, so the pitch fits either block.
        std::swap(memory_, back->memory_);
        // The id travels with its memory, which is how flipToFirstBuffer recognises the original
        // front.
        std::swap(bufferId_, back->bufferId_);
    }
}

// The frame borrows memory_ and does not copy it, so it holds only until the next flip or the end
// of the surface.
FrameView Surface::frameView() const {
    FrameView frame;
    frame.width = width_;
    frame.height = height_;
    frame.bitsPerPixel = bitsPerPixel_;
    frame.pitch = pitch_;
    frame.pixels = memory_.data();
    return frame;
}

void Surface::presentFront() {
    if (!device_->modeSet) return;
    machine().host().display->present(frameView());
}

// Drawing on the visible surface reaches the screen without a flip.
void Surface::showIfFront(const RECT& changed) {
    if (!(caps_ & DDSCAPS_PRIMARYSURFACE) || !device_->modeSet) return;
    // Clipped in a copy, since callers pass rectangles that may reach outside the surface.
    RECT area = changed;
    if (!clipToTarget(target(), area)) return;
    machine().host().display->showDrawn(frameView(), FrameArea{area.left, area.top, area.right, area.bottom});
}

HRESULT Surface::Flip(LPDIRECTDRAWSURFACE7 target, DWORD flags) {
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    if (backBuffers_.empty()) return DDERR_NOTFLIPPABLE;
    // A target may be named only if it is the first back buffer; null means the same flip.
    if (target && implementation(target) != backBuffers_.front()) return DDERR_INVALIDPARAMS;
    if (lost_) return DDERR_SURFACELOST;
    // Every surface in the chain must be idle: a pointer from Lock or an open device context would
    // otherwise refer to memory that has moved to another surface.
    if (busy() || std::any_of(backBuffers_.begin(), backBuffers_.end(), [](Surface* s) { return s->busy(); }))
        return DDERR_SURFACEBUSY;
    DisplayAdapter& adapter = machine().service<DisplayAdapter>();
    // When the adapter calls for a loss, the whole chain is marked and nothing is swapped. Restore
    // likewise works on the whole chain.
    if (adapter.takeLoseOnFlip()) {
        markLost();
        for (Surface* back : backBuffers_) back->markLost();
        return DDERR_SURFACELOST;
    }
    // With DDFLIP_WAIT the call polls until the adapter stops reporting that it is still drawing.
    // Without it, one such report ends the call before any swap, and the caller can try again.
    if (flags & DDFLIP_WAIT) {
        while (adapter.takeStillDrawing()) {}
    } else if (adapter.takeStillDrawing()) {
        return DDERR_WASSTILLDRAWING;
    }
    rotateChain();
    // Must follow the rotation, because it presents whatever memory this surface holds now.
    presentFront();
    return DD_OK;
}

void Surface::flipToFirstBuffer() {
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    // Id 0 in front means the original memory is already showing, so nothing needs to be swapped
    // or presented.
    if (backBuffers_.empty() || bufferId_ == 0) return;
    while (bufferId_ != 0) rotateChain();
    // Presented once after the loop, so the steps in between do not reach the screen.
    presentFront();
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* attached) {
    if (!caps || !attached) return DDERR_INVALIDPARAMS;
    *attached = nullptr;
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    if (!(caps->dwCaps & DDSCAPS_BACKBUFFER)) return DDERR_NOTFOUND;
    Surface* next = nullptr;
    if (!backBuffers_.empty()) {
        next = backBuffers_.front();
    } else if (head_) {
        // Asked on a back buffer, this answers the next one in the chain. The last has no
        // successor and gives DDERR_NOTFOUND, so a caller walking the chain comes to an end.
        auto& chain = head_->backBuffers_;
        auto at = std::find(chain.begin(), chain.end(), this);
        if (at != chain.end() && at + 1 != chain.end()) next = *(at + 1);
    }
    if (!next) return DDERR_NOTFOUND;
    // The caller owes a Release for this reference. A back buffer falling back to zero is not
    // deleted, as it has a head.
    next->AddRef();
    *attached = next;
    return DD_OK;
}

HRESULT Surface::IsLost() {
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    return lost_ ? DDERR_SURFACELOST : DD_OK;
}

HRESULT Surface::Restore() {
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    // Restoring any member of a flip chain restores the whole chain.
    Surface& head = chainHead();
    head.restoreMemory();
    for (Surface* back : head.backBuffers_) back->restoreMemory();
    return DD_OK;
}

// --- Descriptions ----------------------------------------------------------------

void Surface::fillCaps(DDSCAPS2& caps) const {
    caps = DDSCAPS2{};
    caps.dwCaps = caps_;
}

HRESULT Surface::GetCaps(LPDDSCAPS2 caps) {
    if (!caps) return DDERR_INVALIDPARAMS;
    fillCaps(*caps);
    return DD_OK;
}

HRESULT Surface::GetPixelFormat(LPDDPIXELFORMAT format) {
    if (!format) return DDERR_INVALIDPARAMS;
    describeRgbFormat(bitsPerPixel_, *format);
    return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 desc) {
    // The caller's size field is checked before anything is written, since a smaller structure
    // would be overrun.
    if (!desc || !validDescSize(desc->dwSize, true)) return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    // Saved first because the reset clears the size along with everything else.
    const DWORD size = desc->dwSize;
    *desc = DDSURFACEDESC2{};
    desc->dwSize = size;
    desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(width_);
    desc->dwHeight = static_cast<DWORD>(height_);
    desc->lPitch = pitch_;
    // Only the front of a chain lists back buffers, so a back buffer's description carries no
    // count.
    if (!backBuffers_.empty()) {
        desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc->dwBackBufferCount = static_cast<DWORD>(backBuffers_.size());
    }
    if (sourceKey_) {
        desc->dwFlags |= DDSD_CKSRCBLT;
        desc->ddckCKSrcBlt = *sourceKey_;
    }
    describeRgbFormat(bitsPerPixel_, desc->ddpfPixelFormat);
    fillCaps(desc->ddsCaps);
    return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC desc) {
    if (!desc || !validDescSize(desc->dwSize, false)) return DDERR_INVALIDPARAMS;
    // The older structure is filled by way of the newer one and then narrowed, so both report the
    // same facts. On failure the caller's structure stays untouched.
    DDSURFACEDESC2 full{};
    full.dwSize = sizeof(DDSURFACEDESC2);
    const HRESULT result = GetSurfaceDesc(&full);
    if (result == DD_OK) narrow(full, *desc);
    return result;
}

// --- Memory and device context ---------------------------------------------------

HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) {
    if (!desc || !validDescSize(desc->dwSize, true)) return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    RECT area;
    // Blits may reach over the edge, but here the caller gets a bare pointer, so the rectangle
    // must lie wholly inside.
    if (!rectOrWhole(rect, width_, height_, area) || area.left < 0 || area.top < 0 || area.right > width_ ||
        area.bottom > height_)
        return DDERR_INVALIDRECT;
    if (lost_) return DDERR_SURFACELOST;
    if (busy()) return DDERR_SURFACEBUSY;
    // This resets the whole description, so the surface pointer and its flag have to be added
    // afterwards. It takes the lock again, which the recursive mutex allows.
    const HRESULT described = GetSurfaceDesc(desc);
    if (described != DD_OK) return described;
    desc->dwFlags |= DDSD_LPSURFACE;
    // Points at the area's top left pixel: at 16 bits with a pitch of 1280, left 10 and top 2 give
    // 2 * 1280 + 10 * 2 = 2580 bytes. Rows are still a whole surface pitch apart.
    desc->lpSurface = target().row(area.top) + static_cast<ptrdiff_t>(area.left) * bytesPerPixel(bitsPerPixel_);
    locked_ = true;
    return DD_OK;
}

HRESULT Surface::Unlock(LPRECT rect) {
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    // A surface has at most one lock, so the rectangle is not needed to find it.
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return DD_OK;
}

HRESULT Surface::GetDC(HDC* dc) {
    if (!dc) return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    if (lost_) return DDERR_SURFACELOST;
    // One device context at a time. An open one is reported ahead of a lock, and with a different
    // error.
    if (dc_) return DDERR_DCALREADYCREATED;
    if (locked_) return DDERR_SURFACEBUSY;
    dc_ = createSurfaceDC(this);
    if (!dc_) return DDERR_CANTCREATEDC;
    *dc = dc_;
    return DD_OK;
}

HRESULT Surface::ReleaseDC(HDC dc) {
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    // Only the handle GetDC gave out is accepted; null or another context's handle leaves the open
    // one in place.
    if (!dc_ || dc != dc_) return DDERR_NODC;
    releaseSurfaceDC(dc_);
    dc_ = nullptr;
    return DD_OK;
}

// --- Colour keys -------------------------------------------------------------------

HRESULT Surface::SetColorKey(DWORD flags, LPDDCOLORKEY key) {
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
    // A null key removes the stored one, after which keyed blits from this surface fail with
    // DDERR_NOCOLORKEY.
    if (!key) {
        sourceKey_.reset();
        return DD_OK;
    }
    DDCOLORKEY stored = *key;
    // Without a colour space the key is the one low value.
    if (!(flags & DDCKEY_COLORSPACE)) stored.dwColorSpaceHighValue = stored.dwColorSpaceLowValue;
    sourceKey_ = stored;
    return DD_OK;
}

HRESULT Surface::GetColorKey(DWORD flags, LPDDCOLORKEY key) {
    if (!key) return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> guard(device_->lock);
    if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
    // The answer is the key as stored, so one set without a colour space comes back with both
    // values equal.
    if (!sourceKey_) return DDERR_NOCOLORKEY;
    *key = *sourceKey_;
    return DD_OK;
}

}  // namespace platform::detail
