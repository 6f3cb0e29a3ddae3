// Window creation, destruction, placement, visibility and texts.
#include <algorithm>
#include <cstring>
#include <thread>

#include "user/activation.h"
#include "user/message_queues.h"
#include "user/window_table.h"

using platform::user::Window;
using platform::user::windows;

namespace {

// Defined by number here for the WS_CHILD failure in CreateWindowExA.
constexpr DWORD errorTopLevelChild = 1406;  // ERROR_TLW_WITH_WSCHILD

// The answer of a call made with a handle that names no window.
template <class Answer = BOOL>
Answer failInvalidWindow() {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    // A value-initialized answer is FALSE, a null handle or 0, depending on the type the caller
    // asks for.
    return Answer{};
}

// Lists the commands that leave activation alone; any other command, SW_SHOW among them, activates
// a top-level window.
bool showsActivating(int command) {
    return command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE &&
           command != SW_HIDE && command != SW_MINIMIZE;
}

// Copies text into a caller's buffer as Windows does: truncated to fit,
// always terminated; returns the characters copied.
int copyText(const std::string& text, LPSTR out, int maxCount) {
    if (!out || maxCount <= 0) return 0;
    // One place is kept for the terminator: "Button" into a buffer of 4 gives "But" and returns 3.
    int n = std::min<int>(static_cast<int>(text.size()), maxCount - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return n;
}

}  // namespace

// Builds the window hidden, adds it to the table, then lets its procedure accept or refuse it
// through WM_NCCREATE and WM_CREATE before it is shown. The messages need a valid handle, so the
// window must be in the table before the first one is sent.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto windowClass = className ? windows().findClass(className) : std::nullopt;
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    std::optional<Window> parentWindow;
    // The desktop counts as no parent, so a window given to it becomes an unowned top-level
    // window, and WS_CHILD with it fails below.
    if (parent && parent != GetDesktopWindow()) {
        parentWindow = windows().get(parent);
        if (!parentWindow) return failInvalidWindow<HWND>();
    }
    const bool child = (style & WS_CHILD) != 0;
    if (child && !parentWindow) {
        SetLastError(errorTopLevelChild);
        return nullptr;
    }
    // A default x makes y 0 as well, whatever y was passed; likewise a default width replaces the
    // height.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = platform::user::screenWidth;
        height = platform::user::screenHeight;
    }

    Window w;
    w.className = windowClass->name;
    w.text = windowName ? windowName : "";
    // Visibility is held back so that the ShowWindow call at the end finds a hidden window and
    // does the full work of showing it. The procedure still sees the requested style in the create
    // structure.
    w.style = style & ~WS_VISIBLE;
    w.exStyle = exStyle;
    // A window given to a top-level window is its owner, not its parent.
    w.parent = child ? parent : nullptr;
    w.owner = child ? nullptr : parentWindow ? parent : nullptr;
    // A child's position is given relative to its parent, while rect holds screen coordinates.
    // With the parent's left at 100, x of 10 and width of 50 give left 110 and right 160.
    const LONG originX = child ? parentWindow->rect.left : 0;
    const LONG originY = child ? parentWindow->rect.top : 0;
    w.rect = {originX + x, originY + y, originX + x + width, originY + y + height};
    w.instance = instance;
    w.proc = windowClass->proc;
    w.classCursor = windowClass->cursor;
    // For a child the menu argument carries the control's id instead of a menu.
    w.controlId = child ? static_cast<int>(reinterpret_cast<intptr_t>(menu)) : 0;
    w.thread = std::this_thread::get_id();
    HWND handle = windows().add(std::move(w));

    // Initialized by position in the order CREATESTRUCTA declares its fields, so height comes
    // before width and y before x.
    CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x,
                         static_cast<LONG>(style), windowName, className, exStyle};
    // A refusal here drops the window from the table without any WM_DESTROY. After WM_CREATE
    // fails, the full DestroyWindow sequence runs instead, since the procedure has by then
    // accepted the window and may have created children.
    if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        windows().remove(handle);
        return nullptr;
    }
    if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return handle;
}

// Takes the window and its descendants down in two passes over one list collected at the start.
// The list has parents before their children, so walking it backwards removes every child before
// its parent.
BOOL WINAPI DestroyWindow(HWND window) {
    auto w = windows().get(window);
    if (!w || window == GetDesktopWindow()) return failInvalidWindow();
    if (w->destroying) return TRUE;  // a WM_DESTROY handler destroying itself again

    std::vector<HWND> family = windows().descendants(window);
    family.insert(family.begin(), window);
    // Marked before any message goes out, so a handler that destroys any member of the family
    // returns at once instead of starting a second teardown.
    for (HWND member : family) windows().update(member, [](Window& m) { m.destroying = true; });
    // As on Windows: WM_DESTROY goes to the parent first, then its children;
    // WM_NCDESTROY in the opposite order, when each is taken away.
    for (HWND member : family) SendMessageA(member, WM_DESTROY, 0, 0);
    for (auto member = family.rbegin(); member != family.rend(); ++member) {
        SendMessageA(*member, WM_NCDESTROY, 0, 0);
        // Timers go before the window does, so none stays behind for a handle that is no longer in
        // the table.
        platform::user::queues().killTimersOf(*member);
        windows().remove(*member);
    }
    return TRUE;
}

