// The objects behind the DirectDraw interfaces: the device and its surfaces.
//
// One Device object answers IDirectDraw, IDirectDraw2 and IDirectDraw7; one
// Surface object answers IDirectDrawSurface, 3, 4 and 7 (which of the
// optional ones depends on the machine's DirectX installation). A device and
// its surfaces share a DeviceState: its lock serialises every call on any of
// them, and surfaces keep it alive when the device goes first.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "display/blit.h"
#include "display/display_adapter.h"
#include "display/gdi_objects.h"
#include "kernel/large_page_allocator.h"
#include "win/ddraw.h"

namespace platform::detail {

class Surface;

struct DeviceState {
    std::recursive_mutex lock;
    DWORD cooperativeFlags = 0;     // 0: SetCooperativeLevel not called yet
    HWND window = nullptr;
    bool modeSet = false;           // SetDisplayMode opened the host display
    DisplayModeInfo mode;           // the mode surfaces are made for
    Surface* primary = nullptr;
    std::vector<Surface*> surfaces; // every live surface of this device

    bool exclusive() const { return (cooperativeFlags & DDSCL_EXCLUSIVE) != 0; }
    int surfaceDepth() const { return mode.bitsPerPixel == 16 ? 16 : 32; }
    void loseAll();
};

struct SurfaceShape {
    DWORD caps = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
};

class Surface final : public IDirectDrawSurface7,
                      public IDirectDrawSurface,
                      public IDirectDrawSurface3,
                      public IDirectDrawSurface4,
                      public PixelSource {
public:
    Surface(std::shared_ptr<DeviceState> device, const SurfaceShape& shape);
    // A primary with its back buffers; count >= 1.
    static Surface* createFlipChain(std::shared_ptr<DeviceState> device, const SurfaceShape& front, int backBuffers);

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IDirectDrawSurface7
    STDMETHOD(Blt)(LPRECT destRect, LPDIRECTDRAWSURFACE7 src, LPRECT srcRect, DWORD flags, LPDDBLTFX fx) override;
    STDMETHOD(BltFast)(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 src, LPRECT srcRect, DWORD trans) override;
    STDMETHOD(Flip)(LPDIRECTDRAWSURFACE7 target, DWORD flags) override;
    STDMETHOD(GetAttachedSurface)(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* attached) override;
    STDMETHOD(GetCaps)(LPDDSCAPS2 caps) override;
    STDMETHOD(GetColorKey)(DWORD flags, LPDDCOLORKEY key) override;
    STDMETHOD(GetDC)(HDC* dc) override;
    STDMETHOD(GetPixelFormat)(LPDDPIXELFORMAT format) override;
    STDMETHOD(GetSurfaceDesc)(LPDDSURFACEDESC2 desc) override;
    STDMETHOD(IsLost)() override;
    STDMETHOD(Lock)(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) override;
    STDMETHOD(ReleaseDC)(HDC dc) override;
    STDMETHOD(Restore)() override;
    STDMETHOD(SetColorKey)(DWORD flags, LPDDCOLORKEY key) override;
    STDMETHOD(Unlock)(LPRECT rect) override;

    // IDirectDrawSurface
    STDMETHOD(GetSurfaceDesc)(LPDDSURFACEDESC desc) override;

    // PixelSource
    bool currentPixels(PixelTarget& out) override;

    // The primary flips until the buffer that was in front when the chain
    // was made (the one GDI draws on) is in front again.
    void flipToFirstBuffer();
    void markLost() { lost_ = true; }
    void restoreMemory() { lost_ = false; }

    IDirectDrawSurface7* asSurface7() { return this; }
    IDirectDrawSurface* asSurface() { return this; }

private:
    ~Surface();

    PixelTarget target();
    FrameView frameView() const;
    Surface& chainHead() { return head_ ? *head_ : *this; }
    bool busy() const { return locked_ || dc_ != nullptr; }
    void rotateChain();
    void presentFront();
    void showIfFront(const RECT& changed);
    void fillCaps(DDSCAPS2& caps) const;
    std::optional<SourceKey> blitKey() const;

    std::shared_ptr<DeviceState> device_;
    std::atomic<ULONG> refs_{1};
    DWORD caps_ = 0;
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 32;
    int pitch_ = 0;
    FrameBytes memory_;  // every frame passes through it
    int bufferId_ = 0;                 // which of the chain's memories this is
    Surface* head_ = nullptr;          // a back buffer's primary
    std::vector<Surface*> backBuffers_; // a primary's back buffers, owned
    bool lost_ = false;
    bool locked_ = false;
    HDC dc_ = nullptr;
    std::optional<DDCOLORKEY> sourceKey_;
};

class Device final : public IDirectDraw7, public IDirectDraw, public IDirectDraw2 {
public:
    Device();

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IDirectDraw7
    STDMETHOD(CreateSurface)(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) override;
    STDMETHOD(EnumDisplayModes)(DWORD flags, LPDDSURFACEDESC2 templ, LPVOID context,
                                LPDDENUMMODESCALLBACK2 callback) override;
    STDMETHOD(FlipToGDISurface)() override;
    STDMETHOD(GetDisplayMode)(LPDDSURFACEDESC2 desc) override;
    STDMETHOD(RestoreDisplayMode)() override;
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) override;
    STDMETHOD(SetDisplayMode)(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate, DWORD flags) override;
    STDMETHOD(WaitForVerticalBlank)(DWORD flags, HANDLE event) override;
    STDMETHOD(GetAvailableVidMem)(LPDDSCAPS2 caps, LPDWORD total, LPDWORD free) override;
    STDMETHOD(RestoreAllSurfaces)() override;
    STDMETHOD(TestCooperativeLevel)() override;

    // IDirectDraw
    STDMETHOD(CreateSurface)(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, IUnknown* outer) override;
    STDMETHOD(EnumDisplayModes)(DWORD flags, LPDDSURFACEDESC templ, LPVOID context,
                                LPDDENUMMODESCALLBACK callback) override;
    STDMETHOD(SetDisplayMode)(DWORD width, DWORD height, DWORD bitsPerPixel) override;

    IDirectDraw7* asDirectDraw7() { return this; }
    IDirectDraw* asDirectDraw() { return this; }

private:
    ~Device();
    HRESULT createSurface(const DDSURFACEDESC2& desc, Surface** made);
    void leaveExclusiveMode();

    std::shared_ptr<DeviceState> state_;
    std::atomic<ULONG> refs_{1};
};

// Converts between the two surface descriptions (the common fields).
DDSURFACEDESC2 widen(const DDSURFACEDESC& desc);
void narrow(const DDSURFACEDESC2& from, DDSURFACEDESC& to);
bool validDescSize(DWORD size, bool second);
// The RGB layout of a surface of the given depth: R5 G6 B5 at 16 bits,
// X8R8G8B8 otherwise.
void describeRgbFormat(int bitsPerPixel, DDPIXELFORMAT& format);

}  // namespace platform::detail
