/*
 * Changes the foreground window in the table first and then tells the windows, the old one before
 * the new, so a handler that asks for the foreground already sees the new state.
 */
#include "user/activation.h"

#include <thread>

#include "user/window_table.h"

namespace platform::user {

namespace {

void deliver(const Window& to, UINT message, WPARAM wParam, LPARAM lParam) {
    // Windows of other programs are sent their messages directly whatever their thread; only this
    // program's windows on other threads get them posted.
    if (to.foreign || to.thread == std::this_thread::get_id())
        SendMessageA(to.handle, message, wParam, lParam);
    else
        PostMessageA(to.handle, message, wParam, lParam);
}

void sendDeactivation(const Window& from, HWND next, bool leavesApplication) {
    deliver(from, WM_NCACTIVATE, FALSE, 0);
    deliver(from, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(next));
    if (leavesApplication) deliver(from, WM_ACTIVATEAPP, FALSE, 0);
}

void sendActivation(const Window& to, HWND previous, bool entersApplication) {
    if (entersApplication) deliver(to, WM_ACTIVATEAPP, TRUE, 0);
    deliver(to, WM_NCACTIVATE, TRUE, 0);
    deliver(to, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(previous));
}

}  // namespace

void activate(HWND window) {
    WindowTable& table = windows();
    HWND previous = table.foreground();
    if (previous == window) return;
    auto next = table.get(window);
    // Unknown windows and child windows cannot take the foreground, and the present one keeps it.
    if (!next || next->parent) return;
    auto old = table.get(previous);
    table.setForeground(window);
    table.raise(window);
    // With no known previous window the application counts as newly entered, so WM_ACTIVATEAPP is
    // delivered then too.
    const bool switchesApplication = !old || old->foreign || next->foreign;
    if (old) sendDeactivation(*old, window, switchesApplication);
    sendActivation(*next, previous, switchesApplication);
}

void deactivateForeground() {
    WindowTable& table = windows();
    auto old = table.get(table.foreground());
    table.setForeground(nullptr);
    if (old) sendDeactivation(*old, nullptr, true);
}

}  // namespace platform::user
