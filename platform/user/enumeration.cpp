// Walking the window tree. Each walk works on a snapshot; a window destroyed
// by an earlier callback is skipped.
#include "user/window_table.h"

using platform::user::windows;

namespace {

BOOL walk(const std::vector<HWND>& list, WNDENUMPROC callback, LPARAM param) {
    if (!callback) return FALSE;
    for (HWND window : list) {
        if (!IsWindow(window)) continue;
        if (!callback(window, param)) return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM param) { return walk(windows().topLevel(), callback, param); }

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param) {
    if (!parent) return EnumWindows(callback, param);
    return walk(windows().descendants(parent), callback, param);
}
