// Answers as a cursor that never shows: nothing started, nothing drawn. The software cursor joins here.
#include "graphics/software_cursor.h"

SoftwareCursor softwareCursor;
CRITICAL_SECTION screenLock;

namespace {
// The size of the cursor picture, bitmap 131.
constexpr LONG cursorSize = 16;
}  // namespace

HRESULT startCursor(HINSTANCE, HWND, int, LONG* width, LONG* height) {
    *width = cursorSize;
    *height = cursorSize;
    return S_OK;
}

void stopCursor() {}

BOOL drawCursor(LPDIRECTDRAWSURFACE7, LONG, LONG, LONG, LONG) { return FALSE; }
