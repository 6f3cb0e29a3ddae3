// Starting and stopping the software cursor, switching it with the menu,
// and drawing it into each new frame.
#include "graphics/software_cursor.h"

#include "graphics/display.h"
#include "graphics/mouse_input.h"

// Static storage starts the pointers and handles at null, so stopCursor can tell what was made
// even if startCursor failed early.
SoftwareCursor softwareCursor;
CRITICAL_SECTION screenLock;

namespace {

constexpr LONG cursorSize = 16;
constexpr DWORD mouseBufferRecords = 64;

// No pixel format is requested, so DirectDraw gives the surface the format of the display mode.
// The BltFast calls in drawCursor need matching formats.
DDSURFACEDESC2 offscreenDesc(DWORD width, DWORD height) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = width;
    desc.dwHeight = height;
    return desc;
}

// Needs the device that openDisplay made.
HRESULT createOffscreen(DWORD width, DWORD height, LPDIRECTDRAWSURFACE7* surface) {
    DDSURFACEDESC2 desc = offscreenDesc(width, height);
    return display.device->CreateSurface(&desc, surface, nullptr);
}

// The bitmap stretched onto the whole surface through a memory DC.
void copyBitmapToSurface(HBITMAP bitmap, LPDIRECTDRAWSURFACE7 surface, const BITMAP& size) {
    surface->Restore();
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory) OutputDebugStringA("createcompatible dc failed\n");
    // The DC's original bitmap is kept and selected back below, because the caller's DeleteObject
    // would fail on a bitmap still selected into a DC.
    HGDIOBJ previous = memory ? SelectObject(memory, bitmap) : nullptr;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    surface->GetSurfaceDesc(&desc);
    HDC dc = nullptr;
    if (SUCCEEDED(surface->GetDC(&dc))) {
        StretchBlt(dc, 0, 0, static_cast<int>(desc.dwWidth), static_cast<int>(desc.dwHeight), memory, 0, 0,
                   size.bmWidth, size.bmHeight, SRCCOPY);
        surface->ReleaseDC(dc);
    }
    if (memory) {
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
}

// The surface's own value for black, found by writing black at (0, 0) and
// reading the memory back; 0xFFFFFFFF when the surface cannot be locked.
DWORD surfaceBlack(LPDIRECTDRAWSURFACE7 surface) {
    // The pixel at (0, 0) belongs to the picture, so its colour is kept here and put back at the
    // end.
    HDC dc = nullptr;
    COLORREF kept = CLR_INVALID;
    if (SUCCEEDED(surface->GetDC(&dc))) {
        kept = GetPixel(dc, 0, 0);
        SetPixel(dc, 0, 0, RGB(0, 0, 0));
        surface->ReleaseDC(dc);
    }
    DWORD value = 0xFFFFFFFF;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    HRESULT locked;
    // Retries for as long as a blit on the surface is still pending; any other failure ends the
    // loop and leaves the value at 0xFFFFFFFF.
    while ((locked = surface->Lock(nullptr, &desc, 0, nullptr)) == DDERR_WASSTILLDRAWING) {}
    if (SUCCEEDED(locked)) {
        value = *static_cast<const DWORD*>(desc.lpSurface);
        const DWORD bits = desc.ddpfPixelFormat.dwRGBBitCount;
        // The read takes four bytes whatever the depth. At 16 bits the mask is 0xFFFF, which drops
        // the neighbouring pixel; at 32 the shift would be undefined and no mask is needed.
        if (bits < 32) value &= (1u << bits) - 1;
        surface->Unlock(nullptr);
    }
    // Runs after Unlock, as GetDC fails on a locked surface. CLR_INVALID means no colour was read,
    // so there is nothing to put back.
    if (kept != CLR_INVALID && SUCCEEDED(surface->GetDC(&dc))) {
        SetPixel(dc, 0, 0, kept);
        surface->ReleaseDC(dc);
    }
    return value;
}

// The bitmap comes from the running executable, so the instance is not used. On failure the
// surfaces already made stay in softwareCursor for stopCursor to release.
HRESULT makeCursorSurfaces(HINSTANCE, int bitmapId) {
    SoftwareCursor& cursor = softwareCursor;
    auto bitmap = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(bitmapId),
                                                  IMAGE_BITMAP, cursorSize, cursorSize, LR_CREATEDIBSECTION));
    if (!bitmap) return E_FAIL;
    BITMAP size{};
    GetObjectA(bitmap, sizeof(size), &size);
    if (FAILED(createOffscreen(static_cast<DWORD>(size.bmWidth), static_cast<DWORD>(size.bmHeight),
                               &cursor.cursorSurface))) {
        DeleteObject(bitmap);
        return E_FAIL;
    }
    copyBitmapToSurface(bitmap, cursor.cursorSurface, size);
    DeleteObject(bitmap);
    DDCOLORKEY key{};
    // Low and high are equal, so exactly one colour is transparent. It is measured after the
    // picture is copied in, and surfaceBlack leaves the picture as it found it.
    key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = surfaceBlack(cursor.cursorSurface);
    cursor.cursorSurface->SetColorKey(DDCKEY_SRCBLT, &key);
    if (FAILED(createOffscreen(cursorSize, cursorSize, &cursor.saveUnder))) return E_FAIL;
    // Two overlapping 16-pixel squares span at most 31 pixels each way, so 32 x 32 holds both the
    // old and the new position.
    if (FAILED(createOffscreen(2 * cursorSize, 2 * cursorSize, &cursor.workSurface))) return E_FAIL;
    return S_OK;
}

