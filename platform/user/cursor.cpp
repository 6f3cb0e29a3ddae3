// The program's view of the mouse pointer.
#include <thread>

#include "user/input.h"
#include "user/message_queues.h"
#include "user/mouse_state.h"

using platform::user::mouse;

HCURSOR WINAPI SetCursor(HCURSOR cursor) { return mouse().setCursor(cursor); }

HCURSOR WINAPI GetCursor() { return mouse().cursor(); }

int WINAPI ShowCursor(BOOL show) { return mouse().changeShowCount(show ? 1 : -1); }

BOOL WINAPI GetCursorPos(LPPOINT point) {
    if (!point) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (platform::user::queues().pumpsHostEvents(std::this_thread::get_id()))
        platform::machine().host().events->refreshPointer();
    *point = mouse().position();
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
    // As on Windows the window under the pointer hears of the move, but a
    // mouse device does not: nothing physical moved.
    platform::user::placePointer(POINT{x, y}, false);
    return TRUE;
}

BOOL WINAPI SwapMouseButton(BOOL swap) { return mouse().setSwapped(swap != FALSE); }
