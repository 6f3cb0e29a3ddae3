/*
 * Implements the DirectDraw device: cooperative level, display modes and the creation of surfaces.
 * A caller first sets a cooperative level, without which no surface is made; changing the mode
 * further needs the exclusive level. The mode, level and primary live in the state shared with the
 * surfaces, and a mode change marks those surfaces lost. Calls through the older description
 * convert it to the wide one and run the same code. The machine's services supply the mode list,
 * the installed interfaces and any scripted failure.
 */
#include <cstring>

#include "display/direct_draw_objects.h"
#include "modules/directx_installation.h"

namespace platform::detail {

namespace {

// Which device holds the display in exclusive mode: one at a time per machine.
struct ExclusiveOwner : MachineService {
    // Guards the owner across devices, since each device has a state lock of its own. Where both
    // are held, the state lock is taken first; the reverse order could deadlock.
    std::mutex lock;
    // Used only for comparing addresses, never dereferenced.
    const void* owner = nullptr;
};

constexpr int maxSurfaceSide = 8192;
constexpr DWORD videoMemoryBytes = 32u << 20;

// Overwrites the whole description, dwSize included, so a caller with a size of its own must put
// it back. The refresh flag stays set even when the rate is not wanted and is given as 0. A
// 1024-pixel row at 16 bits has a pitch of 2048.
void describeMode(const DisplayModeInfo& mode, bool withRefreshRate, DDSURFACEDESC2& desc) {
    desc = DDSURFACEDESC2{};
    desc.dwSize = sizeof(DDSURFACEDESC2);
    desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    desc.dwWidth = static_cast<DWORD>(mode.width);
    desc.dwHeight = static_cast<DWORD>(mode.height);
    desc.lPitch = mode.width * (mode.bitsPerPixel / 8);
    desc.dwRefreshRate = withRefreshRate ? static_cast<DWORD>(mode.refreshRate) : 0;
    describeRgbFormat(mode.bitsPerPixel, desc.ddpfPixelFormat);
}

// A field restricts the match only when its flag is set, and a missing template accepts every
// mode. A flagged refresh rate of 0 also accepts any rate.
bool matchesTemplate(const DisplayModeInfo& mode, const DDSURFACEDESC2* templ) {
    if (!templ) return true;
    if ((templ->dwFlags & DDSD_WIDTH) && templ->dwWidth != static_cast<DWORD>(mode.width)) return false;
    if ((templ->dwFlags & DDSD_HEIGHT) && templ->dwHeight != static_cast<DWORD>(mode.height)) return false;
    if ((templ->dwFlags & DDSD_PIXELFORMAT) &&
        templ->ddpfPixelFormat.dwRGBBitCount != static_cast<DWORD>(mode.bitsPerPixel))
        return false;
    if ((templ->dwFlags & DDSD_REFRESHRATE) && templ->dwRefreshRate != 0 &&
        templ->dwRefreshRate != static_cast<DWORD>(mode.refreshRate))
        return false;
    return true;
}

// The depth an offscreen surface asks for, or 0 for one we cannot hold.
int requestedDepth(const DDSURFACEDESC2& desc, int modeDepth) {
    // Without a pixel format the surface follows the display mode. Otherwise the masks must match
    // one of the two layouts that describeRgbFormat reports.
    if (!(desc.dwFlags & DDSD_PIXELFORMAT)) return modeDepth;
    const DDPIXELFORMAT& format = desc.ddpfPixelFormat;
    if (!(format.dwFlags & DDPF_RGB)) return 0;
    if (format.dwRGBBitCount == 16 && format.dwRBitMask == 0xF800 && format.dwGBitMask == 0x07E0 &&
        format.dwBBitMask == 0x001F)
        return 16;
    if (format.dwRGBBitCount == 32 && format.dwRBitMask == 0xFF0000 && format.dwGBitMask == 0x00FF00 &&
        format.dwBBitMask == 0x0000FF)
        return 32;
    return 0;
}

// The fields the two surface descriptions share; the caller has cleared the rest.
template <class From, class To>
void copyCommonFields(const From& from, To& to) {
    // dwSize is left out because it differs between the two structures; the callers set it
    // themselves.
    to.dwFlags = from.dwFlags;
    to.dwHeight = from.dwHeight;
    to.dwWidth = from.dwWidth;
    to.lPitch = from.lPitch;
    to.dwBackBufferCount = from.dwBackBufferCount;
    to.dwRefreshRate = from.dwRefreshRate;
    to.dwAlphaBitDepth = from.dwAlphaBitDepth;
    to.lpSurface = from.lpSurface;
    to.ddckCKDestOverlay = from.ddckCKDestOverlay;
    to.ddckCKDestBlt = from.ddckCKDestBlt;
    to.ddckCKSrcOverlay = from.ddckCKSrcOverlay;
    to.ddckCKSrcBlt = from.ddckCKSrcBlt;
    to.ddpfPixelFormat = from.ddpfPixelFormat;
    to.ddsCaps.dwCaps = from.ddsCaps.dwCaps;
}

}  // namespace

bool validDescSize(DWORD size, bool second) {
    // One fixed size per version is accepted beside this build's sizeof, so code that fills in a
    // description must keep the caller's dwSize.
    return second ? (size == 124 || size == sizeof(DDSURFACEDESC2)) : (size == 108 || size == sizeof(DDSURFACEDESC));
}

DDSURFACEDESC2 widen(const DDSURFACEDESC& desc) {
    DDSURFACEDESC2 wide{};
    wide.dwSize = sizeof(DDSURFACEDESC2);
    copyCommonFields(desc, wide);
    return wide;
}

void narrow(const DDSURFACEDESC2& from, DDSURFACEDESC& to) {
    // Saved first, because the reset below would wipe the size the caller passed in.
    const DWORD size = to.dwSize;
    to = DDSURFACEDESC{};
    to.dwSize = size;
    copyCommonFields(from, to);
}

void describeRgbFormat(int bitsPerPixel, DDPIXELFORMAT& format) {
    format = DDPIXELFORMAT{};
    format.dwSize = sizeof(DDPIXELFORMAT);
    format.dwFlags = DDPF_RGB;
    format.dwRGBBitCount = static_cast<DWORD>(bitsPerPixel);
    if (bitsPerPixel == 16) {
        format.dwRBitMask = 0xF800;
        format.dwGBitMask = 0x07E0;
        format.dwBBitMask = 0x001F;
    } else {
        format.dwRBitMask = 0xFF0000;
        format.dwGBitMask = 0x00FF00;
        format.dwBBitMask = 0x0000FF;
    }
}

Device::Device() : state_(std::make_shared<DeviceState>()) {
    // Until a mode is set, surfaces are shaped after the desktop.
    state_->mode = machine().service<DisplayAdapter>().desktopMode;
    ++machine().service<DirectXUsage>().devices;
}

Device::~Device() {
    // Closes the host display if this device opened it and gives up exclusive ownership, so that
    // another device can claim it.
    leaveExclusiveMode();
    --machine().service<DirectXUsage>().devices;
}

// --- IUnknown ------------------------------------------------------------------

HRESULT Device::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // An interface that the installation lacks is refused just like an unknown one, with the
    // result left null. The casts matter: each interface is a separate base with its own address,
    // and IUnknown is answered through IDirectDraw so that its address stays the same.
    const DirectXInstallation& installed = machine().service<DirectXInstallation>();
    if (iid == IID_IUnknown || iid == IID_IDirectDraw)
        *object = static_cast<IDirectDraw*>(this);
    else if (iid == IID_IDirectDraw2 && installed.hasDirectDraw2)
        *object = static_cast<IDirectDraw2*>(this);
    else if (iid == IID_IDirectDraw7 && installed.hasDirectDraw7)
        *object = static_cast<IDirectDraw7*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG Device::AddRef() { return ++refs_; }

ULONG Device::Release() {
    // The count is kept in a local because the member is gone after the delete.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

// --- Cooperative level and display modes ---------------------------------------

void Device::leaveExclusiveMode() {
    // The lock is recursive, which lets RestoreDisplayMode take it again below.
    std::lock_guard<std::recursive_mutex> guard(state_->lock);
    RestoreDisplayMode();
    if (!state_->exclusive()) return;
    ExclusiveOwner& exclusive = machine().service<ExclusiveOwner>();
    std::lock_guard<std::mutex> ownerGuard(exclusive.lock);
    if (exclusive.owner == this) exclusive.owner = nullptr;
    // Zero means that no level is set at all, so surfaces cannot be made until SetCooperativeLevel
    // stores new flags.
    state_->cooperativeFlags = 0;
}

HRESULT Device::SetCooperativeLevel(HWND window, DWORD flags) {
    // A scripted failure wins over argument checks and leaves the state as it was.
    const HRESULT scripted = machine().service<DisplayAdapter>().cooperativeLevelResult;
    if (FAILED(scripted)) return scripted;
    const bool normal = flags & DDSCL_NORMAL;
    const bool exclusive = flags & DDSCL_EXCLUSIVE;
    const bool fullscreen = flags & DDSCL_FULLSCREEN;
    // Two combinations pass: normal without the other two, or exclusive together with fullscreen
    // and a window. Normal with fullscreen fails the second test, and both or neither of normal
    // and exclusive fail the first.
    if (normal == exclusive || exclusive != fullscreen || (exclusive && !window)) return DDERR_INVALIDPARAMS;

    std::lock_guard<std::recursive_mutex> guard(state_->lock);
    if (exclusive) {
        ExclusiveOwner& owner = machine().service<ExclusiveOwner>();
        std::lock_guard<std::mutex> ownerGuard(owner.lock);
        // The device that already owns the display may ask again, for example with another window.
        if (owner.owner && owner.owner != this) return DDERR_EXCLUSIVEMODEALREADYSET;
        owner.owner = this;
    } else if (state_->exclusive()) {
        // Must come before the new flags are stored, since it resets them to 0. It also returns
        // the display to the desktop mode.
        leaveExclusiveMode();
    }
    state_->cooperativeFlags = flags;
    state_->window = window;
    return DD_OK;
}

HRESULT Device::EnumDisplayModes(DWORD flags, LPDDSURFACEDESC2 templ, LPVOID context,
                                 LPDDENUMMODESCALLBACK2 callback) {
    if (!callback || (templ && !validDescSize(templ->dwSize, true))) return DDERR_INVALIDPARAMS;
    // A copy, so that the callback may call back into DirectDraw.
    const std::vector<DisplayModeInfo> modes = machine().service<DisplayAdapter>().modes;
    for (const DisplayModeInfo& mode : modes) {
        if (!matchesTemplate(mode, templ)) continue;
        DDSURFACEDESC2 desc;
        describeMode(mode, flags & DDEDM_REFRESHRATES, desc);
        // A cancel from the callback ends the enumeration early but still counts as success.
        if (callback(&desc, context) == DDENUMRET_CANCEL) break;
    }
    return DD_OK;
}

namespace {
// Carries the caller's callback and context through the wide enumeration.
struct NarrowEnumeration {
    LPDDENUMMODESCALLBACK callback;
    LPVOID context;
};

// Called once per wide mode: narrows the description and passes the caller's answer back, so a
// cancel still stops the loop.
HRESULT CALLBACK narrowMode(LPDDSURFACEDESC2 wide, LPVOID context) {
    auto* narrowing = static_cast<NarrowEnumeration*>(context);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(DDSURFACEDESC);
    narrow(*wide, desc);
    return narrowing->callback(&desc, narrowing->context);
}
}  // namespace

HRESULT Device::EnumDisplayModes(DWORD flags, LPDDSURFACEDESC templ, LPVOID context,
                                 LPDDENUMMODESCALLBACK callback) {
    if (!callback || (templ && !validDescSize(templ->dwSize, false))) return DDERR_INVALIDPARAMS;
    // May live on the stack, because the enumeration finishes before this call returns.
    NarrowEnumeration narrowing{callback, context};
    DDSURFACEDESC2 wideTemplate;
    if (templ) wideTemplate = widen(*templ);
    return EnumDisplayModes(flags, templ ? &wideTemplate : nullptr, &narrowing, narrowMode);
}

HRESULT Device::GetDisplayMode(LPDDSURFACEDESC2 desc) {
    if (!desc || !validDescSize(desc->dwSize, true)) return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> guard(state_->lock);
    // describeMode rewrites dwSize, so the caller's value is saved here and put back afterwards.
    const DWORD size = desc->dwSize;
    describeMode(state_->mode, true, *desc);
    desc->dwSize = size;
    return DD_OK;
}

HRESULT Device::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate, DWORD flags) {
    std::lock_guard<std::recursive_mutex> guard(state_->lock);
    if (!state_->exclusive()) return DDERR_NOEXCLUSIVEMODE;
    const DisplayAdapter& adapter = machine().service<DisplayAdapter>();
    const DisplayModeInfo* chosen = nullptr;
    // The search does not stop at the first match, so the last one wins: with rates 60 and 75
    // listed in that order, a refreshRate of 0 picks 75.
    for (const DisplayModeInfo& mode : adapter.modes)
        if (static_cast<DWORD>(mode.width) == width && static_cast<DWORD>(mode.height) == height &&
            static_cast<DWORD>(mode.bitsPerPixel) == bitsPerPixel &&
            (refreshRate == 0 || static_cast<DWORD>(mode.refreshRate) == refreshRate))
            chosen = &mode;
    if (!chosen) return DDERR_INVALIDMODE;
    // Surfaces are only made at 16 and 32 bits.
    if (chosen->bitsPerPixel != 16 && chosen->bitsPerPixel != 32) return DDERR_UNSUPPORTEDMODE;
    // The state changes only after the host display has opened, so a failure here keeps the
    // previous mode and its surfaces.
    if (!machine().host().display->open(chosen->width, chosen->height, chosen->bitsPerPixel)) return DDERR_GENERIC;
    state_->modeSet = true;
    state_->mode = *chosen;
    // Surfaces made for the old mode no longer fit the screen.
    state_->loseAll();
    return DD_OK;
}

HRESULT Device::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) {
    return SetDisplayMode(width, height, bitsPerPixel, 0, 0);
}

