// DirectDraw 7: the display device, display modes, and surfaces with real
// pixels (the primary flip chain and offscreen plain surfaces).
//
// Contract:
// - DirectDrawCreate gives an IDirectDraw, DirectDrawCreateEx (with
//   IID_IDirectDraw7) an IDirectDraw7; both are the same device object, which
//   answers QueryInterface for the interfaces the machine's DirectX
//   installation provides. Every interface obtained is released once.
// - Surfaces hold pixels at the depth of the display mode when they were
//   created (the desktop's mode before SetDisplayMode): 16 bits (5-6-5) or
//   32 bits (X8R8G8B8). Rows are top row first; lPitch, which may exceed the
//   row's bytes, is the distance between rows.
// - While a surface is locked or its DC is out, Flip, Blt and BltFast on it
//   answer DDERR_SURFACEBUSY. A lost surface answers DDERR_SURFACELOST to
//   Flip, Blt, BltFast, Lock and GetDC until it (or for a flip chain, any of
//   its surfaces) is restored. A mode change or RestoreDisplayMode loses
//   every surface of the device.
// - The primary surface is the head of its flip chain; the back buffer from
//   GetAttachedSurface belongs to the chain and needs no Release of its own
//   beyond the reference GetAttachedSurface added. Flip swaps the chain's
//   memory and shows the new front through the host display.
// - A surface's device context (GetDC .. ReleaseDC) reaches its pixels with
//   every GDI call and with DrawDibDraw. Lock .. Unlock gives its memory.
// - Methods may be called from any thread; a caller that draws on a surface
//   from two threads keeps its own lock around it (the saver's screenLock).
#pragma once

#include "win/com.h"
#include "win/types.h"

// --- Results -------------------------------------------------------------
#define _FACDD 0x876
#define MAKE_DDHRESULT(code) ((HRESULT)(0x88760000u | (code)))

#define DD_OK S_OK
#define DD_FALSE S_FALSE
#define DDERR_GENERIC E_FAIL
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_UNSUPPORTED E_NOTIMPL
#define DDERR_NOTINITIALIZED CO_E_NOTINITIALIZED
#define DDERR_ALREADYINITIALIZED MAKE_DDHRESULT(5)
#define DDERR_CURRENTLYNOTAVAIL MAKE_DDHRESULT(40)
#define DDERR_INVALIDCAPS MAKE_DDHRESULT(100)
#define DDERR_INVALIDMODE MAKE_DDHRESULT(120)
#define DDERR_INVALIDOBJECT MAKE_DDHRESULT(130)
#define DDERR_INVALIDPIXELFORMAT MAKE_DDHRESULT(145)
#define DDERR_INVALIDRECT MAKE_DDHRESULT(150)
#define DDERR_LOCKEDSURFACES MAKE_DDHRESULT(160)
#define DDERR_NOCOOPERATIVELEVELSET MAKE_DDHRESULT(212)
#define DDERR_NOCOLORKEY MAKE_DDHRESULT(215)
#define DDERR_NOEXCLUSIVEMODE MAKE_DDHRESULT(225)
#define DDERR_NOFLIPHW MAKE_DDHRESULT(230)
#define DDERR_NOTFOUND MAKE_DDHRESULT(255)
#define DDERR_OUTOFVIDEOMEMORY MAKE_DDHRESULT(380)
#define DDERR_SURFACEBUSY MAKE_DDHRESULT(430)
#define DDERR_SURFACELOST MAKE_DDHRESULT(450)
#define DDERR_WASSTILLDRAWING MAKE_DDHRESULT(540)
#define DDERR_PRIMARYSURFACEALREADYEXISTS MAKE_DDHRESULT(564)
#define DDERR_EXCLUSIVEMODEALREADYSET MAKE_DDHRESULT(581)
#define DDERR_NOTFLIPPABLE MAKE_DDHRESULT(582)
#define DDERR_NOTLOCKED MAKE_DDHRESULT(584)
#define DDERR_CANTCREATEDC MAKE_DDHRESULT(585)
#define DDERR_NODC MAKE_DDHRESULT(586)
#define DDERR_UNSUPPORTEDMODE MAKE_DDHRESULT(590)
#define DDERR_DCALREADYCREATED MAKE_DDHRESULT(620)
static_assert(DDERR_SURFACELOST == (HRESULT)0x887601C2);
static_assert(DDERR_WASSTILLDRAWING == (HRESULT)0x8876021C);

