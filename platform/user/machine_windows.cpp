/*
 * Builds windows that belong to no program thread and adds them to the window table, where they
 * start with DefWindowProcA as their procedure. Top-level ones are activated once they are in the
 * table; children need a parent that is already there, so a dialog is built from the outside in.
 */
#include "user/machine_windows.h"

#include "user/activation.h"
#include "user/window_table.h"

namespace platform::user {

namespace {

Window foreignWindow(const std::string& className, const std::string& title, DWORD style, const RECT& rect) {
    Window w;
    w.className = className;
    w.text = title;
    w.style = style | WS_VISIBLE;
    w.rect = rect;
    w.proc = DefWindowProcA;
    // Makes PostMessageA send at once instead of queueing, and keeps input.cpp from choosing the
    // window as its input target.
    w.foreign = true;
    return w;
}

}  // namespace

HWND openForeignWindow(const std::string& className, const std::string& title, const RECT& rect) {
    HWND handle = windows().add(foreignWindow(className, title, WS_POPUP | WS_CAPTION | WS_SYSMENU, rect));
    activate(handle);
    return handle;
}

HWND addForeignChild(HWND parent, const std::string& className, const std::string& title, const RECT& rect,
                     int controlId) {
    auto p = windows().get(parent);
    if (!p) return nullptr;
    // The table keeps screen coordinates, so the parent's origin is added to all four edges. With
    // a dialog at (200, 60), its page at (10, 30) starts at (210, 90), and the preview at (95, 25)
    // in that page starts at (305, 115).
    RECT screen{p->rect.left + rect.left, p->rect.top + rect.top, p->rect.left + rect.right,
                p->rect.top + rect.bottom};
    Window w = foreignWindow(className, title, WS_CHILD, screen);
    w.parent = parent;
    w.controlId = controlId;
    return windows().add(std::move(w));
}

HWND openDisplayPropertiesWindow(const RECT& rect) {
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    HWND dialog = openForeignWindow("#32770", "Display Properties", rect);
    addForeignChild(dialog, "SysTabControl32", "", RECT{6, 6, width - 6, height - 40}, 12320);
    HWND page = addForeignChild(dialog, "#32770", "Screen Saver", RECT{10, 30, width - 10, height - 44});
    addForeignChild(page, "Static", "", RECT{80, 10, 270, 170}, 1101);
    addForeignChild(page, "SSDemoParent", "", RECT{95, 25, 255, 145}, 1102);
    addForeignChild(dialog, "Button", "OK", RECT{width - 250, height - 32, width - 175, height - 9}, IDOK);
    addForeignChild(dialog, "Button", "Cancel", RECT{width - 168, height - 32, width - 93, height - 9}, IDCANCEL);
    addForeignChild(dialog, "Button", "&Apply", RECT{width - 86, height - 32, width - 11, height - 9}, 12321);
    return dialog;
}

}  // namespace platform::user