HRESULT Device::RestoreDisplayMode() {
    std::lock_guard<std::recursive_mutex> guard(state_->lock);
    // Without a mode set by this device there is nothing to undo, and its surfaces are not marked
    // lost.
    if (!state_->modeSet) return DD_OK;
    machine().host().display->close();
    state_->modeSet = false;
    state_->mode = machine().service<DisplayAdapter>().desktopMode;
    state_->loseAll();
    return DD_OK;
}

HRESULT Device::FlipToGDISurface() {
    std::lock_guard<std::recursive_mutex> guard(state_->lock);
    // Without a primary there is nothing to flip, which still counts as success.
    if (state_->primary) state_->primary->flipToFirstBuffer();
    return DD_OK;
}

HRESULT Device::WaitForVerticalBlank(DWORD flags, HANDLE event) { return DD_OK; }

HRESULT Device::GetAvailableVidMem(LPDDSCAPS2 caps, LPDWORD total, LPDWORD free) {
    if (!caps) return DDERR_INVALIDPARAMS;
    // Total and free get the same fixed figure, 32 x 1,048,576 = 33,554,432 bytes; surfaces
    // already made are not subtracted. Either pointer may be null.
    const DWORD bytes = machine().service<DisplayAdapter>().hasVideoMemory ? videoMemoryBytes : 0;
    if (total) *total = bytes;
    if (free) *free = bytes;
    return DD_OK;
}