// --- Cooperative level -----------------------------------------------------
#define DDSCL_FULLSCREEN 0x00000001
#define DDSCL_ALLOWREBOOT 0x00000002
#define DDSCL_NOWINDOWCHANGES 0x00000004
#define DDSCL_NORMAL 0x00000008
#define DDSCL_EXCLUSIVE 0x00000010
#define DDSCL_ALLOWMODEX 0x00000040

// --- Surface description flags ----------------------------------------------
#define DDSD_CAPS 0x00000001
#define DDSD_HEIGHT 0x00000002
#define DDSD_WIDTH 0x00000004
#define DDSD_PITCH 0x00000008
#define DDSD_BACKBUFFERCOUNT 0x00000020
#define DDSD_ZBUFFERBITDEPTH 0x00000040
#define DDSD_ALPHABITDEPTH 0x00000080
#define DDSD_LPSURFACE 0x00000800
#define DDSD_PIXELFORMAT 0x00001000
#define DDSD_CKDESTOVERLAY 0x00002000
#define DDSD_CKDESTBLT 0x00004000
#define DDSD_CKSRCOVERLAY 0x00008000
#define DDSD_CKSRCBLT 0x00010000
#define DDSD_MIPMAPCOUNT 0x00020000
#define DDSD_REFRESHRATE 0x00040000
#define DDSD_LINEARSIZE 0x00080000
#define DDSD_ALL 0x00fff9ee

// --- Surface capabilities ------------------------------------------------------
#define DDSCAPS_ALPHA 0x00000002
#define DDSCAPS_BACKBUFFER 0x00000004
#define DDSCAPS_COMPLEX 0x00000008
#define DDSCAPS_FLIP 0x00000010
#define DDSCAPS_FRONTBUFFER 0x00000020
#define DDSCAPS_OFFSCREENPLAIN 0x00000040
#define DDSCAPS_OVERLAY 0x00000080
#define DDSCAPS_PALETTE 0x00000100
#define DDSCAPS_PRIMARYSURFACE 0x00000200
#define DDSCAPS_SYSTEMMEMORY 0x00000800
#define DDSCAPS_TEXTURE 0x00001000
#define DDSCAPS_3DDEVICE 0x00002000
#define DDSCAPS_VIDEOMEMORY 0x00004000
#define DDSCAPS_VISIBLE 0x00008000
#define DDSCAPS_WRITEONLY 0x00010000
#define DDSCAPS_ZBUFFER 0x00020000
#define DDSCAPS_OWNDC 0x00040000
#define DDSCAPS_LOCALVIDMEM 0x10000000
#define DDSCAPS_NONLOCALVIDMEM 0x20000000

// --- Pixel format flags ----------------------------------------------------------
#define DDPF_ALPHAPIXELS 0x00000001
#define DDPF_ALPHA 0x00000002
#define DDPF_FOURCC 0x00000004
#define DDPF_PALETTEINDEXED8 0x00000020
#define DDPF_RGB 0x00000040

// --- Colour keys -----------------------------------------------------------------
#define DDCKEY_COLORSPACE 0x00000001
#define DDCKEY_DESTBLT 0x00000002
#define DDCKEY_DESTOVERLAY 0x00000004
#define DDCKEY_SRCBLT 0x00000008
#define DDCKEY_SRCOVERLAY 0x00000010

// --- Blits -------------------------------------------------------------------------
#define DDBLTFAST_NOCOLORKEY 0x00000000
#define DDBLTFAST_SRCCOLORKEY 0x00000001
#define DDBLTFAST_DESTCOLORKEY 0x00000002
#define DDBLTFAST_WAIT 0x00000010
#define DDBLTFAST_DONOTWAIT 0x00000020

#define DDBLT_COLORFILL 0x00000400
#define DDBLT_DDFX 0x00000800
#define DDBLT_KEYDEST 0x00002000
#define DDBLT_KEYDESTOVERRIDE 0x00004000
#define DDBLT_KEYSRC 0x00008000
#define DDBLT_KEYSRCOVERRIDE 0x00010000
#define DDBLT_WAIT 0x01000000
#define DDBLT_DONOTWAIT 0x08000000

