// Posting, sending, retrieving, waiting for and dispatching messages; the
// default window procedure.
#include <algorithm>
#include <cstring>
#include <thread>

#include "user/message_queues.h"
#include "user/mouse_state.h"
#include "user/window_table.h"
#include "win/kernel.h"

using platform::user::MessageFilter;
using platform::user::Window;
using platform::user::queues;
using platform::user::windows;

namespace {

uint32_t now() { return platform::machine().host().clock->milliseconds(); }

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = now();
    m.pt = platform::user::mouse().position();
    return m;
}

MessageFilter makeFilter(HWND window, UINT first, UINT last) {
    MessageFilter filter;
    filter.first = first;
    filter.last = last;
    if (window == reinterpret_cast<HWND>(-1)) {
        filter.anyWindow = false;
        filter.threadOnly = true;
    } else if (window) {
        filter.anyWindow = false;
        filter.windows = windows().descendants(window);
        filter.windows.push_back(window);
    }
    return filter;
}

// WM_SETCURSOR is sent, not posted: the system asks a window that has just
// appeared under the pointer, or that the pointer moved over, for its cursor
// while the window's thread looks at its queue.
void sendPendingCursorRequests(std::thread::id self) {
    for (HWND handle : windows().ownedBy(self)) {
        bool due = false;
        windows().update(handle, [&](Window& w) {
            due = w.cursorPending && (w.style & WS_VISIBLE);
            w.cursorPending = false;
        });
        if (due) SendMessageA(handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
}

bool takePaint(std::thread::id self, const MessageFilter& filter, MSG& out) {
    for (HWND handle : windows().ownedBy(self)) {
        auto w = windows().get(handle);
        if (w && w->invalid && (w->style & WS_VISIBLE) && filter.accepts(handle, WM_PAINT)) {
            out = makeMessage(handle, WM_PAINT, 0, 0);
            return true;
        }
    }
    return false;
}

// Longest idle between two looks at the host's input and the handles.
constexpr uint32_t waitSlice = 10;

// What the thread has queued, as QS_ bits: its queue's, a window due for
// its paint, and a WM_SETCURSOR still to be sent.
DWORD queuedKinds(std::thread::id self) {
    DWORD kinds = queues().status(self, now());
    for (HWND handle : windows().ownedBy(self)) {
        auto w = windows().get(handle);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        if (w->invalid) kinds |= QS_PAINT;
        if (w->cursorPending) kinds |= QS_SENDMESSAGE;
    }
    return kinds;
}

// Idles up to `slice` ms for a signalled handle or a post to the thread and
// returns the handle's WAIT_OBJECT_0 + index, or WAIT_TIMEOUT. The slice
// passes on the host clock too (on a virtual clock it moves time on), so a
// timed wait ends there as on a real one.
DWORD idleOneSlice(std::thread::id self, DWORD count, const HANDLE* handles, uint32_t slice) {
    if (count) return WaitForMultipleObjects(count, handles, FALSE, slice);  // moves the clock itself
    platform::HostClock& clock = *platform::machine().host().clock;
    const uint32_t start = clock.milliseconds();
    if (queues().waitForPost(self, std::chrono::milliseconds(slice))) return WAIT_TIMEOUT;
    const uint32_t elapsed = clock.milliseconds() - start;
    if (elapsed < slice) clock.sleep(slice - elapsed);
    return WAIT_TIMEOUT;
}

}  // namespace

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == HWND_BROADCAST) {
        for (HWND top : windows().topLevel()) PostMessageA(top, message, wParam, lParam);
        return TRUE;
    }
    if (!window) {
        queues().post(std::this_thread::get_id(), makeMessage(nullptr, message, wParam, lParam));
        return TRUE;
    }
    auto w = windows().get(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Another program's window: that program answers at once.
    if (w->foreign) {
        SendMessageA(window, message, wParam, lParam);
        return TRUE;
    }
    queues().post(w->thread, makeMessage(window, message, wParam, lParam));
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = windows().get(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return w->proc ? w->proc(window, message, wParam, lParam) : 0;
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    const std::thread::id self = std::this_thread::get_id();
    if (queues().pumpsHostEvents(self)) platform::machine().host().events->pump();
    sendPendingCursorRequests(self);

    const MessageFilter filter = makeFilter(window, filterMin, filterMax);
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    MSG out{};
    int exitCode = 0;
    if (queues().takePosted(self, filter, remove, out)) {
        // as posted
    } else if (queues().takeQuit(self, filter, remove, exitCode)) {
        out = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
    } else if (takePaint(self, filter, out)) {
        // stays due until the window is validated
    } else if (queues().takeDueTimer(self, filter, remove, now(), out)) {
        out.pt = platform::user::mouse().position();
    } else {
        return FALSE;
    }
    *msg = out;
    return TRUE;
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
    if (window && window != reinterpret_cast<HWND>(-1) && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    const std::thread::id self = std::this_thread::get_id();
    for (;;) {
        if (PeekMessageA(msg, window, filterMin, filterMax, PM_REMOVE)) return msg->message != WM_QUIT;
        // Idle until a timer is due or something is posted; on the sim host
        // the idle time passes on the virtual clock.
        if (auto wait = queues().untilNextTimer(self, now()))
            platform::machine().host().clock->sleep(std::clamp<uint32_t>(*wait, 1, 10));
        else
            queues().waitForPost(self, std::chrono::milliseconds(10));
    }
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                       DWORD wakeMask) {
    if (waitAll || count >= MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    const std::thread::id self = std::this_thread::get_id();
    platform::HostClock& clock = *platform::machine().host().clock;
    const uint32_t start = clock.milliseconds();
    for (;;) {
        if (count) {
            const DWORD signalled = WaitForMultipleObjects(count, handles, FALSE, 0);
            if (signalled != WAIT_TIMEOUT) return signalled;
        }
        if (queues().pumpsHostEvents(self)) platform::machine().host().events->pump();
        if (queuedKinds(self) & wakeMask) return WAIT_OBJECT_0 + count;
        uint32_t slice = waitSlice;
        if (milliseconds != INFINITE) {
            const uint32_t elapsed = clock.milliseconds() - start;
            if (elapsed >= milliseconds) return WAIT_TIMEOUT;
            slice = std::min(slice, milliseconds - elapsed);
        }
        if (wakeMask & QS_TIMER)
            if (auto wait = queues().untilNextTimer(self, now())) slice = std::clamp<uint32_t>(*wait, 1, slice);
        const DWORD signalled = idleOneSlice(self, count, handles, slice);
        if (signalled != WAIT_TIMEOUT) return signalled;
    }
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    // No character messages: the program reads virtual keys only.
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        TIMERPROC proc = queues().timerProc(msg->hwnd, msg->wParam);
        if (proc && reinterpret_cast<LPARAM>(proc) == msg->lParam) proc(msg->hwnd, WM_TIMER, msg->wParam, now());
        return 0;
    }
    if (!msg->hwnd) return 0;
    // A window destroyed since the message was queued never sees it.
    if (!IsWindow(msg->hwnd)) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void WINAPI PostQuitMessage(int exitCode) { queues().postQuit(std::this_thread::get_id(), exitCode); }

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(window, message, wParam, lParam) : 0;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
        case WM_NCACTIVATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_PAINT:
            ValidateRect(window, nullptr);
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT)
                if (auto w = windows().get(window); w && w->classCursor) SetCursor(w->classCursor);
            return FALSE;
        case WM_MOUSEACTIVATE:
            return 1;  // MA_ACTIVATE
        case WM_SYSKEYDOWN:
            // Alt+F4 asks the window to close, through its system command.
            if (wParam == VK_F4 && (lParam & (1 << 29))) SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_POWERBROADCAST:
            return TRUE;  // a suspend query is granted
        case WM_GETTEXTLENGTH:
            return GetWindowTextLengthA(window);
        case WM_GETTEXT:
            return GetWindowTextA(window, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
        case WM_SETTEXT:
            return SetWindowTextA(window, reinterpret_cast<LPCSTR>(lParam));
        default:
            return 0;
    }
}
