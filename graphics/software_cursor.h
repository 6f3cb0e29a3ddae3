// The software cursor drawn while the menu is shown, and the lock that
// serialises every drawing onto the display surfaces with the flip.
#pragma once

#include <windows.h>

// The cursor picture's place and size in screen pixels (top-left corner).
struct SoftwareCursor {
    LONG x, y;
    LONG width, height;
};

extern SoftwareCursor softwareCursor;

// Held for each cursor move and by the frame loop from the cursor drawing
// through the flip. Created by the session before startCursor, deleted after
// stopCursor.
extern CRITICAL_SECTION screenLock;

// Sets up the cursor surfaces and the mouse input thread and hands back the
// cursor size. The software cursor joins here later; until then it only
// answers with the size of the cursor picture.
HRESULT startCursor(HINSTANCE instance, HWND window, int bitmapId, LONG* width, LONG* height);
// Ends the mouse input thread and releases the cursor. The software cursor
// joins here later.
void stopCursor();
// Draws the cursor into the back buffer; true when both blits succeeded. The
// software cursor joins here later; until then nothing is drawn.
BOOL drawCursor(LPDIRECTDRAWSURFACE7 backBuffer, LONG x, LONG y, LONG width, LONG height);