// --- Flip, lock, enumeration -------------------------------------------------------
#define DDFLIP_WAIT 0x00000001
#define DDFLIP_NOVSYNC 0x00000008
#define DDFLIP_DONOTWAIT 0x00000020

#define DDLOCK_SURFACEMEMORYPTR 0x00000000
#define DDLOCK_WAIT 0x00000001
#define DDLOCK_READONLY 0x00000010
#define DDLOCK_WRITEONLY 0x00000020
#define DDLOCK_NOSYSLOCK 0x00000800
#define DDLOCK_DONOTWAIT 0x00004000

#define DDENUMRET_CANCEL 0
#define DDENUMRET_OK 1
#define DDEDM_REFRESHRATES 0x00000001

#define DDWAITVB_BLOCKBEGIN 0x00000001

// --- Structures ----------------------------------------------------------------------
typedef struct _DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
} DDCOLORKEY, *LPDDCOLORKEY;
static_assert(sizeof(DDCOLORKEY) == 8);

typedef struct _DDSCAPS {
    DWORD dwCaps;
} DDSCAPS, *LPDDSCAPS;
static_assert(sizeof(DDSCAPS) == 4);

typedef struct _DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    union {
        DWORD dwCaps4;
        DWORD dwVolumeDepth;
    };
} DDSCAPS2, *LPDDSCAPS2;
static_assert(sizeof(DDSCAPS2) == 16);

typedef struct _DDPIXELFORMAT {
    DWORD dwSize;  // 32
    DWORD dwFlags;
    DWORD dwFourCC;
    union {
        DWORD dwRGBBitCount;
        DWORD dwYUVBitCount;
        DWORD dwZBufferBitDepth;
        DWORD dwAlphaBitDepth;
    };
    union {
        DWORD dwRBitMask;
        DWORD dwYBitMask;
    };
    union {
        DWORD dwGBitMask;
        DWORD dwUBitMask;
    };
    union {
        DWORD dwBBitMask;
        DWORD dwVBitMask;
    };
    union {
        DWORD dwRGBAlphaBitMask;
        DWORD dwYUVAlphaBitMask;
    };
} DDPIXELFORMAT, *LPDDPIXELFORMAT;
static_assert(sizeof(DDPIXELFORMAT) == 32);

// 108 bytes on 32-bit Windows; it holds a pointer, so its size here is larger.
// dwSize may be 108 or sizeof(DDSURFACEDESC).
typedef struct _DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    union {
        LONG lPitch;
        DWORD dwLinearSize;
    };
    DWORD dwBackBufferCount;
    union {
        DWORD dwMipMapCount;
        DWORD dwZBufferBitDepth;
        DWORD dwRefreshRate;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    LPVOID lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
} DDSURFACEDESC, *LPDDSURFACEDESC;

