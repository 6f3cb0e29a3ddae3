// The cursor's moves on the visible surface, as the input thread makes them.
#include <algorithm>
#include <cstdlib>

#include "graphics/display.h"
#include "graphics/software_cursor.h"
#include "shell/design_space.h"

namespace {

// Kept on the screen: a step beyond an edge stops one pixel short of the
// last position at which the whole picture would still fit.
LONG clampAxis(LONG value, LONG screen, LONG size) {
    if (value < 0) return 0;
    if (value >= screen - size) return screen - size - 1;
    return value;
}

void keepOnScreen(SoftwareCursor& cursor) {
    cursor.x = clampAxis(cursor.x, screenWidth, cursor.width);
    cursor.y = clampAxis(cursor.y, screenHeight, cursor.height);
}

RECT cursorRect(LONG x, LONG y, const SoftwareCursor& cursor) {
    return RECT{x, y, x + cursor.width, y + cursor.height};
}

DWORD at(LONG value) { return static_cast<DWORD>(value); }

// Erase at the old place, save and draw at the new one, straight on the
// primary: the two rectangles do not overlap.
void redrawSeparately(SoftwareCursor& cursor, LPDIRECTDRAWSURFACE7 primary) {
    if (!cursor.firstDraw) {
        primary->BltFast(at(cursor.previousX), at(cursor.previousY), cursor.saveUnder, nullptr, DDBLTFAST_WAIT);
        RECT under = cursorRect(cursor.x, cursor.y, cursor);
        cursor.saveUnder->BltFast(0, 0, primary, &under, DDBLTFAST_WAIT);
    }
    primary->BltFast(at(cursor.x), at(cursor.y), cursor.cursorSurface, nullptr,
                     DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

// The union of both rectangles is composed in the work surface and put on
// the screen in one blit, so that no gap between erasing and drawing shows.
void redrawThroughWork(SoftwareCursor& cursor, LPDIRECTDRAWSURFACE7 primary) {
    const LONG left = std::min(cursor.x, cursor.previousX);
    const LONG top = std::min(cursor.y, cursor.previousY);
    const LONG width = std::max(cursor.x, cursor.previousX) - left + cursor.width;
    const LONG height = std::max(cursor.y, cursor.previousY) - top + cursor.height;
    RECT screenPart{left, top, left + width, top + height};
    RECT workPart{0, 0, width, height};
    cursor.workSurface->Blt(&workPart, primary, &screenPart, DDBLT_WAIT, nullptr);
    if (!cursor.firstDraw) {
        cursor.workSurface->BltFast(at(cursor.previousX - left), at(cursor.previousY - top), cursor.saveUnder,
                                    nullptr, DDBLTFAST_WAIT);
        RECT under = cursorRect(cursor.x - left, cursor.y - top, cursor);
        cursor.saveUnder->BltFast(0, 0, cursor.workSurface, &under, DDBLTFAST_WAIT);
    }
    cursor.workSurface->BltFast(at(cursor.x - left), at(cursor.y - top), cursor.cursorSurface, nullptr,
                                DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    primary->BltFast(at(left), at(top), cursor.workSurface, &workPart, DDBLTFAST_WAIT);
}

}  // namespace

void moveCursor(bool, LONG dx, LONG dy) {
    SoftwareCursor& cursor = softwareCursor;
    EnterCriticalSection(&screenLock);
    cursor.previousX = cursor.x;
    cursor.previousY = cursor.y;
    cursor.x += dx;
    keepOnScreen(cursor);
    cursor.y += dy;
    keepOnScreen(cursor);
    const bool moved = cursor.x != cursor.previousX || cursor.y != cursor.previousY;
    if (moved && display.primary) {
        const bool overlapping = std::abs(cursor.x - cursor.previousX) < cursor.width &&
                                 std::abs(cursor.y - cursor.previousY) < cursor.height;
        if (overlapping)
            redrawThroughWork(cursor, display.primary);
        else
            redrawSeparately(cursor, display.primary);
        cursor.firstDraw = false;
    }
    LeaveCriticalSection(&screenLock);
}