HRESULT Device::RestoreAllSurfaces() {
    std::lock_guard<std::recursive_mutex> guard(state_->lock);
    // This only clears the lost marks; no pixel memory is allocated or refilled.
    for (Surface* surface : state_->surfaces) surface->restoreMemory();
    return DD_OK;
}

HRESULT Device::TestCooperativeLevel() {
    std::lock_guard<std::recursive_mutex> guard(state_->lock);
    return state_->cooperativeFlags ? DD_OK : DDERR_NOCOOPERATIVELEVELSET;
}

// --- Surfaces ----------------------------------------------------------------------

HRESULT Device::createSurface(const DDSURFACEDESC2& desc, Surface** made) {
    *made = nullptr;
    const DisplayAdapter& adapter = machine().service<DisplayAdapter>();
    if (FAILED(adapter.createSurfaceResult)) return adapter.createSurfaceResult;
    if (!(desc.dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> guard(state_->lock);
    // Any level will do here; the exclusive one is demanded further down, for flip chains only.
    if (!state_->cooperativeFlags) return DDERR_NOCOOPERATIVELEVELSET;

    const DWORD caps = desc.ddsCaps.dwCaps;
    if ((caps & DDSCAPS_VIDEOMEMORY) && (caps & DDSCAPS_SYSTEMMEMORY)) return DDERR_INVALIDCAPS;
    if ((caps & DDSCAPS_VIDEOMEMORY) && !adapter.hasVideoMemory) return DDERR_OUTOFVIDEOMEMORY;
    // Where the surface ends up when the caller lets DirectDraw choose.
    DWORD placement = caps & (DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY);
    // With neither placement asked for, an adapter with video memory yields video plus local video
    // memory, and one without yields system memory.
    if (!placement) placement = adapter.hasVideoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    if (placement & DDSCAPS_VIDEOMEMORY) placement |= DDSCAPS_LOCALVIDMEM;

    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (state_->primary) return DDERR_PRIMARYSURFACEALREADYEXISTS;
        // The primary always takes its size from the current mode, so a caller that gives one is
        // refused.
        if (desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
        SurfaceShape shape{DDSCAPS_PRIMARYSURFACE | (caps & (DDSCAPS_FLIP | DDSCAPS_COMPLEX)) | placement,
                           state_->mode.width, state_->mode.height, state_->surfaceDepth()};
        if (caps & DDSCAPS_FLIP) {
            // A flip chain needs the complex flag and a back buffer count of 1 to 3.
            // createFlipChain relies on the lower bound; a count of 3 asks for one front and three
            // back buffers.
            if (!(caps & DDSCAPS_COMPLEX) || !(desc.dwFlags & DDSD_BACKBUFFERCOUNT) || desc.dwBackBufferCount < 1)
                return DDERR_INVALIDCAPS;
            if (desc.dwBackBufferCount > 3) return DDERR_INVALIDPARAMS;
            if (!state_->exclusive()) return DDERR_NOEXCLUSIVEMODE;
            *made = Surface::createFlipChain(state_, shape, static_cast<int>(desc.dwBackBufferCount));
        } else {
            *made = new Surface(state_, shape);
        }
        // A plain pointer that takes no reference; while it is set, a second primary is refused.
        state_->primary = *made;
        return DD_OK;
    }
    if (caps & DDSCAPS_OFFSCREENPLAIN) {
        // Both flags must be present, hence the comparison with the full mask instead of a test
        // for nonzero.
        if ((desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
        if (desc.dwWidth < 1 || desc.dwHeight < 1 || desc.dwWidth > maxSurfaceSide ||
            desc.dwHeight > maxSurfaceSide)
            return DDERR_INVALIDPARAMS;
        const int depth = requestedDepth(desc, state_->surfaceDepth());
        if (!depth) return DDERR_INVALIDPIXELFORMAT;
        *made = new Surface(state_, {DDSCAPS_OFFSCREENPLAIN | placement, static_cast<int>(desc.dwWidth),
                                     static_cast<int>(desc.dwHeight), depth});
        return DD_OK;
    }
    // Surfaces that are neither primary nor offscreen plain are not supported.
    return DDERR_INVALIDCAPS;
}

HRESULT Device::CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) {
    if (!surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!desc || !validDescSize(desc->dwSize, true)) return DDERR_INVALIDPARAMS;
    if (outer) return CLASS_E_NOAGGREGATION;
    Surface* made = nullptr;
    const HRESULT result = createSurface(*desc, &made);
    // On failure made stays null, and so does the caller's pointer.
    if (made) *surface = made->asSurface7();
    return result;
}

HRESULT Device::CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, IUnknown* outer) {
    if (!surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!desc || !validDescSize(desc->dwSize, false)) return DDERR_INVALIDPARAMS;
    if (outer) return CLASS_E_NOAGGREGATION;
    Surface* made = nullptr;
    // The widened description is a temporary that lives until createSurface returns. The result
    // goes out through the oldest surface interface, not version 7.
    const HRESULT result = createSurface(widen(*desc), &made);
    if (made) *surface = made->asSurface();
    return result;
}

}  // namespace platform::detail