// 124 bytes on 32-bit Windows; it holds a pointer, so its size here is larger.
// dwSize may be 124 or sizeof(DDSURFACEDESC2).
typedef struct _DDSURFACEDESC2 {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    union {
        LONG lPitch;
        DWORD dwLinearSize;
    };
    union {
        DWORD dwBackBufferCount;
        DWORD dwDepth;
    };
    union {
        DWORD dwMipMapCount;
        DWORD dwRefreshRate;
        DWORD dwSrcVBHandle;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    LPVOID lpSurface;
    union {
        DDCOLORKEY ddckCKDestOverlay;
        DWORD dwEmptyFaceColor;
    };
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    union {
        DDPIXELFORMAT ddpfPixelFormat;
        DWORD dwFVF;
    };
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage;
} DDSURFACEDESC2, *LPDDSURFACEDESC2;

// Blit effects. Only dwSize and dwFillColor (with DDBLT_COLORFILL) are used.
typedef struct _DDBLTFX {
    DWORD dwSize;  // 100
    DWORD dwDDFX;
    DWORD dwROP;
    DWORD dwDDROP;
    DWORD dwRotationAngle;
    DWORD dwZBufferOpCode;
    DWORD dwZBufferLow;
    DWORD dwZBufferHigh;
    DWORD dwZBufferBaseDest;
    DWORD dwZDestConstBitDepth;
    DWORD dwZDestConst;
    DWORD dwZSrcConstBitDepth;
    DWORD dwZSrcConst;
    DWORD dwAlphaEdgeBlendBitDepth;
    DWORD dwAlphaEdgeBlend;
    DWORD dwReserved;
    DWORD dwAlphaDestConstBitDepth;
    DWORD dwAlphaDestConst;
    DWORD dwAlphaSrcConstBitDepth;
    DWORD dwAlphaSrcConst;
    union {
        DWORD dwFillColor;
        DWORD dwFillDepth;
        DWORD dwFillPixel;
    };
    DDCOLORKEY ddckDestColorkey;
    DDCOLORKEY ddckSrcColorkey;
} DDBLTFX, *LPDDBLTFX;
static_assert(sizeof(DDBLTFX) == 100);

typedef HRESULT(CALLBACK* LPDDENUMMODESCALLBACK)(LPDDSURFACEDESC desc, LPVOID context);
typedef HRESULT(CALLBACK* LPDDENUMMODESCALLBACK2)(LPDDSURFACEDESC2 desc, LPVOID context);

// --- Interfaces -------------------------------------------------------------------------
struct IDirectDrawSurface;
struct IDirectDrawSurface7;
typedef IDirectDrawSurface* LPDIRECTDRAWSURFACE;
typedef IDirectDrawSurface7* LPDIRECTDRAWSURFACE7;

// The first DirectDraw surface interface: what the version probe's primary
// surface offers.
struct IDirectDrawSurface : IUnknown {
    STDMETHOD(GetSurfaceDesc)(LPDDSURFACEDESC desc) PURE;
    STDMETHOD(IsLost)() PURE;
    STDMETHOD(Restore)() PURE;

protected:
    ~IDirectDrawSurface() = default;
};

// Present on DirectX 5 and later; probed for, never used.
struct IDirectDrawSurface3 : IUnknown {
protected:
    ~IDirectDrawSurface3() = default;
};
typedef IDirectDrawSurface3* LPDIRECTDRAWSURFACE3;

// Present on DirectX 6 and later; probed for, never used.
struct IDirectDrawSurface4 : IUnknown {
protected:
    ~IDirectDrawSurface4() = default;
};
typedef IDirectDrawSurface4* LPDIRECTDRAWSURFACE4;

struct IDirectDrawSurface7 : IUnknown {
    // Copies srcRect of src (whole surface when null) onto destRect (whole
    // surface when null), stretching when the sizes differ. Flags:
    // DDBLT_WAIT, DDBLT_KEYSRC (the source's colour key), DDBLT_COLORFILL
    // (fx->dwFillColor, no source).
    STDMETHOD(Blt)(LPRECT destRect, LPDIRECTDRAWSURFACE7 src, LPRECT srcRect, DWORD flags, LPDDBLTFX fx) PURE;
    // Copies srcRect of src (whole surface when null) to (x, y), unstretched,
    // clipped to both surfaces. Flags: DDBLTFAST_SRCCOLORKEY, DDBLTFAST_WAIT.
    STDMETHOD(BltFast)(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 src, LPRECT srcRect, DWORD trans) PURE;
    // On the primary only; target must be null (the one back buffer).
    STDMETHOD(Flip)(LPDIRECTDRAWSURFACE7 target, DWORD flags) PURE;
    STDMETHOD(GetAttachedSurface)(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* attached) PURE;
    STDMETHOD(GetCaps)(LPDDSCAPS2 caps) PURE;
    STDMETHOD(GetColorKey)(DWORD flags, LPDDCOLORKEY key) PURE;
    STDMETHOD(GetDC)(HDC* dc) PURE;
    STDMETHOD(GetPixelFormat)(LPDDPIXELFORMAT format) PURE;
    STDMETHOD(GetSurfaceDesc)(LPDDSURFACEDESC2 desc) PURE;
    STDMETHOD(IsLost)() PURE;
    // The whole surface when rect is null. Fills lpSurface, lPitch, the size
    // and the pixel format of desc.
    STDMETHOD(Lock)(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) PURE;
    STDMETHOD(ReleaseDC)(HDC dc) PURE;
    STDMETHOD(Restore)() PURE;
    STDMETHOD(SetColorKey)(DWORD flags, LPDDCOLORKEY key) PURE;
    STDMETHOD(Unlock)(LPRECT rect) PURE;

protected:
    ~IDirectDrawSurface7() = default;
};

struct IDirectDraw : IUnknown {
    STDMETHOD(CreateSurface)(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, IUnknown* outer) PURE;
    STDMETHOD(EnumDisplayModes)(DWORD flags, LPDDSURFACEDESC templ, LPVOID context, LPDDENUMMODESCALLBACK callback) PURE;
    STDMETHOD(FlipToGDISurface)() PURE;
    STDMETHOD(RestoreDisplayMode)() PURE;
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) PURE;
    STDMETHOD(SetDisplayMode)(DWORD width, DWORD height, DWORD bitsPerPixel) PURE;

protected:
    ~IDirectDraw() = default;
};
typedef IDirectDraw* LPDIRECTDRAW;