// Prepares the mouse without acquiring it: the data format must be set before any Acquire, and the
// buffer size cannot be changed while the device is acquired.
HRESULT makeMouseDevice(HINSTANCE instance, HWND window) {
    SoftwareCursor& cursor = softwareCursor;
    HRESULT result = DirectInputCreateA(instance, DIRECTINPUT_VERSION, &cursor.directInput, nullptr);
    if (result != DI_OK) return result;
    result = cursor.directInput->CreateDevice(GUID_SysMouse, &cursor.mouse, nullptr);
    if (result != DI_OK) return result;
    result = cursor.mouse->SetDataFormat(&c_dfDIMouse);
    if (result != DI_OK) return result;
    result = cursor.mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    if (result != DI_OK) return result;
    DIPROPDWORD bufferSize{};
    bufferSize.diph.dwSize = sizeof(DIPROPDWORD);
    bufferSize.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    bufferSize.diph.dwObj = 0;
    bufferSize.diph.dwHow = DIPH_DEVICE;
    // The default buffer size is 0, with which GetDeviceData would deliver no records to the input
    // thread.
    bufferSize.dwData = mouseBufferRecords;
    result = cursor.mouse->SetProperty(DIPROP_BUFFERSIZE, &bufferSize.diph);
    if (result != DI_OK) return result;
    // Both events reset themselves when a wait returns. One wake can stand for several records,
    // which is why the input thread drains the device each time.
    cursor.stopEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    cursor.mouseEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!cursor.stopEvent || !cursor.mouseEvent) return E_FAIL;
    return cursor.mouse->SetEventNotification(cursor.mouseEvent);
}

template <class Interface>
void releaseHeld(Interface*& held) {
    if (!held) return;
    held->Release();
    held = nullptr;
}

void closeHeld(HANDLE& held) {
    if (!held) return;
    CloseHandle(held);
    held = nullptr;
}

}  // namespace

HRESULT startCursor(HINSTANCE instance, HWND window, int bitmapId, LONG* width, LONG* height) {
    *width = cursorSize;
    *height = cursorSize;
    HRESULT result = makeCursorSurfaces(instance, bitmapId);
    if (FAILED(result)) return result;
    result = makeMouseDevice(instance, window);
    if (result != DI_OK) return result;
    // Comes last because the thread copies both event handles as it begins and reads the device
    // from softwareCursor.
    startMouseInput();
    return result;
}

void stopCursor() {
    SoftwareCursor& cursor = softwareCursor;
    if (cursor.mouse) {
        cursor.mouse->Unacquire();
        // The thread must have ended before the device is released and the events are closed,
        // since it waits on those events and reads from the device. It is started only once a
        // device exists, so this branch covers each case where it runs.
        stopMouseInput();
        releaseHeld(cursor.mouse);
    }
    // A failed start may have made the events without the device's use of them.
    closeHeld(cursor.stopEvent);
    closeHeld(cursor.mouseEvent);
    releaseHeld(cursor.directInput);
    // By now no input thread is left that could still be drawing with these surfaces.
    releaseHeld(cursor.cursorSurface);
    releaseHeld(cursor.saveUnder);
    releaseHeld(cursor.workSurface);
}

void setCursorActive(bool on) {
    SoftwareCursor& cursor = softwareCursor;
    if (!cursor.mouse) return;
    if (on) {
        // A release that happens while the device is let go is never reported, so a held flag from
        // before would otherwise persist into the next menu.
        cursor.buttonHeld.store(false);
        cursor.mouse->Acquire();
    } else {
        cursor.mouse->Unacquire();
    }
}

// The caller holds screenLock from here through the flip, so that moveCursor cannot change the
// position or the save-under in between.
BOOL drawCursor(LPDIRECTDRAWSURFACE7 backBuffer, LONG x, LONG y, LONG width, LONG height) {
    SoftwareCursor& cursor = softwareCursor;
    if (!cursor.saveUnder || !cursor.cursorSurface) return FALSE;
    RECT under{x, y, x + width, y + height};
    // Saving must precede drawing, or the cursor itself would be saved as background. BltFast does
    // not clip, so the rectangle has to lie wholly on the back buffer: at x = 784 a 16-pixel
    // cursor ends exactly at 800.
    if (FAILED(cursor.saveUnder->BltFast(0, 0, backBuffer, &under, DDBLTFAST_WAIT))) return FALSE;
    RECT picture{0, 0, width, height};
    return SUCCEEDED(backBuffer->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), cursor.cursorSurface, &picture,
                                         DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT));
}