BOOL WINAPI IsWindow(HWND window) { return window && windows().exists(window); }

BOOL WINAPI IsWindowVisible(HWND window) {
    auto w = windows().get(window);
    return w && (w->style & WS_VISIBLE) != 0;
}

HWND WINAPI GetParent(HWND window) {
    auto w = windows().get(window);
    if (!w) return failInvalidWindow<HWND>();
    // An owner is reported as the parent for a top-level window, although the table keeps the two
    // apart.
    return w->parent ? w->parent : w->owner;
}

HWND WINAPI GetDesktopWindow() { return windows().desktop(); }

HWND WINAPI GetForegroundWindow() {
    HWND foreground = windows().foreground();
    // The stored handle is not checked when it is set, so it is looked up before being handed out.
    return IsWindow(foreground) ? foreground : nullptr;
}

BOOL WINAPI SetForegroundWindow(HWND window) {
    auto w = windows().get(window);
    // Child windows and hidden ones are refused, without setting the last error.
    if (!w || w->parent || !(w->style & WS_VISIBLE)) return FALSE;
    platform::user::activate(window);
    return TRUE;
}

// Returns whether the window was visible before the call, not whether the call succeeded: showing
// a hidden window returns FALSE.
BOOL WINAPI ShowWindow(HWND window, int command) {
    auto w = windows().get(window);
    if (!w) return failInvalidWindow();
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
        if (!wasVisible) return FALSE;
        // Sent before the style changes, so a handler that asks still finds the window visible.
        // When showing, it still finds it hidden.
        SendMessageA(window, WM_SHOWWINDOW, FALSE, 0);
        windows().update(window, [](Window& m) { m.style &= ~WS_VISIBLE; });
        // A hidden window must not remain the foreground window; no other window is chosen in its
        // place.
        if (windows().foreground() == window) windows().setForeground(nullptr);
        return TRUE;
    }
    if (!wasVisible) {
        SendMessageA(window, WM_SHOWWINDOW, TRUE, 0);
        windows().update(window, [](Window& m) {
            m.style |= WS_VISIBLE;
            m.invalid = true;
            // The pointer is over the new window as far as the program can
            // tell, so the system asks it for a cursor at the next look at
            // the queue.
            m.cursorPending = m.parent == nullptr;
        });
    }
    // Runs for a window that was already visible too, so SW_SHOW on a visible top-level window
    // still activates it.
    if (!w->parent && showsActivating(command)) platform::user::activate(window);
    return wasVisible;
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
    auto w = windows().get(window);
    if (!w || !rect) return failInvalidWindow();
    *rect = w->rect;
    return TRUE;
}

// No frame is subtracted: the client area is the whole window moved to the origin. A window from
// 100 to 300 across gives a right edge of 200.
BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
    auto w = windows().get(window);
    if (!w || !rect) return failInvalidWindow();
    *rect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
    auto w = windows().get(window);
    if (!w || !point) return failInvalidWindow();
    // The client origin is the window's top-left corner. For a window at (100, 50), client point
    // (5, 5) becomes (105, 55); ScreenToClient reverses this.
    point->x += w->rect.left;
    point->y += w->rect.top;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
    auto w = windows().get(window);
    if (!w || !point) return failInvalidWindow();
    point->x -= w->rect.left;
    point->y -= w->rect.top;
    return TRUE;
}

namespace {

// Moves a window and its descendants by the same offset.
void moveFamily(HWND window, LONG dx, LONG dy) {
    // Every rect is in screen coordinates, so descendants would stay behind if only the window
    // itself moved.
    std::vector<HWND> family = windows().descendants(window);
    family.push_back(window);
    for (HWND member : family)
        windows().update(member, [&](Window& m) {
            m.rect.left += dx;
            m.rect.right += dx;
            m.rect.top += dy;
            m.rect.bottom += dy;
        });
}

}  // namespace