// Present on DirectX 2 and later; probed for, never used.
struct IDirectDraw2 : IUnknown {
protected:
    ~IDirectDraw2() = default;
};
typedef IDirectDraw2* LPDIRECTDRAW2;

struct IDirectDraw7 : IUnknown {
    STDMETHOD(CreateSurface)(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) PURE;
    // Calls back once per display mode of the machine (templ may narrow
    // them by DDSD_WIDTH / DDSD_HEIGHT / DDSD_PIXELFORMAT) until the callback
    // answers DDENUMRET_CANCEL.
    STDMETHOD(EnumDisplayModes)(DWORD flags, LPDDSURFACEDESC2 templ, LPVOID context, LPDDENUMMODESCALLBACK2 callback) PURE;
    STDMETHOD(FlipToGDISurface)() PURE;
    STDMETHOD(GetDisplayMode)(LPDDSURFACEDESC2 desc) PURE;
    STDMETHOD(RestoreDisplayMode)() PURE;
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) PURE;
    // Needs DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN and a mode the machine offers.
    STDMETHOD(SetDisplayMode)(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate, DWORD flags) PURE;
    STDMETHOD(WaitForVerticalBlank)(DWORD flags, HANDLE event) PURE;
    STDMETHOD(GetAvailableVidMem)(LPDDSCAPS2 caps, LPDWORD total, LPDWORD free) PURE;
    STDMETHOD(RestoreAllSurfaces)() PURE;
    STDMETHOD(TestCooperativeLevel)() PURE;

protected:
    ~IDirectDraw7() = default;
};
typedef IDirectDraw7* LPDIRECTDRAW7;

inline constexpr IID IID_IDirectDraw = {0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectDraw2 = {0xB3A6F3E0, 0x2B43, 0x11CF, {0xA2, 0xDE, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
inline constexpr IID IID_IDirectDraw4 = {0x9C59509A, 0x39BD, 0x11D1, {0x8C, 0x4A, 0x00, 0xC0, 0x4F, 0xD9, 0x30, 0xC5}};
inline constexpr IID IID_IDirectDraw7 = {0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
inline constexpr IID IID_IDirectDrawSurface = {0x6C14DB81, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectDrawSurface2 = {0x57805885, 0x6EEC, 0x11CF, {0x94, 0x41, 0xA8, 0x23, 0x03, 0xC1, 0x0E, 0x27}};
inline constexpr IID IID_IDirectDrawSurface3 = {0xDA044E00, 0x69B2, 0x11D0, {0xA1, 0xD5, 0x00, 0xAA, 0x00, 0xB8, 0xDF, 0xBB}};
inline constexpr IID IID_IDirectDrawSurface4 = {0x0B2B8630, 0xAD35, 0x11D0, {0x8E, 0xA6, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
inline constexpr IID IID_IDirectDrawSurface7 = {0x06675A80, 0x3B9B, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

// --- Creation ---------------------------------------------------------------------------
// guid null: the primary display driver. outer must be null (no aggregation).
HRESULT WINAPI DirectDrawCreate(GUID* guid, LPDIRECTDRAW* directDraw, IUnknown* outer);
// iid must be IID_IDirectDraw7.
HRESULT WINAPI DirectDrawCreateEx(GUID* guid, LPVOID* directDraw, REFIID iid, IUnknown* outer);

// The entries' types, for callers that find them with GetProcAddress.
typedef HRESULT(WINAPI* LPDIRECTDRAWCREATE)(GUID*, LPDIRECTDRAW*, IUnknown*);
typedef HRESULT(WINAPI* LPDIRECTDRAWCREATEEX)(GUID*, LPVOID*, REFIID, IUnknown*);
