// Invalid windows: WM_PAINT is generated for them when their thread's queue
// is otherwise empty, until they are validated.
#include "user/window_table.h"

using platform::user::Window;
using platform::user::windows;

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (!window) {
        // Every window of the machine, as Windows repaints all on a null window.
        for (HWND top : windows().topLevel()) InvalidateRect(top, nullptr, erase);
        return TRUE;
    }
    if (!windows().update(window, [](Window& w) { w.invalid = true; })) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT* rect) {
    if (!window) return FALSE;
    return windows().update(window, [](Window& w) { w.invalid = false; }) ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND window) {
    auto w = windows().get(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->invalid && (w->style & WS_VISIBLE)) SendMessageA(window, WM_PAINT, 0, 0);
    return TRUE;
}
