// GDI: device contexts, bitmaps, pixels and text.
//
// Contract:
// - Device contexts come from a DirectDraw surface (IDirectDrawSurface7::
//   GetDC, back with ReleaseDC) or from CreateCompatibleDC (memory DCs, back
//   with DeleteDC). A memory DC draws into the bitmap selected into it; it
//   starts with a 1x1 placeholder bitmap. A selected bitmap is not deleted
//   while selected (DeleteObject answers FALSE).
// - Bitmaps are DIB sections: CreateDIBSection, or LoadImageA of one of the
//   program's bitmap resources (always a DIB section of the resource's depth).
// - Pixel calls (BitBlt, StretchBlt, GetPixel, SetPixel) and DrawTextA work on
//   any DC at 16 (5-6-5), 24 (B, G, R) and 32 (X8R8G8B8) bits and clip to the
//   DC's pixels. COLORREF is 0x00BBGGRR.
// - Fonts are TrueType faces from the platform's font folder: every face name
//   resolves to its monospaced face, bold from FW_BOLD up. A font whose file
//   is missing is still created; DrawTextA with it draws nothing and answers 0.
// - Handles are used by one thread at a time.
#pragma once

#include "win/types.h"

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER;
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER, *PBITMAPINFOHEADER;
static_assert(sizeof(BITMAPINFOHEADER) == 40);

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;
static_assert(sizeof(BITMAPINFO) == 44);

#define BI_RGB 0L
#define BI_BITFIELDS 3L

#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

typedef struct tagBITMAP {
    LONG bmType;        // 0
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;  // bytes per row, a multiple of 2
    WORD bmPlanes;      // 1
    WORD bmBitsPixel;
    LPVOID bmBits;      // the DIB section's rows (bottom-up for a positive height)
} BITMAP, *PBITMAP, *LPBITMAP;

// --- Device contexts and objects -----------------------------------------------
HDC WINAPI CreateCompatibleDC(HDC dc);
BOOL WINAPI DeleteDC(HDC dc);
// Bitmaps into memory DCs, fonts into any DC. Answers the previously selected
// object of that kind, or null on failure.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
BOOL WINAPI DeleteObject(HGDIOBJ object);
// Fills a BITMAP for a bitmap; answers the bytes written, 0 on failure.
int WINAPI GetObjectA(HANDLE object, int size, LPVOID out);

// Supports BI_RGB at 16, 24 and 32 bits; a negative biHeight is top-down.
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, VOID** bits, HANDLE section,
                                DWORD offset);

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

// IMAGE_BITMAP of the program's own resources (name MAKEINTRESOURCEA(id));
// cx and cy of 0 or the bitmap's size. Null (ERROR_RESOURCE_NAME_NOT_FOUND)
// for anything else.
HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);

// --- Pixels ----------------------------------------------------------------------
#define SRCCOPY ((DWORD)0x00CC0020)
#define BLACKNESS ((DWORD)0x00000042)
#define WHITENESS ((DWORD)0x00FF0062)
#define CLR_INVALID ((COLORREF)0xFFFFFFFF)

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
// Nearest-pixel stretch; SRCCOPY, BLACKNESS and WHITENESS.
BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                       int srcHeight, DWORD rop);
COLORREF WINAPI GetPixel(HDC dc, int x, int y);
// Answers the colour actually set (the nearest the DC's depth holds).
COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour);

#define DCB_RESET 0x0001
#define DCB_ACCUMULATE 0x0002
#define DCB_SET (DCB_RESET | DCB_ACCUMULATE)
#define DCB_ENABLE 0x0004
#define DCB_DISABLE 0x0008

// Records the rectangle and flags; answers the previous state (DCB_RESET,
// plus DCB_ENABLE when it was enabled).
UINT WINAPI SetBoundsRect(HDC dc, const RECT* rect, UINT flags);

// --- Text --------------------------------------------------------------------------
#define TRANSPARENT 1
#define OPAQUE 2

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour);
COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour);
int WINAPI SetBkMode(HDC dc, int mode);

// height > 0: cell height (ascent + descent) in pixels; height < 0: character
// height; 0: 16. width 0: the face's own proportions, else the average
// character width. NONANTIALIASED_QUALITY draws plain glyphs, any other
// quality anti-aliased ones.
HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                         DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800

// One line of text (count -1: up to the terminating zero) in the DC's font
// and text colour, aligned in rect, clipped to it unless DT_NOCLIP. The
// background is filled only in OPAQUE mode. Answers the text's height in
// pixels, 0 when nothing could be drawn.
int WINAPI DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
