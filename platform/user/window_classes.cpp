// Window classes: the program registers its own; the platform predefines
// the desktop, dialog, static and button classes (window_table.cpp).
#include "user/window_table.h"

namespace {

ATOM registerClass(UINT style, WNDPROC proc, HINSTANCE instance, HCURSOR cursor, LPCSTR name) {
    // The IS_INTRESOURCE test has to come before *name, because an atom passed as a name is a
    // small number and not a readable pointer.
    if (!proc || !name || IS_INTRESOURCE(name) || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    platform::user::WindowClass c;
    c.name = name;
    c.style = style;
    c.proc = proc;
    c.instance = instance;
    c.cursor = cursor;
    ATOM atom = platform::user::windows().registerClass(std::move(c));
    // The table answers 0 only when the name is taken, in any case of letters, so this one error
    // covers it.
    if (!atom) SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return atom;
}

}  // namespace

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return registerClass(wc->style, wc->lpfnWndProc, wc->hInstance, wc->hCursor, wc->lpszClassName);
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    // The size check rejects a structure of another layout before its other fields are read.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return registerClass(wc->style, wc->lpfnWndProc, wc->hInstance, wc->hCursor, wc->lpszClassName);
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    // The lookup goes by name or atom alone. A predefined class counts as not found, so it gets
    // the same error as an unknown name.
    if (!className || !platform::user::windows().unregisterClass(className)) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    return TRUE;
}