// Applies move, size, order and visibility in that sequence, each skipped or chosen by its flag.
// The size step relies on the move being done, as it measures from the new left and top.
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto w = windows().get(window);
    if (!w) return failInvalidWindow();
    if (!(flags & SWP_NOMOVE)) {
        LONG originX = 0, originY = 0;
        if (w->parent)
            if (auto p = windows().get(w->parent)) originX = p->rect.left, originY = p->rect.top;
        // Turns the wanted position into an offset for the whole family. With the parent's left at
        // 100, x of 20 and the window now at 110, the offset is 10.
        moveFamily(window, originX + x - w->rect.left, originY + y - w->rect.top);
    }
    if (!(flags & SWP_NOSIZE))
        windows().update(window, [&](Window& m) {
            // Only the right and bottom edges change, so children keep their places.
            m.rect.right = m.rect.left + cx;
            m.rect.bottom = m.rect.top + cy;
        });
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST)) windows().raise(window);
    // SW_SHOWNA is among the commands that do not activate, which is how SWP_NOACTIVATE is
    // honored.
    if (flags & SWP_SHOWWINDOW) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    // SWP_NOZORDER matters here: HWND_TOP is null, so the null insertAfter would otherwise raise
    // the window.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

bool matches(const Window& w, LPCSTR className, LPCSTR windowName) {
    if (className) {
        if (IS_INTRESOURCE(className)) {
            // An atom is turned into the registered name first, because windows store only their
            // class name. An atom with no registered class matches nothing.
            auto c = windows().findClass(className);
            if (!c || !platform::user::sameName(w.className, c->name.c_str())) return false;
        } else if (!platform::user::sameName(w.className, className)) {
            return false;
        }
    }
    // A null name matches any text, whereas an empty string matches only windows without text.
    return !windowName || platform::user::sameName(w.text, windowName);
}

}  // namespace

// A null parent limits the search to top-level windows, and the topmost match wins.
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) { return FindWindowExA(nullptr, nullptr, className, windowName); }

HWND WINAPI FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
    std::vector<HWND> candidates = windows().children(parent);
    auto from = candidates.begin();
    if (childAfter) {
        // The search starts after childAfter, so passing each result back in finds the next match.
        // A handle that is not among the candidates ends the search with null.
        from = std::find(candidates.begin(), candidates.end(), childAfter);
        if (from == candidates.end()) return nullptr;
        ++from;
    }
    for (auto at = from; at != candidates.end(); ++at)
        if (auto w = windows().get(*at); w && matches(*w, className, windowName)) return *at;
    return nullptr;
}

int WINAPI GetWindowTextA(HWND window, LPSTR text, int maxCount) {
    auto w = windows().get(window);
    if (!w) {
        // The caller's buffer is emptied even on failure, so it never keeps old text.
        copyText("", text, maxCount);
        return failInvalidWindow<int>();
    }
    return copyText(w->text, text, maxCount);
}

int WINAPI GetWindowTextLengthA(HWND window) {
    auto w = windows().get(window);
    return w ? static_cast<int>(w->text.size()) : 0;
}

// Writes the text straight into the table; no message is sent to the window. Null text becomes an
// empty string.
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
    std::string value = text ? text : "";
    if (!windows().update(window, [&](Window& m) { m.text = value; })) return failInvalidWindow();
    return TRUE;
}

int WINAPI GetClassNameA(HWND window, LPSTR className, int maxCount) {
    auto w = windows().get(window);
    if (!w) return failInvalidWindow<int>();
    return copyText(w->className, className, maxCount);
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index) {
    auto w = windows().get(window);
    if (!w) return failInvalidWindow<LONG_PTR>();
    switch (index) {
        case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_ID: return w->controlId;
        case GWLP_USERDATA: return w->userData;
        case DWLP_MSGRESULT: return w->dialog ? w->dialog->messageResult : 0;
    }
    SetLastError(ERROR_INVALID_PARAMETER);  // ERROR_INVALID_INDEX on Windows
    return 0;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    LONG_PTR previous = 0;
    bool known = true;
    // The old value is read and the new one written inside a single update, so no other thread can
    // change the field in between.
    bool found = windows().update(window, [&](Window& m) {
        switch (index) {
            case GWL_STYLE: previous = m.style; m.style = static_cast<DWORD>(value); break;
            case GWL_EXSTYLE: previous = m.exStyle; m.exStyle = static_cast<DWORD>(value); break;
            case GWLP_WNDPROC:
                previous = reinterpret_cast<LONG_PTR>(m.proc);
                m.proc = reinterpret_cast<WNDPROC>(value);
                break;
            case GWLP_ID: previous = m.controlId; m.controlId = static_cast<int>(value); break;
            case GWLP_USERDATA: previous = m.userData; m.userData = value; break;
            case DWLP_MSGRESULT:
                // Only dialogs have a message result; for other windows the index counts as
                // unknown and nothing is stored.
                if (m.dialog) {
                    previous = m.dialog->messageResult;
                    m.dialog->messageResult = value;
                } else {
                    known = false;
                }
                break;
            default: known = false;
        }
    });
    if (!found) return failInvalidWindow<LONG_PTR>();
    // The error is reported after the update, from the flag the lambda left, and the answer is
    // then 0.
    if (!known) SetLastError(ERROR_INVALID_PARAMETER);
    return previous;
}
