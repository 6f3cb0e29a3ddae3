// Window timers on the machine's clock. WM_TIMER is generated when the
// thread's queue is otherwise empty (see message_queues.h).
#include <algorithm>
#include <thread>

#include "user/message_queues.h"
#include "user/window_table.h"

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
    std::thread::id thread = std::this_thread::get_id();
    if (window) {
        auto w = platform::user::windows().get(window);
        if (!w || w->foreign) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        thread = w->thread;
    }
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    const uint32_t now = platform::machine().host().clock->milliseconds();
    UINT_PTR chosen = platform::user::queues().setTimer(thread, window, id, elapse, timerProc, now);
    // A window timer answers any non-zero value; the id itself when it can.
    return window && chosen == 0 ? 1 : chosen;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) { return platform::user::queues().killTimer(window, id); }
