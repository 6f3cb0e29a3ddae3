/*
 * Gives cursor tests a window, a display and a running software cursor, and lets them read and
 * paint surfaces pixel by pixel. The window lives as long as the fixture, while the display, lock
 * and cursor exist between startAll() and stopAll().
 */
#include "cursor/cursor_fixture.h"

#include "graphics/display.h"
#include "graphics/software_cursor.h"
#include "resources/resource_ids.h"
#include "shell/design_space.h"
#include "support/plain_window.h"

uint32_t backgroundPattern(int x, int y) {
    // Neighbouring pixels differ, and blue is at least 128, so none is black. The pixel at (10,
    // 20) is 0x46649E.
    return static_cast<uint32_t>(((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x + y) & 0x7F) | 0x80);
}

CursorTest::CursorTest() {
    window = createPlainWindow("CursorTest", "Cursor");
    SetForegroundWindow(window);
    screenWidth = designWidth;
    screenHeight = designHeight;
}

CursorTest::~CursorTest() {
    if (started) stopAll();
    DestroyWindow(window);
}

bool CursorTest::startAll() {
    if (FAILED(openDisplay(window, 800, 600, 32))) return false;
    softwareCursor.x = 400;
    softwareCursor.y = 300;
    InitializeCriticalSection(&screenLock);
    // Set before the cursor starts, so that the destructor still releases the lock and display if
    // that start fails.
    started = true;
    return SUCCEEDED(startCursor(GetModuleHandleA(nullptr), window, resourceIds::cursorBitmap, &softwareCursor.width,
                                 &softwareCursor.height));
}

void CursorTest::stopAll() {
    stopCursor();
    DeleteCriticalSection(&screenLock);
    closeDisplay();
    started = false;
}

uint32_t CursorTest::pixel(IDirectDrawSurface7* surface, int x, int y) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    // A pixel read has its top byte masked off, so this value cannot be mistaken for one.
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return 0xDEADBEEF;
    const auto* row = static_cast<const uint8_t*>(desc.lpSurface) + static_cast<ptrdiff_t>(y) * desc.lPitch;
    uint32_t value = reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    surface->Unlock(nullptr);
    return value;
}

void CursorTest::fill(IDirectDrawSurface7* surface, uint32_t (*pattern)(int x, int y)) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    for (DWORD y = 0; y < desc.dwHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) + static_cast<ptrdiff_t>(y) * desc.lPitch);
        for (DWORD x = 0; x < desc.dwWidth; ++x) row[x] = pattern(static_cast<int>(x), static_cast<int>(y));
    }
    surface->Unlock(nullptr);
}
