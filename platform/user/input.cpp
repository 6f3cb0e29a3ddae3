/*
 * Finds the one window that host input belongs to and posts keys, clicks, pointer moves and system
 * commands to it. The target is looked up afresh for each event, so the two halves of a click may
 * reach different windows. Pointer and button functions change the shared mouse state first, then
 * build the message from that state.
 */
#include "user/input.h"

#include "user/activation.h"
#include "user/window_table.h"

namespace platform::user {

namespace {

// lParam of a key message: repeat count 1, and the context bit when Alt is
// held.
LPARAM keyParam(bool altHeld) { return 1 | (altHeld ? (1 << 29) : 0); }

bool isProgramTopLevel(const std::optional<Window>& w) {
    return w && !w->foreign && !w->parent && (w->style & WS_VISIBLE) && !w->destroying;
}

}  // namespace

// The foreground window may be another program's, a child, hidden, being destroyed or already
// gone, so it must pass the same test as the fallbacks. Among those the first match wins, which
// makes the order of topLevel() decisive.
HWND inputWindow() {
    WindowTable& table = windows();
    if (isProgramTopLevel(table.get(table.foreground()))) return table.foreground();
    for (HWND top : table.topLevel())
        if (isProgramTopLevel(table.get(top))) return top;
    return nullptr;
}

bool postToInputWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND target = inputWindow();
    return target && PostMessageA(target, message, wParam, lParam);
}

bool postKeyDown(UINT virtualKey) { return postToInputWindow(WM_KEYDOWN, virtualKey, keyParam(false)); }

bool postSysKeyDown(UINT virtualKey, bool altHeld) {
    return postToInputWindow(WM_SYSKEYDOWN, virtualKey, keyParam(altHeld));
}

void placePointer(POINT screen, bool physical) {
    POINT moved = mouse().moveTo(screen);
    if (physical && (moved.x || moved.y)) mouse().notify(MouseEvent{moved.x, moved.y, -1, false});
    HWND target = inputWindow();
    if (!target) return;
    // Set before the post: PeekMessageA sends pending cursor requests before it takes posted
    // messages, so WM_SETCURSOR arrives ahead of this move.
    windows().update(target, [](Window& w) { w.cursorPending = true; });
    POINT client = mouse().position();
    ScreenToClient(target, &client);
    PostMessageA(target, WM_MOUSEMOVE, mouse().keyFlags(), MAKELPARAM(client.x, client.y));
}

void syncPointer(POINT screen) { mouse().moveTo(screen); }

bool pressButton(MouseButton button, bool down) {
    mouse().setButton(button, down);
    // Listeners get the physical button; the swap below affects only the posted message. Swapped,
    // a left press posts WM_RBUTTONDOWN.
    mouse().notify(MouseEvent{0, 0, static_cast<int>(button), down});
    MouseButton logical = button;
    if (mouse().swapped() && button != MouseButton::Middle)
        logical = button == MouseButton::Left ? MouseButton::Right : MouseButton::Left;
    static constexpr UINT downMessages[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr UINT upMessages[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    // MouseButton's values index both tables, so their order must stay left, right, middle.
    const UINT message = (down ? downMessages : upMessages)[static_cast<int>(logical)];
    HWND target = inputWindow();
    if (!target) return false;
    POINT client = mouse().position();
    ScreenToClient(target, &client);
    return PostMessageA(target, message, mouse().keyFlags(), MAKELPARAM(client.x, client.y));
}

void loseFocus() {
    // A program window that was never activated (or gave the foreground up)
    // still hears that the user went elsewhere.
    if (!windows().exists(windows().foreground()))
        if (HWND window = inputWindow()) windows().setForeground(window);
    deactivateForeground();
}

bool postSysCommand(WPARAM command, LPARAM lParam) { return postToInputWindow(WM_SYSCOMMAND, command, lParam); }

bool postPowerBroadcast(WPARAM event) { return postToInputWindow(WM_POWERBROADCAST, event, 0); }

}  // namespace platform::user
